// The Markdown toolbar of the source editor: paragraph styles, inline wraps, line prefixes,
// links and images, blocks, the table formatter, the table of contents and diagram templates.
import type { ReactNode } from 'react';
import { Dropdown, MenuItem, shortcutLabel } from '../../shell/services';
import { DIAGRAM_TEMPLATES, tableTemplate, wrapMermaid } from './markdownTools';

export interface MarkdownToolbarActions {
  setHeading(level: number): void;
  wrapInline(before: string, after: string): void;
  linePrefix(prefix: string): void;
  openLink(prefix: '[' | '!['): void;
  insertBlock(text: string, caretOffset?: number): void;
  formatTables(): void;
}

const BUTTON = 'tl-focus h-6 shrink-0 rounded px-1.5 text-[12px] text-muted hover:bg-ink hover:text-paper';
const MENU_BUTTON = 'h-6 font-mono !text-[11px] text-muted hover:text-paper';

/** A button that acts on the press, so the editor keeps its focus and selection; Enter and Space click it. */
function Tool({ title, width = 28, mono = false, onRun, children }: { title: string; width?: number; mono?: boolean; onRun(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      style={{ minWidth: width }}
      className={`${BUTTON} ${mono ? 'font-mono !text-[11px]' : ''}`}
      onMouseDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        onRun();
      }}
      onClick={(event) => {
        if (event.detail === 0) onRun();
      }}
    >
      {children}
    </button>
  );
}

const Rule = () => <span aria-hidden="true" className="mx-1 h-4 w-px bg-line" />;

const HEADINGS = ['Paragraph', 'Heading 1', 'Heading 2', 'Heading 3', 'Heading 4', 'Heading 5', 'Heading 6'];

export function MarkdownToolbar({ actions }: { actions: MarkdownToolbarActions }) {
  const wrap = (marker: string) => () => actions.wrapInline(marker, marker);
  return (
    <div role="toolbar" aria-label="Markdown toolbar" data-tl-markdown-toolbar="" className="flex shrink-0 flex-wrap items-center gap-0.5 border-b border-line px-2 py-1">
      <Dropdown label="Heading" title="Paragraph style" variant="menu" minWidth={92} panelWidth={130} buttonClassName={MENU_BUTTON}>
        {(close) =>
          HEADINGS.map((name, level) => (
            <MenuItem
              key={name}
              onRun={() => {
                close();
                actions.setHeading(level);
              }}
            >
              {name}
            </MenuItem>
          ))
        }
      </Dropdown>
      <Rule />
      <Tool title={`Bold (${shortcutLabel('Ctrl+B')})`} onRun={wrap('**')}>
        <b>B</b>
      </Tool>
      <Tool title={`Italic (${shortcutLabel('Ctrl+I')})`} onRun={wrap('*')}>
        <i className="font-serif">I</i>
      </Tool>
      <Tool title="Strikethrough" onRun={wrap('~~')}>
        <s>S</s>
      </Tool>
      <Tool title="Inline code" width={32} mono onRun={wrap('`')}>
        {'<'}
      </Tool>
      <Rule />
      <Tool title="Bulleted list" onRun={() => actions.linePrefix('- ')}>
        •
      </Tool>
      <Tool title="Numbered list" onRun={() => actions.linePrefix('1. ')}>
        1.
      </Tool>
      <Tool title="Task list" onRun={() => actions.linePrefix('- [ ] ')}>
        ☑
      </Tool>
      <Tool title="Blockquote" onRun={() => actions.linePrefix('> ')}>
        ❝
      </Tool>
      <Rule />
      <Tool title={`Link (${shortcutLabel('Ctrl+K')})`} width={40} mono onRun={() => actions.openLink('[')}>
        link
      </Tool>
      <Tool title="Image" width={36} mono onRun={() => actions.openLink('![')}>
        img
      </Tool>
      <Rule />
      <Tool title="Insert table" onRun={() => actions.insertBlock(tableTemplate(3, 3))}>
        ▦
      </Tool>
      <Tool title="Format tables" width={42} mono onRun={actions.formatTables}>
        fmt|
      </Tool>
      <Tool title="Horizontal rule" onRun={() => actions.insertBlock('---\n')}>
        ―
      </Tool>
      <Tool title="Code block" width={32} mono onRun={() => actions.insertBlock('```\n\n```\n', 4)}>
        {'{ }'}
      </Tool>
      <Rule />
      <Tool title="Insert table of contents" width={38} mono onRun={() => actions.insertBlock('[toc]\n')}>
        toc
      </Tool>
      <Dropdown label="diagram" title="Insert Mermaid diagram" variant="menu" minWidth={74} panelWidth={158} buttonClassName={MENU_BUTTON}>
        {(close) =>
          DIAGRAM_TEMPLATES.map((template) => (
            <MenuItem
              key={template.label}
              onRun={() => {
                close();
                actions.insertBlock(wrapMermaid(template.code));
              }}
            >
              {template.label}
            </MenuItem>
          ))
        }
      </Dropdown>
    </div>
  );
}
