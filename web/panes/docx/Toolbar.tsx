// The Word pane's toolbar, one row that scrolls sideways: outline, history,
// paragraph style, font, size, character formatting, colours, alignment,
// lists, inserting, and zoom. Every control acts on the press, so the editor
// keeps its selection.
import { useEffect, useRef, useState, type ReactNode, type RefObject, type WheelEvent } from 'react';
import {
  ColorGrid,
  Dropdown,
  MenuItem,
  MenuSeparator,
  shortcutLabel,
  ToolbarButton,
  ToolbarGroup,
  ToolbarSeparator,
} from '../../shell/services';
import type { Alignment, Formatting, ListKind, MarkCommand } from './commands';
import { FONT_FAMILIES, HIGHLIGHTS, TEXT_COLOURS } from './palette';
import { TableGrid } from './TableGrid';
import { FONT_SIZES, sizeLabel, toHalfPoints } from './units';
import { zoomLabel } from './zoom';

/** What the toolbar shows and what it runs. */
export interface ToolbarContext {
  disabled: boolean;
  formatting: Formatting;
  styles: readonly { id: string; name: string }[];
  canUndo: boolean;
  canRedo: boolean;
  zoom: number;
  outline: boolean;
  toggleOutline(): void;
  undo(): void;
  redo(): void;
  applyStyle(styleId: string): void;
  setFont(name: string): void;
  /** Half-points. */
  setSize(halfPoints: number): void;
  toggle(mark: MarkCommand): void;
  /** Six hex digits, or null for none. */
  setColour(hex: string | null): void;
  setHighlight(hex: string | null): void;
  clearFormatting(): void;
  align(alignment: Alignment): void;
  list(kind: ListKind): void;
  indent(): void;
  outdent(): void;
  insertTable(rows: number, columns: number): void;
  insertImage(): void;
  insertLink(): void;
  insertPageBreak(): void;
  insertTOC(): void;
  pageSetup(): void;
  zoomBy(direction: 1 | -1): void;
  resetZoom(): void;
}

const MARK_BUTTONS: readonly { mark: MarkCommand; label: ReactNode; title: string; on: (f: Formatting) => boolean }[] = [
  { mark: 'bold', label: <b>B</b>, title: 'Bold (Ctrl+B)', on: (f) => f.bold },
  { mark: 'italic', label: <i>I</i>, title: 'Italic (Ctrl+I)', on: (f) => f.italic },
  { mark: 'underline', label: <u>U</u>, title: 'Underline (Ctrl+U)', on: (f) => f.underline },
  { mark: 'strikethrough', label: <s>S</s>, title: 'Strikethrough', on: (f) => f.strike },
  { mark: 'superscript', label: 'x²', title: 'Superscript', on: (f) => f.superscript },
  { mark: 'subscript', label: 'x₂', title: 'Subscript', on: (f) => f.subscript },
];

const ALIGNMENTS: readonly { value: Alignment; title: string; label: string; matches: readonly (string | null)[] }[] = [
  // Word writes "start" and "end" for the reading direction's sides; no alignment reads as left.
  { value: 'left', title: 'Align left', label: '⇤', matches: [null, 'left', 'start'] },
  { value: 'center', title: 'Align center', label: '↔', matches: ['center'] },
  { value: 'right', title: 'Align right', label: '⇥', matches: ['right', 'end'] },
  { value: 'both', title: 'Justify', label: '☰', matches: ['both', 'distribute'] },
];

const hex = (colour: { hex: string }) => `#${colour.hex}`;

/**
 * The wheel scrolls the row sideways. It shows no scroll bar: WebKitGTK does not
 * hit-test the controls of a row that has a horizontal one.
 */
function scrollSideways(event: WheelEvent<HTMLDivElement>) {
  const row = event.currentTarget;
  if (event.deltaX !== 0 || event.deltaY === 0 || row.scrollWidth <= row.clientWidth) return;
  row.scrollLeft += event.deltaY;
}

type Edges = { before: boolean; after: boolean };

/** Which ends of a sideways-scrolling row hide controls. */
function useHiddenEdges(row: RefObject<HTMLElement | null>): Edges {
  const [edges, setEdges] = useState<Edges>({ before: false, after: false });
  useEffect(() => {
    const element = row.current;
    if (!element) return;
    const measure = () => {
      const before = element.scrollLeft > 1;
      const after = element.scrollLeft + element.clientWidth < element.scrollWidth - 1;
      setEdges((was) => (was.before === before && was.after === after ? was : { before, after }));
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    element.addEventListener('scroll', measure, { passive: true });
    return () => {
      observer.disconnect();
      element.removeEventListener('scroll', measure);
    };
  }, [row]);
  return edges;
}

/** Fades the ends of the row that hide controls, so that a narrow window shows there is more. */
export function edgeMask({ before, after }: Edges): string | undefined {
  if (!before && !after) return undefined;
  return `linear-gradient(to right, ${before ? 'transparent, black 28px' : 'black'}, ${after ? 'black calc(100% - 28px), transparent' : 'black'})`;
}

export function Toolbar({ context, trailing }: { context: ToolbarContext; trailing?: ReactNode }) {
  const row = useRef<HTMLDivElement>(null);
  const mask = edgeMask(useHiddenEdges(row));
  const c = context;
  const f = c.formatting;
  const off = c.disabled;
  const styleName = c.styles.find((style) => style.id === f.styleId)?.name ?? f.styleId ?? 'Normal';
  return (
    <div
      ref={row}
      style={{ maskImage: mask, WebkitMaskImage: mask }}
      role="toolbar"
      aria-label="Word toolbar"
      data-tl-docx-toolbar=""
      onWheel={scrollSideways}
      className="flex shrink-0 items-center gap-0.5 overflow-x-auto overflow-y-hidden whitespace-nowrap border-b border-line bg-panel px-2 py-1 [scrollbar-width:none] [&>*]:shrink-0"
    >
      <ToolbarButton title="Outline" pressed={c.outline} disabled={off} onRun={c.toggleOutline}>
        Outline
      </ToolbarButton>
      <ToolbarSeparator />
      <ToolbarGroup label="History">
        <ToolbarButton title={shortcutLabel('Undo (Ctrl+Z)')} disabled={off || !c.canUndo} onRun={c.undo}>
          ↶
        </ToolbarButton>
        <ToolbarButton title={shortcutLabel('Redo (Ctrl+Y)')} disabled={off || !c.canRedo} onRun={c.redo}>
          ↷
        </ToolbarButton>
      </ToolbarGroup>
      <ToolbarSeparator />
      <Dropdown variant="control" title="Paragraph style" label={<span className="inline-block max-w-28 truncate align-bottom">{styleName}</span>} minWidth={180} disabled={off}>
        {(close) =>
          c.styles.length === 0 ? (
            <MenuItem disabled onRun={close}>
              No styles
            </MenuItem>
          ) : (
            c.styles.map((style) => (
              <MenuItem key={style.id} active={style.id === f.styleId} onRun={() => (close(), c.applyStyle(style.id))}>
                {style.name}
              </MenuItem>
            ))
          )
        }
      </Dropdown>
      <Dropdown variant="control" title="Font family" label={<span className="inline-block max-w-28 truncate align-bottom">{f.fontFamily ?? 'Font'}</span>} minWidth={190} disabled={off}>
        {(close) =>
          FONT_FAMILIES.map((font) => (
            <MenuItem key={font.name} active={font.name === f.fontFamily} onRun={() => (close(), c.setFont(font.name))}>
              <span style={{ fontFamily: font.stack }}>{font.name}</span>
            </MenuItem>
          ))
        }
      </Dropdown>
      <Dropdown variant="control" title="Font size" label={sizeLabel(f.fontSize)} minWidth={72} disabled={off}>
        {(close) =>
          FONT_SIZES.map((points) => (
            <MenuItem key={points} active={f.fontSize !== null && toHalfPoints(points) === f.fontSize} onRun={() => (close(), c.setSize(toHalfPoints(points)))}>
              {points}
            </MenuItem>
          ))
        }
      </Dropdown>
      <ToolbarSeparator />
      <ToolbarGroup label="Character formatting">
        {MARK_BUTTONS.map((button) => (
          <ToolbarButton key={button.mark} title={shortcutLabel(button.title)} pressed={button.on(f)} disabled={off} onRun={() => c.toggle(button.mark)}>
            {button.label}
          </ToolbarButton>
        ))}
        <Dropdown
          variant="menu"
          title="Text color"
          label={
            <span className="border-b-[3px] px-0.5 font-semibold" style={{ borderColor: f.color ?? 'currentColor' }}>
              A
            </span>
          }
          disabled={off}
        >
          {(close) => (
            <>
              <ColorGrid colors={TEXT_COLOURS.map(hex)} names={TEXT_COLOURS.map((colour) => colour.name)} onPick={(colour) => (close(), c.setColour(colour.slice(1)))} />
              <MenuSeparator />
              <MenuItem onRun={() => (close(), c.clearFormatting())}>Clear formatting</MenuItem>
            </>
          )}
        </Dropdown>
        <Dropdown variant="menu" title="Highlight" label={<span className="rounded-sm bg-[#FFFF00] px-1 font-semibold text-[#1a1814]">H</span>} disabled={off}>
          {(close) => (
            <>
              <ColorGrid colors={HIGHLIGHTS.map(hex)} names={HIGHLIGHTS.map((colour) => colour.name)} onPick={(colour) => (close(), c.setHighlight(colour.slice(1)))} />
              <MenuSeparator />
              <MenuItem onRun={() => (close(), c.setHighlight(null))}>No highlight</MenuItem>
            </>
          )}
        </Dropdown>
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="Alignment">
        {ALIGNMENTS.map((alignment) => (
          <ToolbarButton key={alignment.value} title={alignment.title} pressed={alignment.matches.includes(f.alignment)} disabled={off} onRun={() => c.align(alignment.value)}>
            {alignment.label}
          </ToolbarButton>
        ))}
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="Lists">
        <ToolbarButton title="Bulleted list" pressed={f.list === 'bullet'} disabled={off} onRun={() => c.list('bullet')}>
          •≡
        </ToolbarButton>
        <ToolbarButton title="Numbered list" pressed={f.list === 'numbered'} disabled={off} onRun={() => c.list('numbered')}>
          1≡
        </ToolbarButton>
        <ToolbarButton title="Increase indent" disabled={off} onRun={c.indent}>
          →
        </ToolbarButton>
        <ToolbarButton title="Decrease indent" disabled={off} onRun={c.outdent}>
          ←
        </ToolbarButton>
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="Insert">
        <Dropdown variant="menu" title="Insert table" label="Table" disabled={off}>
          {(close) => <TableGrid onPick={(rows, columns) => (close(), c.insertTable(rows, columns))} />}
        </Dropdown>
        <ToolbarButton title="Insert image" disabled={off} onRun={c.insertImage}>
          Image
        </ToolbarButton>
        <ToolbarButton title="Insert link" disabled={off} onRun={c.insertLink}>
          Link
        </ToolbarButton>
        <Dropdown variant="menu" title="Insert more" label="More" minWidth={170} disabled={off}>
          {(close) => (
            <>
              <MenuItem onRun={() => (close(), c.insertPageBreak())}>Page break</MenuItem>
              <MenuItem onRun={() => (close(), c.insertTOC())}>Table of contents</MenuItem>
              <MenuItem onRun={() => (close(), c.pageSetup())}>Page setup…</MenuItem>
            </>
          )}
        </Dropdown>
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="Zoom">
        <ToolbarButton title="Zoom out" disabled={off} onRun={() => c.zoomBy(-1)}>
          −
        </ToolbarButton>
        <ToolbarButton title="Reset zoom" disabled={off} onRun={c.resetZoom}>
          <span data-tl-docx-zoom="" className="font-mono text-[11px]">
            {zoomLabel(c.zoom)}
          </span>
        </ToolbarButton>
        <ToolbarButton title="Zoom in" disabled={off} onRun={() => c.zoomBy(1)}>
          +
        </ToolbarButton>
      </ToolbarGroup>
      {trailing}
    </div>
  );
}
