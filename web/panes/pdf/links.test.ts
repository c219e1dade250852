import { describe, expect, it, vi } from 'vitest';
import { createLinkService, isOpenableLink, namedActionPage } from './links';

describe('links found in a PDF', () => {
  it.each([
    ['https://example.org/a', true],
    ['HTTP://EXAMPLE.ORG', true],
    ['mailto:someone@example.org', true],
    ['  https://padded.example ', true],
    ['ftp://files.example.org/x', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['tessel-stream://localhost/x', false],
    ['/relative/path', false],
  ])('%s may be opened: %s', (url, expected) => {
    expect(isOpenableLink(url)).toBe(expected);
  });

  function linkFor(url: string) {
    const openExternal = vi.fn();
    const service = createLinkService({ goToDestination: vi.fn(), goToPage: vi.fn(), currentPage: () => 1, pageCount: () => 1, openExternal });
    const link = document.createElement('a');
    service.addLinkAttributes(link, url);
    return { link, openExternal };
  }

  it('shows "#" as the address, the URL as tooltip, and hands a click to the system', () => {
    const { link, openExternal } = linkFor('https://example.org/page');
    expect(link.getAttribute('href')).toBe('#');
    expect(link.title).toBe('https://example.org/page');
    expect(link.rel).toBe('noopener noreferrer');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(openExternal).toHaveBeenCalledWith('https://example.org/page');
  });

  it('cancels a middle click too', () => {
    const { link, openExternal } = linkFor('mailto:someone@example.org');
    const middle = new MouseEvent('auxclick', { button: 1, bubbles: true, cancelable: true });
    link.dispatchEvent(middle);
    expect(middle.defaultPrevented).toBe(true);
    expect(openExternal).toHaveBeenCalledWith('mailto:someone@example.org');
  });

  it('does nothing at all for other schemes', () => {
    const { link, openExternal } = linkFor('ftp://files.example.org/x');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(openExternal).not.toHaveBeenCalled();
  });

  it.each([
    ['NextPage', 5],
    ['PrevPage', 3],
    ['FirstPage', 1],
    ['LastPage', 12],
    ['Print', null],
    ['GoBack', null],
  ])('the named action %s from page 4 of 12 goes to %s', (action, expected) => {
    expect(namedActionPage(action, 4, 12)).toBe(expected);
  });

  it('named actions and destinations move the view', () => {
    const goToPage = vi.fn();
    const goToDestination = vi.fn();
    const service = createLinkService({ goToDestination, goToPage, currentPage: () => 4, pageCount: () => 12, openExternal: vi.fn() });
    service.executeNamedAction('NextPage');
    service.executeNamedAction('Print');
    service.goToDestination('chapter.2');
    expect(goToPage.mock.calls).toEqual([[5]]);
    expect(goToDestination).toHaveBeenCalledWith('chapter.2');
  });
});
