import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, removeFakeShell } from '../testShell';
import { isMacPlatform } from './platform';

describe('isMacPlatform', () => {
  afterEach(() => removeFakeShell());

  it.each([
    ['macos', true],
    ['darwin', true],
    ['linux', false],
    ['windows', false],
  ])('the desktop shell on %s → %s', (platform, mac) => {
    installFakeShell();
    window.tesselShell = { ...window.tesselShell!, platform };
    expect(isMacPlatform()).toBe(mac);
  });

  it.each([
    ['MacIntel', true],
    ['Linux x86_64', false],
  ])('outside the desktop app, the browser reporting %s → %s', (platform, mac) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    expect(isMacPlatform()).toBe(mac);
  });
});
