import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ImageSerialise, ImageViewerProps, OpenDocument } from '../../shell/services';
import { click, flush, press, render, type Rendered } from '../../shell/testRender';
import { installFakeShell, removeFakeShell } from '../../shell/testShell';
import ImageViewer, { CANNOT_SHOW, NO_IMAGE_DATA } from './ImageViewer';
import { RESET_QUESTION } from './ResetQuestion';

// The text layers draw on a canvas, which this DOM has not got: the overlay stands aside here.
vi.mock('./TextOverlay', () => ({ default: () => null }));

/** The pictures this page can decode, by URL, with their natural sizes. */
const pictures: Record<string, [number, number]> = {
  'stream:big': [4000, 3000],
  'stream:small': [200, 100],
  'stream:wide': [4000, 2000],
  'stream:b': [640, 480],
  'stream-c': [320, 200],
};
const sizeOf = (src: string | null) => Object.entries(pictures).find(([url]) => src?.includes(url))?.[1];

const FRAME = { width: 1000, height: 750 };

beforeEach(() => {
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
  vi.spyOn(Element.prototype, 'clientWidth', 'get').mockImplementation(function (this: Element) {
    return this.hasAttribute('data-tl-image-stage') ? FRAME.width : 0;
  });
  vi.spyOn(Element.prototype, 'clientHeight', 'get').mockImplementation(function (this: Element) {
    return this.hasAttribute('data-tl-image-stage') ? FRAME.height : 0;
  });
  vi.spyOn(HTMLImageElement.prototype, 'naturalWidth', 'get').mockImplementation(function (this: HTMLImageElement) {
    return sizeOf(this.getAttribute('src'))?.[0] ?? 0;
  });
  vi.spyOn(HTMLImageElement.prototype, 'naturalHeight', 'get').mockImplementation(function (this: HTMLImageElement) {
    return sizeOf(this.getAttribute('src'))?.[1] ?? 0;
  });
  HTMLImageElement.prototype.decode = function (this: HTMLImageElement) {
    return sizeOf(this.getAttribute('src')) ? Promise.resolve() : Promise.reject(new Error('cannot decode'));
  };
  installFakeShell({
    list_sibling_images: () => ['/p/a.png', '/p/b.png', '/p/c.png'],
    read_document: (args) => ({ path: (args as { path: string }).path, content: '', encoding: 'binary', mtime_ms: 7, size: 70, stream_token: 'stream-c-ahead' }),
  });
});

let view: Rendered | null = null;

afterEach(async () => {
  await view?.unmount();
  view = null;
  removeFakeShell();
  vi.unstubAllGlobals();
  delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
});

const doc = (path: string, assetUrl: string | undefined): OpenDocument => ({
  path,
  displayName: path.split('/').pop()!,
  format: 'image',
  content: '',
  tabKey: 'tab:1',
  ...(assetUrl ? { assetUrl } : {}),
});

function props(path = '/p/b.png', assetUrl: string | null = 'stream:b') {
  return {
    doc: doc(path, assetUrl ?? undefined),
    active: true,
    onChange: vi.fn(),
    registerSave: vi.fn<(fn: ImageSerialise | null) => void>(),
    onOpenSibling: vi.fn(),
  } satisfies ImageViewerProps;
}

async function open(p: ImageViewerProps) {
  view = await render(<ImageViewer {...p} />);
  await flush();
  return view.container;
}

const zoomShown = () => document.querySelector<HTMLSelectElement>('select[aria-label="Zoom percent"]')!.value;
const buttonTitled = (title: string) => document.querySelector<HTMLButtonElement>(`[data-tl-image-toolbar] button[title="${title}"]`)!;
const stage = () => document.querySelector<HTMLElement>('[data-tl-image-stage]')!;
const question = () => document.querySelector('[data-tl-dialog="image-reset"]');

describe('opening', () => {
  it.each([
    ['a 4000 × 3000 picture fits a 1000 × 750 frame at 25 %', 'stream:big', '25', '4000 × 3000'],
    ['a 200 × 100 picture is never enlarged', 'stream:small', '100', '200 × 100'],
  ])('%s', async (_name, url, zoom, size) => {
    await open(props('/p/b.png', url));
    expect(zoomShown()).toBe(zoom);
    expect(document.querySelector('[data-tl-image-size]')!.textContent).toBe(size);
    expect(buttonTitled('Fit to window').getAttribute('aria-pressed')).toBe('true');
  });

  it('registers the export while it has a picture, and withdraws it when it goes', async () => {
    const p = props();
    await open(p);
    expect(p.registerSave).toHaveBeenLastCalledWith(expect.any(Function));
    await view!.unmount();
    view = null;
    expect(p.registerSave).toHaveBeenLastCalledWith(null);
  });

  it.each([
    ['a picture that cannot be decoded shows the error text', 'stream:damaged', CANNOT_SHOW],
    ['no source at all', null, NO_IMAGE_DATA],
  ])('%s', async (_name, url, text) => {
    const container = await open(props('/p/b.png', url));
    expect(container.textContent).toContain(text);
    expect(document.querySelector('[data-tl-image-size]')).toBeNull();
  });
});

describe('turning and resetting', () => {
  it('fits a turned picture by its turned size, and by its own once the turn is undone', async () => {
    await open(props('/p/b.png', 'stream:wide'));
    expect(zoomShown()).toBe('25');
    await click(buttonTitled('Rotate right'));
    expect(zoomShown()).toBe('19');
    await click(buttonTitled('Undo last edit'));
    expect(zoomShown()).toBe('25');
    await click(buttonTitled('Redo edit'));
    expect(zoomShown()).toBe('19');
  });

  it('asks nothing to reset an unedited picture', async () => {
    const p = props();
    await open(p);
    await click(buttonTitled('Reset edits and view'));
    expect(question()).toBeNull();
    expect(p.onChange).not.toHaveBeenCalled();
  });

  it('asks before resetting edits, and keeps them when declined', async () => {
    const p = props('/p/b.png', 'stream:wide');
    await open(p);
    await click(buttonTitled('Rotate right'));
    expect(p.onChange).toHaveBeenCalledTimes(1);

    await click(buttonTitled('Reset edits and view'));
    expect(question()?.textContent).toContain(RESET_QUESTION);
    await click([...question()!.querySelectorAll('button')].find((b) => b.textContent === 'Cancel')!);
    expect(question()).toBeNull();
    expect(zoomShown()).toBe('19');

    await click(buttonTitled('Reset edits and view'));
    await click([...question()!.querySelectorAll('button')].find((b) => b.textContent === 'Reset')!);
    expect(zoomShown()).toBe('25');
    expect(p.onChange).toHaveBeenCalledTimes(2);
    // The reset itself can be undone.
    await click(buttonTitled('Undo last edit'));
    expect(zoomShown()).toBe('19');
  });

  it('counts a text layer as an edit only while it has text', async () => {
    await open(props());
    await click(buttonTitled('Add text'));
    const field = document.querySelector<HTMLInputElement>('input[aria-label="Layer text"]')!;
    expect(field.value).toBe('Text');
    expect(buttonTitled('Reset edits and view').getAttribute('aria-pressed')).toBe('true');
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    await act(async () => {
      setValue.call(field, '  ');
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(buttonTitled('Reset edits and view').getAttribute('aria-pressed')).toBe('false');
    await click(buttonTitled('Reset edits and view'));
    expect(question()).toBeNull();
  });
});

describe('text layers', () => {
  it.each(['Delete', 'Backspace'])('%s removes the selected layer, unless typed into a field', async (key) => {
    await open(props());
    await click(buttonTitled('Add text'));
    const field = document.querySelector<HTMLInputElement>('input[aria-label="Layer text"]')!;
    field.focus();
    await press(field, key);
    expect(field.value).toBe('Text');
    field.blur();
    await press(document.body, key);
    expect(field.value).toBe('');
    expect(field.disabled).toBe(true);
    expect(buttonTitled('Reset edits and view').getAttribute('aria-pressed')).toBe('false');
  });
});

describe('a new picture', () => {
  it('starts without the edits or the history of the one before', async () => {
    const p = props('/p/a.png', 'stream:wide');
    await open(p);
    await click(buttonTitled('Rotate right'));
    await click(buttonTitled('Crop'));
    await view!.rerender(<ImageViewer {...p} doc={doc('/p/b.png', 'stream:big')} />);
    await flush();
    expect(zoomShown()).toBe('25');
    expect(document.querySelector('[data-tl-image-size]')!.textContent).toBe('4000 × 3000');
    expect(buttonTitled('Undo last edit').disabled).toBe(true);
    expect(buttonTitled('Crop').getAttribute('aria-pressed')).toBe('false');
    expect(p.onChange).toHaveBeenCalledTimes(1);
  });
});

describe('stepping through the folder', () => {
  const wheel = (deltaX: number, deltaY = 0) =>
    act(async () => {
      stage().dispatchEvent(new WheelEvent('wheel', { deltaX, deltaY, bubbles: true, cancelable: true }));
    });

  it('pages once for three sideways wheel events of 25, and rests after', async () => {
    const p = props();
    await open(p);
    for (let i = 0; i < 4; i += 1) await wheel(25);
    expect(p.onOpenSibling.mock.calls).toEqual([['/p/b.png', '/p/c.png']]);
    expect(zoomShown()).toBe('100');
  });

  it('zooms about the pointer for a vertical wheel', async () => {
    const p = props();
    await open(p);
    await wheel(0, -100);
    expect(zoomShown()).toBe('116');
    expect(p.onOpenSibling).not.toHaveBeenCalled();
  });

  it.each([
    ['/p/b.png', 'ArrowRight', '/p/c.png'],
    ['/p/b.png', 'ArrowLeft', '/p/a.png'],
    ['/p/c.png', 'ArrowRight', null],
    ['/p/a.png', 'ArrowLeft', null],
  ])('from %s, %s goes to %s', async (from, key, to) => {
    const p = props(from);
    await open(p);
    expect(document.querySelector('[data-tl-image-position]')!.textContent).toBe(`${['/p/a.png', '/p/b.png', '/p/c.png'].indexOf(from) + 1} / 3`);
    await press(document.body, key);
    expect(p.onOpenSibling.mock.calls).toEqual(to ? [[from, to]] : []);
  });

  it('leaves the arrow keys to a field that has the focus', async () => {
    const p = props();
    await open(p);
    const zoom = document.querySelector<HTMLSelectElement>('select[aria-label="Zoom percent"]')!;
    zoom.focus();
    await press(zoom, 'ArrowRight');
    expect(p.onOpenSibling).not.toHaveBeenCalled();
    zoom.blur();
    await press(document.body, 'ArrowRight');
    expect(p.onOpenSibling).toHaveBeenCalledTimes(1);
  });
});

describe('the next picture, decoded ahead', () => {
  it.each([
    ['is shown when the file is as it was read', { mtimeMs: 7, size: 70 }, 'stream-c-ahead'],
    ['is not when the file changed since', { mtimeMs: 8, size: 70 }, 'stream-c-now'],
  ])('%s', async (_name, fingerprint, shownUrl) => {
    const p = props();
    await open(p);
    // The pane waits a moment after a picture shows before it decodes the next one.
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 300));
    });
    await view!.rerender(<ImageViewer {...p} doc={{ ...doc('/p/c.png', 'stream-c-now'), fingerprint }} />);
    await flush();
    expect(document.querySelector('[data-tl-image-size]')!.textContent).toBe('320 × 200');
    expect(document.querySelector('[data-tl-image-box] img')!.getAttribute('src')).toContain(shownUrl);
  });
});
