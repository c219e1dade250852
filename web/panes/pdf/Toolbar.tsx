// The viewer's toolbar: side panels, the page field, zoom, fit and rotation.
import { useState, type ReactNode } from 'react';
import { SHAKE_MS } from './pageEntry';
import type { SidePanel } from './panel';
import type { SearchProgress } from './useSearch';
import { zoomPercent, type FitMode } from './zoom';

export interface ToolbarProps {
  panel: SidePanel;
  hasOutline: boolean;
  onPanel(panel: Exclude<SidePanel, null>): void;
  page: number;
  pageCount: number;
  /** Answers whether the page was accepted (a rejected one shakes the field). */
  onPageEntry(text: string): boolean;
  scale: number;
  fit: FitMode | null;
  onZoom(delta: 'in' | 'out'): void;
  onZoomEntry(text: string): void;
  onFit(mode: FitMode): void;
  onRotate(delta: -90 | 90): void;
  progress: SearchProgress | null;
  findBar: ReactNode;
}

function Tool({ label, title, onPress, pressed, disabled }: { label: string; title: string; onPress(): void; pressed?: boolean; disabled?: boolean }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      disabled={disabled}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
      className={`tl-focus h-6 min-w-7 rounded px-1.5 font-mono text-[11px] disabled:opacity-45 ${
        pressed ? 'bg-copper/15 text-paper' : 'text-muted hover:bg-panel-2 hover:text-paper'
      }`}
    >
      {label}
    </button>
  );
}

const Separator = () => <span aria-hidden="true" className="mx-1 h-4 w-px bg-line" />;

/** A field that shows `value` until the user types, and commits on Enter or when it loses focus. */
function DraftField({
  value,
  label,
  width,
  onCommit,
  shake,
}: {
  value: string;
  label: string;
  width: string;
  onCommit(text: string): void;
  shake?: boolean;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const commit = () => {
    if (draft === null) return;
    const text = draft;
    setDraft(null);
    onCommit(text);
  };
  return (
    <input
      type="text"
      inputMode="numeric"
      aria-label={label}
      value={draft ?? value}
      onChange={(event) => setDraft(event.target.value)}
      onFocus={(event) => event.target.select()}
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          commit();
          event.currentTarget.blur();
        }
      }}
      className={`tl-focus h-6 rounded border bg-ink px-1 text-center font-mono text-[11px] text-paper ${shake ? 'tl-shake border-danger' : 'border-line'}`}
      style={{ width }}
    />
  );
}

export function Toolbar(props: ToolbarProps) {
  const [shake, setShake] = useState(0);
  const onPage = (text: string) => {
    if (props.onPageEntry(text)) return;
    const stamp = Date.now();
    setShake(stamp);
    setTimeout(() => setShake((current) => (current === stamp ? 0 : current)), SHAKE_MS);
  };
  return (
    <div className="flex shrink-0 flex-wrap items-center gap-y-1 border-b border-line bg-panel px-2 py-1">
      <div role="toolbar" aria-label="PDF toolbar" className="flex items-center gap-0.5">
        <Tool label="pages" title="Page thumbnails" pressed={props.panel === 'thumbs'} onPress={() => props.onPanel('thumbs')} />
        <Tool
          label="outline"
          title={props.hasOutline ? 'Outline (bookmarks)' : 'No outline in this PDF'}
          pressed={props.panel === 'outline'}
          disabled={!props.hasOutline}
          onPress={() => props.onPanel('outline')}
        />
        <Separator />
        <span className="flex items-center gap-1 font-mono text-[11px] text-muted" data-tl-pdf-page-entry="">
          <DraftField value={String(props.page)} label="Page number" width="3.2rem" onCommit={onPage} shake={shake !== 0} />
          <span data-tl-pdf-page-count="">/ {props.pageCount > 0 ? props.pageCount : '…'}</span>
        </span>
        <Separator />
        <Tool label="−" title="Zoom out" onPress={() => props.onZoom('out')} />
        <span className="flex items-center font-mono text-[11px] text-muted">
          <DraftField value={zoomPercent(props.scale)} label="Zoom percentage" width="3rem" onCommit={props.onZoomEntry} />
          <span className="pl-0.5">%</span>
        </span>
        <Tool label="+" title="Zoom in" onPress={() => props.onZoom('in')} />
        <Tool label="fit width" title="Fit to width" pressed={props.fit === 'width'} onPress={() => props.onFit('width')} />
        <Tool label="fit page" title="Fit full page" pressed={props.fit === 'page'} onPress={() => props.onFit('page')} />
        <Separator />
        <Tool label="↺" title="Rotate left" onPress={() => props.onRotate(-90)} />
        <Tool label="↻" title="Rotate right" onPress={() => props.onRotate(90)} />
        {props.progress && !props.progress.done && (
          <span className="ml-2 font-mono text-[11px] text-muted" data-tl-pdf-search-progress={props.progress.count} aria-live="polite">
            {props.progress.count} found…
          </span>
        )}
      </div>
      {props.findBar && <div className="ml-auto flex items-center">{props.findBar}</div>}
    </div>
  );
}
