import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { acceptFrameMessage, bridgeScript, readFrameMessage, sendToFrame } from './bridge';

const S = 'session-a';
const T = 'tessel:interactive-html-';
const target = { text: 'Hello', classNames: ['a'], tagName: 'P' };

describe('messages of the page', () => {
  it.each([
    [{ type: `${T}link`, sessionId: S, href: 'other.html' }, { type: 'link', href: 'other.html', newTab: false }],
    [{ type: `${T}link`, sessionId: S, href: 'a.pdf', newTab: true }, { type: 'link', href: 'a.pdf', newTab: true }],
    [{ type: `${T}link`, sessionId: S, href: 'a.pdf', newTab: 'yes' }, null],
    [{ type: `${T}link`, sessionId: S, href: 42 }, null],
    [{ type: `${T}link`, sessionId: 'other', href: 'x.html' }, null],
    [{ type: `${T}link`, href: 'x.html' }, null],
    [{ type: `${T}scroll`, sessionId: S, y: 120 }, { type: 'scroll', y: 120 }],
    [{ type: `${T}scroll`, sessionId: S, y: Number.NaN }, null],
    [{ type: `${T}zoom`, sessionId: S, percent: '110' }, null],
    [{ type: `${T}find-open`, sessionId: S }, { type: 'find-open' }],
    [{ type: `${T}find-result`, sessionId: S, requestId: 3, count: 2, activeIndex: 0 }, { type: 'find-result', requestId: 3, count: 2, activeIndex: 0 }],
    [{ type: `${T}find-result`, sessionId: S, requestId: 3, count: 2 }, null],
    [{ type: `${T}context-target`, sessionId: S, target }, { type: 'context-target', target: { text: 'Hello', classNames: ['a'], tagName: 'p' } }],
    [{ type: `${T}context-target`, sessionId: S, target: { text: 'x', classNames: [1] } }, null],
    [{ type: `${T}inspect-menu`, sessionId: S, target, x: 10 }, null],
    [{ type: `${T}inspect-menu`, sessionId: S, target: { ...target, classNames: ['1', '2', '3', '4', '5', '6', '7', '8', '9'] }, x: 1, y: 2 }, { type: 'inspect-menu', target: { text: 'Hello', tagName: 'p', classNames: ['1', '2', '3', '4', '5', '6', '7', '8'] }, x: 1, y: 2 }],
    [{ type: `${T}print-content`, sessionId: S, html: '<html></html>' }, { type: 'print-content', html: '<html></html>' }],
    [{ type: `${T}apply-css`, sessionId: S, css: 'x' }, null],
    [{ type: 'tessel:open-url-tab', sessionId: S }, null],
    ['tessel:interactive-html-link', null],
    [null, null],
  ])('%j reads as %j', (data, expected) => {
    expect(readFrameMessage(data, S)).toEqual(expected);
  });

  it('takes messages only from the pane\'s own frame window', () => {
    const frame = {} as Window;
    const data = { type: `${T}find-open`, sessionId: S };
    expect(acceptFrameMessage({ source: frame, data }, frame, S)).toEqual({ type: 'find-open' });
    expect(acceptFrameMessage({ source: {} as Window, data }, frame, S)).toBeNull();
    expect(acceptFrameMessage({ source: null, data }, frame, S)).toBeNull();
    expect(acceptFrameMessage({ source: frame, data }, null, S)).toBeNull();
  });

  it('keeps a session id from ending the script element', () => {
    expect(bridgeScript('</script><script>alert(1)//')).not.toContain('</script>');
  });
});

describe('the bridge inside the page', () => {
  const parent = { postMessage: vi.fn() };
  const posted = () => parent.postMessage.mock.calls.map(([message]) => message as Record<string, unknown>);
  const request = (data: Record<string, unknown>, source: unknown = parent) =>
    window.dispatchEvent(new MessageEvent('message', { data: { sessionId: S, ...data, type: `${T}${data.type}` }, source: source as Window }));

  // Whether the bridge cancelled the last click; the click is then cancelled anyway, so that the
  // test's document never navigates.
  let cancelledByBridge = false;
  beforeAll(() => {
    Object.defineProperty(window, 'parent', { configurable: true, get: () => parent });
    Element.prototype.scrollIntoView = () => {};
    new Function(bridgeScript(S))();
    document.addEventListener(
      'click',
      (event) => {
        cancelledByBridge = event.defaultPrevented;
        event.preventDefault();
      },
      true,
    );
  });
  beforeEach(() => {
    parent.postMessage.mockClear();
  });

  it('finds across elements, wraps a match in one span per text node and marks them all active', () => {
    document.body.innerHTML = '<p><b>a</b>b and AB</p><script>ab</script>';
    request({ type: 'find', requestId: 7, query: 'ab', matchCase: false, wholeWord: false });
    expect(posted()).toEqual([{ type: `${T}find-result`, sessionId: S, requestId: 7, count: 2, activeIndex: 0 }]);
    const active = [...document.querySelectorAll('span.__tl_find_active')].map((span) => span.textContent);
    expect(active).toEqual(['a', 'b']);
    expect(document.querySelectorAll('span.__tl_find')).toHaveLength(3);

    request({ type: 'find-step', requestId: 8, delta: -1 });
    expect(posted()[1]).toMatchObject({ requestId: 8, count: 2, activeIndex: 1 });
    expect([...document.querySelectorAll('span.__tl_find_active')].map((span) => span.textContent)).toEqual(['AB']);

    request({ type: 'find', requestId: 9, query: 'a', matchCase: true, wholeWord: true });
    expect(posted()[2]).toMatchObject({ requestId: 9, count: 0, activeIndex: -1 });
    expect(document.querySelector('p')!.innerHTML).toBe('<b>a</b>b and AB');

    request({ type: 'find', requestId: 10, query: 'AB', matchCase: true, wholeWord: true });
    expect(posted()[3]).toMatchObject({ count: 1 });
    request({ type: 'find-clear' });
    expect(document.querySelectorAll('span.__tl_find')).toHaveLength(0);
  });

  it('ignores requests with another session id or from another window', () => {
    document.body.innerHTML = '<p>ab</p>';
    window.dispatchEvent(new MessageEvent('message', { data: { type: `${T}find`, sessionId: 'forged', requestId: 1, query: 'ab' }, source: parent as unknown as Window }));
    request({ type: 'find', requestId: 2, query: 'ab' }, window);
    request({ type: 'apply-css', css: 'p{color:red}' }, {});
    expect(posted()).toEqual([]);
    expect(document.querySelector('span.__tl_find')).toBeNull();
    expect(document.getElementById('__tl_live_css__')).toBeNull();
  });

  it('puts live styles and theme in place and answers print with the whole page', () => {
    request({ type: 'apply-css', css: 'p{color:red}' });
    request({ type: 'apply-css', css: 'p{color:blue}' });
    expect([...document.querySelectorAll('style[data-tl-live-css]')].map((style) => style.textContent)).toEqual(['p{color:blue}']);
    request({ type: 'apply-theme', css: '.t{}' });
    expect(document.querySelector('style[data-tl-theme-style]')!.textContent).toBe('.t{}');
    request({ type: 'print' });
    expect(posted()[0]).toMatchObject({ type: `${T}print-content`, html: expect.stringContaining('p{color:blue}') });
  });

  it('turns window.open into a link and opens nothing', () => {
    expect(window.open('https://example.com/')).toBeNull();
    expect(posted()).toEqual([{ type: `${T}link`, sessionId: S, href: 'https://example.com/' }]);
  });

  it.each([
    ['a plain click on a page link', 'other.html#part', {}, [{ href: 'other.html#part' }], true],
    ['Ctrl-click on a PDF link', 'notes.pdf', { ctrlKey: true }, [{ href: 'notes.pdf', newTab: true }], true],
    ['Ctrl-click on "#top"', '#top', { ctrlKey: true }, [], false],
    ['a plain click on "#top"', '#top', {}, [], true],
    ['Shift-click on a link', 'other.html', { shiftKey: true }, [], false],
  ])('%s', (_name, href, keys, links, cancelled) => {
    document.body.innerHTML = `<h1 id="top">Top</h1><a href="${href}">go</a>`;
    const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...keys });
    document.querySelector('a')!.dispatchEvent(event);
    expect(posted().map(({ href: h, newTab }) => (newTab ? { href: h, newTab } : { href: h }))).toEqual(links);
    expect(cancelledByBridge).toBe(cancelled);
  });

  it('asks the pane to open find on Ctrl+F', () => {
    const event = new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(posted()).toEqual([{ type: `${T}find-open`, sessionId: S }]);
  });
});

it('sends requests with the session id to the frame only', () => {
  const frame = { postMessage: vi.fn() };
  sendToFrame(frame as unknown as Window, S, { type: 'find-step', requestId: 2, delta: 1 });
  sendToFrame(null, S, { type: 'print' });
  expect(frame.postMessage).toHaveBeenCalledWith({ requestId: 2, delta: 1, type: `${T}find-step`, sessionId: S }, '*');
});
