import { EditorState, TextSelection } from 'prosemirror-state';
import { describe, expect, it } from 'vitest';
import { buildDocument } from './build';
import { deleteBackward, deleteForward, graphemeLength } from './typing';

describe('typing without the webview', () => {
  it.each([
    ['a letter', 'abc', 2, false, 1],
    ['a letter ahead', 'abc', 1, true, 1],
    ['a surrogate pair', 'a😀b', 3, false, 2],
    ['a flag', 'a🇫🇷', 5, false, 4],
    ['a letter with a combining accent', 'ae\u0301x', 3, false, 2],
    ['the same ahead', 'ae\u0301x', 1, true, 2],
  ])('%s is one character', (_name, text, offset, forward, length) => {
    expect(graphemeLength(text, offset, forward)).toBe(length);
  });

  function state(text: string, at: (doc: EditorState['doc']) => number) {
    const doc = buildDocument(text);
    return EditorState.create({ doc, selection: TextSelection.create(doc, at(doc)) });
  }

  it('deletes one character before or after the caret, and leaves block joins to the other keys', () => {
    // The caret just after the emoji (the paragraph's text starts at position 1).
    const start = state('One 😀 two\n', () => 7);
    let result = start;
    expect(deleteBackward(start, (tr) => (result = start.apply(tr)))).toBe(true);
    expect(result.doc.textContent).toBe('One  two');
    expect(deleteForward(start, (tr) => (result = start.apply(tr)))).toBe(true);
    expect(result.doc.textContent).toBe('One 😀two');
    // At a paragraph's edges the commands step aside.
    expect(deleteBackward(state('a\n\nb\n', (doc) => doc.firstChild!.nodeSize + 1))).toBe(false);
    expect(deleteForward(state('a\n\nb\n', () => 2))).toBe(false);
  });
});
