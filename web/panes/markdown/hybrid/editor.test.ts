import { TextSelection } from 'prosemirror-state';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { RenderContext } from '../render/context';
import { buildDocument } from './build';
import { HybridEditor, lineOfBlock, PROGRESSIVE_CHARS } from './editor';
import { DEFERRED_REPORT_CHARS, LARGE_CHANGE_DELAY_MS } from '../../../shell/services';
import { stubLayout } from '../../../shell/testRender';
import { HybridSearch } from './search';

beforeAll(stubLayout);

const editors: HybridEditor[] = [];

afterEach(() => {
  for (const editor of editors.splice(0)) {
    editor.view.dom.parentElement?.remove();
    editor.destroy();
  }
});

function open(text: string, context: Partial<RenderContext> = {}, screenHeight?: () => number) {
  const place = document.createElement('div');
  document.body.append(place);
  const onChange = vi.fn<(text: string) => void>();
  const editor = new HybridEditor(place, text, {
    context: { documentPath: '/d/a.md', onOpenPath: vi.fn(), onSourceJump: vi.fn(), sourceHeadings: () => [], ...context },
    onChange,
    screenHeight,
  });
  editors.push(editor);
  return { editor, onChange, view: editor.view };
}

/** The position just after the first occurrence of `word` in the document's text. */
function after(editor: HybridEditor, word: string): number {
  let found = -1;
  editor.view.state.doc.descendants((node, pos) => {
    if (found < 0 && node.isText && node.text!.includes(word)) found = pos + node.text!.indexOf(word) + word.length;
  });
  if (found < 0) throw new Error(`no "${word}"`);
  return found;
}

function type(editor: HybridEditor, at: number, text: string) {
  editor.view.dispatch(editor.view.state.tr.insertText(text, at));
}

function paste(editor: HybridEditor, text: string) {
  const event = new Event('paste', { bubbles: true, cancelable: true }) as ClipboardEvent;
  Object.defineProperty(event, 'clipboardData', { value: { getData: (type: string) => (type === 'text/plain' ? text : ''), files: [], types: ['text/plain'] } });
  editor.view.dom.dispatchEvent(event);
}

const SOURCE = '# Notes\n\nFirst __para__ here.\n\n```js\nx\n```\n\n- [ ] buy milk\n- [X] done\n\nLast one.\n';

describe('hybrid editor', () => {
  it('names itself and shows raw blocks as protected views with their source line', () => {
    const { view } = open(SOURCE);
    expect(view.dom.getAttribute('aria-label')).toBe('Markdown Hybrid editor');
    const blocks = [...view.dom.querySelectorAll('.tl-pm-protected-block')] as HTMLElement[];
    expect(blocks.map((block) => [block.dataset.tlProtectedBlock, block.dataset.tlSourceLine, block.title])).toEqual([
      ['code', '5', 'Double-click to edit this block in source'],
      ['list', '9', 'Double-click to edit this block in source'],
    ]);
    expect(blocks[0].getAttribute('contenteditable')).toBe('false');
  });

  it('reports the whole text after an edit, with only the edited block rewritten', () => {
    const { editor, onChange } = open(SOURCE);
    type(editor, after(editor, 'here'), ' now');
    expect(onChange).toHaveBeenLastCalledWith(SOURCE.replace('First __para__ here.', 'First **para** here now.'));
  });

  it('ticks a task box by rewriting its marker only', () => {
    const { editor, onChange } = open(SOURCE);
    const boxes = editor.view.dom.querySelectorAll<HTMLInputElement>('input[type="checkbox"]');
    boxes[0].click();
    expect(onChange).toHaveBeenLastCalledWith(SOURCE.replace('- [ ] buy milk', '- [x] buy milk'));
    editor.view.dom.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')[1].click();
    expect(onChange).toHaveBeenLastCalledWith(SOURCE.replace('- [ ] buy milk', '- [x] buy milk').replace('- [X] done', '- [ ] done'));
  });

  it('asks for the source line of a double-clicked block, where it stands after edits above it', () => {
    const onSourceJump = vi.fn();
    const { editor } = open(SOURCE, { onSourceJump });
    const code = () => editor.view.dom.querySelector('[data-tl-protected-block="code"]')!;
    code().dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(onSourceJump).toHaveBeenLastCalledWith(5);
    // A new paragraph above moves the block down by two lines.
    const end = after(editor, 'here.') + 1;
    editor.view.dispatch(editor.view.state.tr.insert(end, editor.view.state.schema.nodes.paragraph.create(null, editor.view.state.schema.text('new'))));
    code().dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    expect(onSourceJump).toHaveBeenLastCalledWith(7);
    expect(lineOfBlock(editor.view.state.doc, 0)).toBe(1);
  });

  it('shows a paragraph\u2019s source line breaks as spaces and keeps them in the text, through edits', () => {
    const text = 'One\ntwo three\nfour.\n\nOther\nlines.\n';
    const { editor, onChange } = open(text);
    const shownBreaks = () => [...editor.view.dom.querySelectorAll('.tl-md-soft-break')].map((span) => JSON.stringify(span.textContent)).join(' ');
    expect(shownBreaks()).toBe('"\\n" "\\n" "\\n"');
    // Typing beside a break neither joins the break nor loses it.
    type(editor, after(editor, 'two'), 'X');
    type(editor, after(editor, 'Other'), '!');
    expect(onChange).toHaveBeenLastCalledWith('One\ntwoX three\nfour.\n\nOther!\nlines.\n');
    expect(shownBreaks()).toBe('"\\n" "\\n" "\\n"');
    expect(editor.view.dom.querySelector('.tl-md-soft-break')!.textContent).toBe('\n');
    // A break deleted goes; a break typed in shows as one.
    const at = after(editor, 'One');
    editor.view.dispatch(editor.view.state.tr.delete(at, at + 1));
    editor.view.dispatch(editor.view.state.tr.insertText('\n', after(editor, 'lines')));
    expect(shownBreaks()).toBe('"\\n" "\\n" "\\n"');
    expect(editor.text).toBe('Onetwo three\nfour.\n\nOther!\nlines\n.\n'.replace('Onetwo', 'OnetwoX'));
  });

  it('waits for an input method to finish before reporting', async () => {
    const { editor, onChange } = open('Hello\n');
    editor.view.dom.dispatchEvent(new CompositionEvent('compositionstart', { bubbles: true }));
    type(editor, after(editor, 'Hello'), ' wo');
    expect(onChange).not.toHaveBeenCalled();
    editor.view.dom.dispatchEvent(new CompositionEvent('compositionend', { bubbles: true }));
    await Promise.resolve();
    expect(onChange).toHaveBeenLastCalledWith('Hello wo\n');
  });

  it('rebuilds from a text from outside, keeping the blocks around the change', () => {
    const { editor, onChange } = open(SOURCE);
    const before = editor.view.state.doc;
    editor.setText(SOURCE.replace('Last one.', 'Last two.'));
    expect(editor.view.state.doc.firstChild).toBe(before.firstChild);
    expect(editor.view.state.doc.lastChild!.textContent).toBe('Last two.');
    expect(onChange).not.toHaveBeenCalled();
    expect(editor.text).toBe(SOURCE.replace('Last one.', 'Last two.'));
  });

  it('turns pasted Markdown into blocks, and plain words into text', () => {
    const empty = open('');
    empty.view.dispatch(empty.view.state.tr.setSelection(TextSelection.create(empty.view.state.doc, 1)));
    paste(empty.editor, '# Title');
    expect(empty.onChange).toHaveBeenLastCalledWith('# Title');
    expect(empty.view.state.doc.firstChild!.type.name).toBe('heading');

    const words = open('Start\n');
    words.view.dispatch(words.view.state.tr.setSelection(TextSelection.create(words.view.state.doc, after(words.editor, 'Start'))));
    const handled = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(handled, 'clipboardData', { value: { getData: () => 'plain words', files: [], types: ['text/plain'] } });
    words.view.dom.dispatchEvent(handled);
    // Left to the editor's own plain-text paste.
    expect(words.view.state.doc.childCount).toBe(1);
    expect(words.view.state.doc.firstChild!.type.name).toBe('paragraph');
  });

  it('adds a long text a piece at a time, writing back all of it meanwhile, without drawing the first blocks again', async () => {
    const section = (i: number) => `## Part ${i}\n\nText of part ${i} with **bold** words.\n\n\`\`\`\ncode ${i}\n\`\`\`\n\n| a | b |\n|---|---|\n| ${i} | x |\n`;
    let text = '';
    for (let i = 0; text.length < PROGRESSIVE_CHARS * 2; i += 1) text += `${section(i)}\n`;
    text += '\n\n';
    const { editor, onChange, view } = open(text);
    expect(view.dom.hasAttribute('data-tl-loading')).toBe(true);
    const firstBlock = view.dom.firstElementChild;
    // An edit while the rest is still coming writes back the whole text.
    type(editor, after(editor, 'Text of part 0'), '!');
    expect(onChange).toHaveBeenLastCalledWith(text.replace('Text of part 0', 'Text of part 0!'));
    await vi.waitFor(() => expect(view.dom.hasAttribute('data-tl-loading')).toBe(false), { timeout: 30000 });
    expect(view.dom.firstElementChild).toBe(firstBlock);
    expect(editor.text).toBe(text.replace('Text of part 0', 'Text of part 0!'));
    expect(view.state.doc.childCount).toBe(buildDocument(text).childCount);
    expect(view.state.doc.attrs.trailing).toBe('\n\n\n\n');
  }, 60_000);

  it('fills the area it shows in before its first paint, then adds the rest later', async () => {
    const paragraph = (i: number) => `Paragraph ${i} ${'word '.repeat(30)}\n`;
    let text = '';
    for (let i = 0; text.length < PROGRESSIVE_CHARS * 2; i += 1) text += `${paragraph(i)}\n`;
    // Laid out here, each block is 20 px tall, and the editor has room to scroll past its end.
    const height = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const editor = this.closest('.tl-md-hybrid');
      if (this === editor) return { top: 0, bottom: editor.childElementCount * 20 + 1000 } as DOMRect;
      const index = editor ? [...editor.children].indexOf(this) : -1;
      return { top: index * 20, bottom: (index + 1) * 20 } as DOMRect;
    });
    try {
      const screen = 1000;
      const { editor, onChange, view } = open(text, {}, () => screen);
      const shown = view.state.doc.childCount;
      // Enough blocks to fill the screen, and no more than one more piece of them.
      expect(shown * 20).toBeGreaterThan(screen);
      expect(shown).toBeLessThan(screen / 20 + 20);
      expect(view.dom.hasAttribute('data-tl-loading')).toBe(true);
      await vi.waitFor(() => expect(view.dom.hasAttribute('data-tl-loading')).toBe(false), { timeout: 30000 });
      expect(view.state.doc.childCount).toBe(buildDocument(text).childCount);
      expect(editor.text).toBe(text);
      // The pieces are not edits: nothing was reported.
      expect(onChange).not.toHaveBeenCalled();
    } finally {
      height.mockRestore();
    }
  }, 60_000);

  it('reports a long document once typing pauses, and at once when asked, replaced or closed', () => {
    vi.useFakeTimers();
    try {
      const text = `First words.\n\n${'A middle paragraph.\n\n'.repeat(Math.ceil(DEFERRED_REPORT_CHARS / 21))}Last words.\n`;
      const typed = (word: string, times: number) => text.replace('First words', `First words${word.repeat(times)}`);
      const { editor, onChange } = open(text);
      vi.runAllTimers();
      // Typing goes on: nothing is reported until it pauses, then the whole text once.
      for (let i = 0; i < 3; i += 1) {
        type(editor, after(editor, 'First words'), '!');
        vi.advanceTimersByTime(LARGE_CHANGE_DELAY_MS / 2);
      }
      expect(onChange).not.toHaveBeenCalled();
      vi.advanceTimersByTime(LARGE_CHANGE_DELAY_MS);
      expect(onChange.mock.calls).toEqual([[typed('!', 3)]]);
      // Saving or closing asks first.
      type(editor, after(editor, 'First words'), '?');
      editor.flush();
      expect(onChange).toHaveBeenLastCalledWith(typed('?', 1).replace('?', '?!!!'));
      // Closing the editor reports what it still holds.
      type(editor, after(editor, 'First words'), '+');
      editor.destroy();
      expect(onChange).toHaveBeenLastCalledWith(typed('!', 3).replace('First words', 'First words+?'));
      // A text from outside: what was typed before it is reported first.
      const other = open(text);
      type(other.editor, after(other.editor, 'First words'), '.');
      other.editor.setText('Another text.\n');
      expect(other.onChange.mock.calls).toEqual([[typed('.', 1)]]);
      expect(other.editor.text).toBe('Another text.\n');
      vi.runAllTimers();
      expect(onChange).toHaveBeenCalledTimes(3);
      expect(other.onChange).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('finds text in the rendered document without matching across blocks', () => {
    const { editor } = open('xa\n\nay\n');
    const search = new HybridSearch(() => editor.view.dom);
    expect(search.find('a', { matchCase: false, wholeWord: false })).toEqual({ count: 2, activeIndex: 0 });
    expect(search.find('aa', { matchCase: false, wholeWord: false })).toEqual({ count: 0, activeIndex: -1 });
    const provider = search.provider();
    provider.find('a', { matchCase: false, wholeWord: false });
    expect(provider.next()).toEqual({ count: 2, activeIndex: 1 });
    expect(provider.next()).toEqual({ count: 2, activeIndex: 0 });
    provider.close();
    expect(provider.next()).toEqual({ count: 0, activeIndex: -1 });
  });
});
