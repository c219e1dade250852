// The switch between a document's two views, on the right of the title bar:
// preview and source for Markdown and MDX, scripts on or off for HTML.
import type { DocumentFormat, ViewMode } from '../bridge';
import { traitsOf } from '../formats';

export const SCRIPTS_ON_TOOLTIP =
  "Scripts ON — the page runs like a browser tab (remote scripts, fonts, network), but in an origin-isolated sandbox that can't touch Tessel or your files. Click for Safe (scriptless render).";
export const SCRIPTS_OFF_TOOLTIP = 'Scripts OFF — Safe scriptless render. Click to run the page (Interactive).';

export interface ViewSwitchProps {
  format: DocumentFormat;
  view: ViewMode;
  onChange(view: ViewMode): void;
}

function Track({ on, tint }: { on: boolean; tint: string }) {
  return (
    <span aria-hidden="true" className={`relative inline-flex h-[16px] w-[28px] shrink-0 items-center rounded-full transition-colors duration-150 ${tint}`}>
      <span
        className={`absolute top-[2px] h-[12px] w-[12px] rounded-full bg-chrome-paper shadow-sm transition-transform duration-150 ${
          on ? 'translate-x-[14px]' : 'translate-x-[2px]'
        }`}
      />
    </span>
  );
}

const wordClass = (current: boolean) => `text-[11.5px] tracking-wide ${current ? 'text-chrome-paper' : 'text-chrome-muted'}`;

/** Nothing for formats without a second view. */
export function ViewSwitch({ format, view, onChange }: ViewSwitchProps) {
  const kind = traitsOf(format).viewSwitch;
  if (kind === 'source') {
    const source = view === 'source';
    const other = source ? 'preview' : 'source';
    return (
      <div data-tl-view-switch={format} className="flex items-center gap-2 px-2 select-none">
        <span className={wordClass(!source)}>preview</span>
        <button
          type="button"
          role="switch"
          aria-checked={source}
          aria-label={`View — currently ${source ? 'source' : 'preview'}. Switch to ${other}.`}
          title={`Switch to ${other}`}
          onClick={() => onChange(other)}
          className="tl-focus tl-press rounded-full"
        >
          <Track on={source} tint="bg-chrome-2 ring-1 ring-chrome-line ring-inset" />
        </button>
        <span className={wordClass(source)}>source</span>
      </div>
    );
  }
  if (kind === 'scripts') {
    const on = view === 'interactive';
    return (
      <div data-tl-view-switch={format} className="flex items-center gap-2 px-2 select-none">
        <span className={wordClass(on)}>scripts</span>
        <button
          type="button"
          role="switch"
          aria-checked={on}
          aria-label={on ? 'Scripts on (Interactive). Switch to Safe.' : 'Scripts off (Safe). Switch to Interactive.'}
          title={on ? SCRIPTS_ON_TOOLTIP : SCRIPTS_OFF_TOOLTIP}
          onClick={() => onChange(on ? 'preview' : 'interactive')}
          className="tl-focus tl-press rounded-full"
        >
          <Track on={on} tint={on ? 'bg-danger' : 'bg-accent2'} />
        </button>
      </div>
    );
  }
  return null;
}
