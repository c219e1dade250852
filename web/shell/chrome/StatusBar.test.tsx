import { act, createElement } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { click, render, type Rendered } from '../testRender';
import { SLICED_COUNT_CHARS, textStats } from './stats';
import { StatusBar, type StatusBarProps } from './StatusBar';

let view: Rendered | null = null;
afterEach(async () => {
  await view?.unmount();
  view = null;
});

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(' ');

it.each([
  ['', { words: 0, chars: 0, minutes: 0 }],
  ['   \n\t ', { words: 0, chars: 6, minutes: 0 }],
  ['one', { words: 1, chars: 3, minutes: 1 }],
  ['  two\nwords  ', { words: 2, chars: 13, minutes: 1 }],
  [words(460), { words: 460, chars: words(460).length, minutes: 2 }],
  [words(345), { words: 345, chars: words(345).length, minutes: 2 }],
  [words(344), { words: 344, chars: words(344).length, minutes: 1 }],
  ['\u3000a\u00a0b\ufeffc\u2028d\u200be', { words: 4, chars: 10, minutes: 1 }],
])('stats of %j', (text, expected) => {
  expect(textStats(text)).toEqual(expected);
});

it('counts words exactly as splitting on white space would', () => {
  const pieces = ['a', 'bc', ' ', '\n', '\t', '\u00a0', '\u2003', '\u3000', '\ufeff', 'é', '\u200b', '\r\n', '\v', '😀'];
  let seed = 7;
  for (let round = 0; round < 200; round += 1) {
    let text = '';
    const length = round % 40;
    for (let i = 0; i < length; i += 1) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      text += pieces[seed % pieces.length];
    }
    const trimmed = text.trim();
    expect(textStats(text).words, JSON.stringify(text)).toBe(trimmed === '' ? 0 : trimmed.split(/\s+/).length);
  }
});

describe('status bar', () => {
  const props = (over: Partial<StatusBarProps> = {}): StatusBarProps => ({
    format: 'md',
    text: '',
    dirty: false,
    canSave: true,
    autoSave: false,
    onToggleAutoSave: vi.fn(),
    onSave: vi.fn(),
    onCopy: vi.fn(),
    onPaint: vi.fn(),
    onClose: vi.fn(),
    locale: 'en-US',
    ...over,
  });
  const part = (name: string) => view!.container.querySelector<HTMLElement>(`[data-tl-status="${name}"]`);

  it('counts the words of a Markdown document in the locale format', async () => {
    view = await render(createElement(StatusBar, props({ text: words(460) })));
    expect(part('counts')!.textContent).toBe('460 words2,189 chars~2 min read');
    await view.rerender(createElement(StatusBar, props({ text: '', format: 'txt' })));
    expect(part('counts')!.textContent).toBe('0 words0 chars~0 min read');
    await view.rerender(createElement(StatusBar, props({ text: words(1200) })));
    expect(part('counts')!.textContent).toContain('1,200 words');
  });

  it('counts a long text between frames, keeping the last count while it recounts', async () => {
    vi.useFakeTimers();
    try {
      const long = 'word '.repeat(Math.ceil(SLICED_COUNT_CHARS / 5) * 3);
      view = await render(createElement(StatusBar, props({ text: long })));
      expect(part('counts')!.textContent).toBe('');
      await act(async () => vi.runAllTimers());
      const expected = textStats(long);
      expect(part('counts')!.textContent).toContain(`${expected.words.toLocaleString('en-US')} words`);
      await view.rerender(createElement(StatusBar, props({ text: `${long}more` })));
      expect(part('counts')!.textContent).toContain(`${expected.words.toLocaleString('en-US')} words`);
      await act(async () => vi.runAllTimers());
      expect(part('counts')!.textContent).toContain(`${(expected.words + 1).toLocaleString('en-US')} words`);
    } finally {
      vi.useRealTimers();
    }
  });

  it('shows unsaved, the autosave switch and save, and runs each control', async () => {
    const p = props({ dirty: true, autoSave: true });
    view = await render(createElement(StatusBar, p));
    expect(part('unsaved')!.textContent).toBe('unsaved');
    const toggle = part('autosave')!.querySelector('[role="switch"]')!;
    expect([toggle.getAttribute('aria-label'), toggle.getAttribute('title'), toggle.getAttribute('aria-checked')]).toEqual([
      'Autosave is on. Turn off.',
      'Turn autosave off',
      'true',
    ]);
    await click(toggle);
    await click(part('save'));
    await click(part('copy'));
    await click(part('close'));
    expect([p.onToggleAutoSave, p.onSave, p.onCopy, p.onClose].map((fn) => (fn as ReturnType<typeof vi.fn>).mock.calls.length)).toEqual([1, 1, 1, 1]);
  });

  it('shows no counts, copy or save for a PDF, and paint only for images', async () => {
    view = await render(createElement(StatusBar, props({ format: 'pdf', canSave: false, text: 'ignored' })));
    expect(part('counts')!.textContent).toBe('');
    expect([part('copy'), part('save'), part('autosave'), part('paint')]).toEqual([null, null, null, null]);
    expect(part('close')!.getAttribute('title')).toBe('Close this document');
    await view.rerender(createElement(StatusBar, props({ format: 'image', canSave: false })));
    expect(part('paint')).not.toBeNull();
  });
});
