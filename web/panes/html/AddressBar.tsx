// The bar over a page: back and forward through the site, the page's path or
// address (a click copies it), reload, the viewport choice and the pane's own
// trailing actions. Web tabs show it without the history buttons.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { writeClipboardText } from '../../shell/services';
import { VIEWPORT_CHOICES, type ViewportChoice } from './viewport';

/** How long "Copied" stays after a click on the address. */
export const COPIED_MS = 1200;

export function Tool({
  label,
  title,
  onPress,
  pressed,
  disabled,
  highlighted,
  data,
  tooltip,
}: {
  label: ReactNode;
  /** The button's name; also its tooltip unless `tooltip` is given. */
  title: string;
  tooltip?: string;
  onPress(): void;
  pressed?: boolean;
  disabled?: boolean;
  highlighted?: boolean;
  data?: string;
}) {
  return (
    <button
      type="button"
      title={tooltip ?? title}
      aria-label={title}
      aria-pressed={pressed}
      disabled={disabled}
      data-tl-html-tool={data}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
      className={`tl-focus h-6 min-w-7 shrink-0 rounded px-1.5 font-mono text-[11px] disabled:opacity-45 ${
        pressed ? 'bg-copper/15 text-paper' : highlighted ? 'bg-copper text-paper hover:bg-copper-hi' : 'text-muted hover:bg-panel-2 hover:text-paper'
      }`}
    >
      {label}
    </button>
  );
}

export const Separator = () => <span aria-hidden="true" className="mx-1 h-4 w-px shrink-0 bg-line" />;

export interface AddressBarProps {
  /** Back and forward through the site; none for web tabs. */
  history?: { canBack: boolean; canForward: boolean; onBack(): void; onForward(): void };
  address: string;
  /** " *" after the address. */
  dirty?: boolean;
  /** Why the address cannot be shown, in place of nothing. */
  notice?: string | null;
  reloadTitle: string;
  onReload(): void;
  viewport: ViewportChoice;
  onViewport(choice: ViewportChoice): void;
  /** Actions at the right end. */
  children?: ReactNode;
}

export function AddressBar({ history, address, dirty, notice, reloadTitle, onReload, viewport, onViewport, children }: AddressBarProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current !== null && clearTimeout(timer.current)), []);
  const copy = () => {
    void writeClipboardText(address).then(
      () => {
        setCopied(true);
        if (timer.current !== null) clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => {
        // Nothing to show when the clipboard refuses.
      },
    );
  };
  return (
    <div data-tl-address-bar="" className="shrink-0 border-b border-line bg-panel">
      <div role="toolbar" aria-label="Address bar" className="flex h-9 items-center gap-0.5 px-2">
        {history && (
          <>
            <Tool label="←" title="Back" disabled={!history.canBack} onPress={history.onBack} data="back" />
            <Tool label="→" title="Forward" disabled={!history.canForward} onPress={history.onForward} data="forward" />
          </>
        )}
        <button
          type="button"
          data-tl-address=""
          title={`${address}\n(click to copy)`}
          onClick={copy}
          className="tl-focus mx-1 flex h-6 min-w-0 flex-1 items-center gap-2 rounded border border-line bg-ink px-2 text-left font-mono text-[11.5px] text-paper"
        >
          <span className="min-w-0 truncate">
            {address}
            {dirty ? ' *' : ''}
          </span>
          {copied && <span className="shrink-0 text-muted">Copied</span>}
        </button>
        <Tool label="⟳" title={reloadTitle} onPress={onReload} data="reload" />
        <Separator />
        <div role="group" aria-label="Preview viewport" className="flex items-center gap-0.5">
          {VIEWPORT_CHOICES.map(({ choice, label }) => (
            <Tool key={choice} label={label.toLowerCase()} title={label} pressed={viewport === choice} onPress={() => onViewport(choice)} data={`viewport-${choice}`} />
          ))}
        </div>
        {children && (
          <>
            <Separator />
            {children}
          </>
        )}
      </div>
      {notice && (
        <p role="status" data-tl-address-notice="" className="border-t border-line bg-copper/10 px-3 py-1.5 text-[12.5px] leading-snug text-paper">
          {notice}
        </p>
      )}
    </div>
  );
}
