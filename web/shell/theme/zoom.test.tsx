import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentFormat, ViewMode } from '../formats';
import { zoomRule } from '../workspace/registry';
import { useReadingZoom, ZOOM_OVERLAY_MS, zoomTargetFor, type ZoomPatch, type ZoomSettings } from './zoom';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// The workspace's layers, reduced to what the zoom reads: each marked with the rule of its pane.
const layer = (format: DocumentFormat, view: ViewMode, inner: string) => `<div data-tl-zoom="${zoomRule(format, view) ?? 'none'}">${inner}</div>`;
const PANES = [
  layer('md', 'preview', '<p id="md-preview">text</p>'),
  layer('mdx', 'source', '<div class="cm-editor"><div id="mdx-source"></div></div>'),
  layer('txt', 'preview', '<div id="txt"></div>'),
  layer('html', 'source', '<div class="cm-editor"><div id="html-source"></div></div><div id="html-outside"></div>'),
  layer('pdf', 'preview', '<canvas id="pdf"></canvas>'),
  layer('image', 'preview', '<img id="image" />'),
  layer('web', 'preview', '<div id="web"></div>'),
  '<aside id="sidebar"></aside>',
].join('');

const byId = (id: string) => document.getElementById(id)!;

describe('zoomTargetFor', () => {
  beforeEach(() => {
    document.body.innerHTML = PANES;
  });

  it.each([
    ['md-preview', 'reading'],
    ['mdx-source', 'source'],
    ['txt', 'reading'],
    ['html-source', 'source'],
    ['html-outside', null],
    ['pdf', null],
    ['image', null],
    ['web', null],
    ['sidebar', null],
  ])('over #%s: %s', (id, expected) => {
    expect(zoomTargetFor(byId(id))).toBe(expected);
  });
});

describe('useReadingZoom', () => {
  let container: HTMLElement;
  let root: Root;
  let updates: ZoomPatch[];

  function Plane({ initial }: { initial: ZoomSettings }) {
    const [settings, setSettings] = useState(initial);
    const overlay = useReadingZoom(settings, (patch) => {
      updates.push(patch);
      setSettings((current) => ({ ...current, ...patch }));
    });
    return <div data-testid="plane">{overlay}</div>;
  }

  function mount(initial: ZoomSettings = { fontSizePx: 16, sourceFontSizePx: 12 }) {
    act(() => root.render(<Plane initial={initial} />));
  }

  function wheel(id: string, deltaY: number, modifiers: WheelEventInit = { ctrlKey: true }): WheelEvent {
    const event = new WheelEvent('wheel', { deltaY, bubbles: true, cancelable: true, ...modifiers });
    act(() => {
      byId(id).dispatchEvent(event);
    });
    return event;
  }

  const nextFrame = () => act(() => vi.advanceTimersByTime(20));
  const overlay = () => container.querySelector('[data-tl-zoom-overlay]')?.textContent ?? null;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
    document.body.innerHTML = PANES;
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    updates = [];
  });

  afterEach(() => {
    act(() => root.unmount());
    vi.useRealTimers();
  });

  it('sums the steps of one frame into one change and shows the size for a moment', () => {
    mount();
    const events = [wheel('txt', -3), wheel('txt', -120), wheel('txt', -1)];
    expect(events.every((e) => e.defaultPrevented)).toBe(true);
    expect(updates).toEqual([]);
    nextFrame();
    expect(updates).toEqual([{ fontSizePx: 19 }]);
    expect(overlay()).toBe('119%');

    act(() => vi.advanceTimersByTime(ZOOM_OVERLAY_MS - 100));
    wheel('md-preview', 4);
    nextFrame();
    expect(updates.at(-1)).toEqual({ fontSizePx: 18 });
    // The overlay stays for its full time after the latest change.
    act(() => vi.advanceTimersByTime(ZOOM_OVERLAY_MS - 50));
    expect(overlay()).toBe('113%');
    act(() => vi.advanceTimersByTime(50));
    expect(overlay()).toBeNull();
  });

  it.each([
    ['a text document at the top', 'txt', { fontSizePx: 27, sourceFontSizePx: 12 }, -1, 5, { fontSizePx: 28 }, '175%'],
    ['a text document at the bottom', 'txt', { fontSizePx: 13, sourceFontSizePx: 12 }, 1, 5, { fontSizePx: 12 }, '75%'],
    ['a source view at the bottom', 'mdx-source', { fontSizePx: 16, sourceFontSizePx: 11 }, 1, 4, { sourceFontSizePx: 10 }, '83%'],
    ['a source view at the top', 'html-source', { fontSizePx: 16, sourceFontSizePx: 23 }, -1, 9, { sourceFontSizePx: 24 }, '200%'],
  ])('keeps %s within its bounds', (_, id, initial, deltaY, count, expected, shown) => {
    mount(initial);
    for (let i = 0; i < count; i++) wheel(id, deltaY);
    nextFrame();
    expect(updates).toEqual([expected]);
    expect(overlay()).toBe(shown);
    // Already at the bound: nothing to change, the overlay still answers.
    wheel(id, deltaY);
    nextFrame();
    expect(updates).toHaveLength(1);
    expect(overlay()).toBe(shown);
  });

  it.each([
    ['a PDF', 'pdf', { ctrlKey: true }],
    ['an image', 'image', { metaKey: true }],
    ['a web tab', 'web', { ctrlKey: true }],
    ['an HTML page outside its source editor', 'html-outside', { ctrlKey: true }],
    ['a text document without the modifier', 'txt', {}],
  ])('leaves the wheel alone over %s', (_, id, modifiers) => {
    mount();
    const event = wheel(id, -1, modifiers);
    nextFrame();
    expect([event.defaultPrevented, updates, overlay()]).toEqual([false, [], null]);
  });

  it('resets both sizes with Ctrl+0 over a document, not over a PDF', () => {
    mount({ fontSizePx: 22, sourceFontSizePx: 18 });
    const key = (id: string) => {
      const event = new KeyboardEvent('keydown', { key: '0', ctrlKey: true, bubbles: true, cancelable: true });
      act(() => {
        byId(id).dispatchEvent(event);
      });
      return event.defaultPrevented;
    };
    expect(key('pdf')).toBe(false);
    expect(updates).toEqual([]);
    expect(key('mdx-source')).toBe(true);
    expect(updates).toEqual([{ fontSizePx: 16, sourceFontSizePx: 12 }]);
  });

  it('stops listening when unmounted', () => {
    mount();
    act(() => root.unmount());
    const event = wheel('txt', -1);
    nextFrame();
    expect([event.defaultPrevented, updates]).toEqual([false, []]);
    root = createRoot(container);
  });
});
