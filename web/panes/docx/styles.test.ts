import { describe, expect, it } from 'vitest';
import { scopedLibraryCss } from './styles';

describe('the library’s style sheet', () => {
  it('keeps its rule for every editable element inside its own root', () => {
    const css = '.ep-root .flex{display:flex}[contenteditable=true]{caret-color:#000;outline:none}.docx-run-editable[contenteditable=true]{display:inline}';
    expect(scopedLibraryCss(css)).toBe(
      '.ep-root .flex{display:flex}.ep-root [contenteditable=true]{caret-color:#000;outline:none}.docx-run-editable[contenteditable=true]{display:inline}',
    );
  });

  it('leaves a sheet that opens with the rule scoped too', () => {
    expect(scopedLibraryCss('[contenteditable=true]{outline:none}')).toBe('.ep-root [contenteditable=true]{outline:none}');
  });
});
