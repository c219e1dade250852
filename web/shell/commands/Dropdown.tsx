// The dropdown menu the title bar's document menus and the panes' toolbars are
// built from, with the small toolbar widgets that sit beside it.
import { useCallback, useEffect, useId, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

/** Gap between the button and its menu. */
const MENU_GAP_PX = 2;
/** The menu keeps this much of the window free beside it. */
const WINDOW_MARGIN_PX = 16;
const MENU_MAX_HEIGHT_PX = 288;

const ITEM_SELECTOR = '[role^="menuitem"]:not([disabled])';

export interface DropdownProps {
  label: ReactNode;
  /** Tooltip and accessible name of the button. */
  title: string;
  minWidth?: number;
  /** An exact width for the menu, instead of growing with its items. */
  panelWidth?: number;
  disabled?: boolean;
  variant: 'control' | 'menu';
  /** With Alt (and neither Ctrl nor Command), this letter opens the menu. */
  accelerator?: string;
  /** Extra classes for the button, for the surface it sits on. */
  buttonClassName?: string;
  children(close: () => void): ReactNode;
}

/**
 * Handlers that act on the primary button's press without taking focus (the
 * caret stays in the document); keyboard activation (Enter or Space) and
 * programmatic clicks arrive as a click without a press.
 */
export function pressHandlers(run: () => void): { onMouseDown(event: MouseEvent): void; onClick(event: MouseEvent): void } {
  return {
    onMouseDown: (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      run();
    },
    onClick: (event) => {
      if (event.detail === 0) run();
    },
  };
}

interface Placement {
  top: number;
  left: number;
  minWidth: number;
  width?: number;
}

/** The text an item is found by when typing its first letter: the label, without a leading check mark. */
function itemText(item: Element): string {
  const label = item.querySelector('[data-tl-menu-label]') ?? item;
  return (label.textContent ?? '').replace(/^\s*✓\s*/, '').trim().toLowerCase();
}

export function Dropdown({
  label,
  title,
  minWidth = 96,
  panelWidth,
  disabled = false,
  variant,
  accelerator,
  buttonClassName = '',
  children,
}: DropdownProps) {
  const [placement, setPlacement] = useState<Placement | null>(null);
  const open = placement !== null;
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const returnFocus = useRef<HTMLElement | null>(null);
  const menuId = useId();

  const place = useCallback((): Placement | null => {
    const rect = button.current?.getBoundingClientRect();
    if (!rect) return null;
    const next: Placement = { top: rect.bottom + MENU_GAP_PX, left: rect.left, minWidth: Math.max(rect.width, minWidth) };
    if (panelWidth !== undefined) next.width = panelWidth;
    return next;
  }, [minWidth, panelWidth]);

  const close = useCallback(() => {
    setPlacement(null);
    const focus = document.activeElement;
    if (focus && menu.current?.contains(focus)) {
      const target = returnFocus.current?.isConnected ? returnFocus.current : button.current;
      target?.focus();
    }
  }, []);

  const show = useCallback(() => {
    if (disabled) return;
    returnFocus.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    setPlacement(place());
  }, [disabled, place]);

  const toggle = useCallback(() => (open ? close() : show()), [open, close, show]);

  // A disabled menu never stays open.
  useEffect(() => {
    if (disabled && open) setPlacement(null);
  }, [disabled, open]);

  // Alt plus the accelerator letter opens the menu from anywhere.
  useEffect(() => {
    if (!accelerator || disabled) return undefined;
    const letter = accelerator.toLowerCase();
    const onKey = (event: KeyboardEvent) => {
      if (!event.altKey || event.ctrlKey || event.metaKey) return;
      // Alt+letter types a character on macOS, so the physical key decides.
      const pressed = event.code?.startsWith('Key') ? event.code.slice(3).toLowerCase() : event.key.toLowerCase();
      if (pressed !== letter) return;
      event.preventDefault();
      show();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [accelerator, disabled, show]);

  // While open: the menu's keys, and closing on a press outside or a resize.
  useEffect(() => {
    if (!open) return undefined;
    const items = () => [...(menu.current?.querySelectorAll<HTMLElement>(ITEM_SELECTOR) ?? [])];
    const onKey = (event: KeyboardEvent) => {
      const list = items();
      const index = list.indexOf(document.activeElement as HTMLElement);
      const plain = !event.altKey && !event.ctrlKey && !event.metaKey;
      let handled = true;
      if (event.key === 'Escape') close();
      else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        if (list.length > 0) {
          const down = event.key === 'ArrowDown';
          const next = index < 0 ? (down ? 0 : list.length - 1) : (index + (down ? 1 : -1) + list.length) % list.length;
          list[next]!.focus();
        }
      } else if (event.key === 'Enter' && index >= 0) list[index]!.click();
      else if (plain && /^[\p{L}\p{N}]$/u.test(event.key)) {
        const wanted = event.key.toLowerCase();
        const found = list.find((item) => itemText(item).startsWith(wanted));
        if (found) found.click();
        else handled = false;
      } else handled = false;
      if (handled) {
        // Captured and stopped, so an editor under the menu does not also act on the key.
        event.preventDefault();
        event.stopPropagation();
      }
    };
    const onPress = (event: globalThis.MouseEvent) => {
      const target = event.target as Node | null;
      if (target && (button.current?.contains(target) || menu.current?.contains(target))) return;
      close();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('mousedown', onPress, true);
    window.addEventListener('resize', close);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('mousedown', onPress, true);
      window.removeEventListener('resize', close);
    };
  }, [open, close]);

  const buttonClass =
    variant === 'control'
      ? 'inline-flex items-center gap-1.5 rounded-md border border-line bg-panel px-2 py-1 text-[12.5px] text-paper hover:bg-panel-2'
      : 'inline-flex items-center rounded-md px-2 py-1 text-[12.5px] text-current hover:bg-panel-2';

  return (
    <>
      <button
        ref={button}
        type="button"
        title={title}
        aria-label={title}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        disabled={disabled}
        data-tl-dropdown=""
        {...pressHandlers(toggle)}
        className={`tl-focus tl-press select-none disabled:opacity-45 ${buttonClass} ${open ? 'bg-panel-2' : ''} ${buttonClassName}`}
      >
        <span>{label}</span>
        {variant === 'control' ? (
          <span aria-hidden="true" className="text-[10px] text-muted">
            ▾
          </span>
        ) : null}
      </button>
      {placement
        ? createPortal(
            <div
              ref={menu}
              id={menuId}
              role="menu"
              aria-label={title}
              data-tl-menu=""
              style={{
                top: placement.top,
                left: placement.left,
                minWidth: placement.width === undefined ? placement.minWidth : undefined,
                width: placement.width,
                maxWidth: `calc(100vw - ${WINDOW_MARGIN_PX}px)`,
                maxHeight: MENU_MAX_HEIGHT_PX,
              }}
              className="tl-pop-in tl-pop-menu-tl fixed z-[70] overflow-y-auto rounded-lg border border-line bg-panel p-1 text-paper shadow-xl"
            >
              {children(close)}
            </div>,
            document.body,
          )
        : null}
    </>
  );
}

export interface MenuItemProps {
  onRun(): void;
  /** Checked state: shows "✓" when true; absent for items that are not toggles. */
  active?: boolean;
  /** Right-aligned secondary text, usually the item's key combination. */
  hint?: string;
  disabled?: boolean;
  children: ReactNode;
}

export function MenuItem({ onRun, active, hint, disabled = false, children }: MenuItemProps) {
  const checkable = active !== undefined;
  return (
    <button
      type="button"
      role={checkable ? 'menuitemcheckbox' : 'menuitem'}
      aria-checked={checkable ? active : undefined}
      tabIndex={-1}
      disabled={disabled}
      data-tl-menu-item=""
      // Items run on the press, like native menus.
      {...pressHandlers(onRun)}
      className="tl-focus flex w-full items-center gap-4 rounded-md px-2.5 py-1.5 text-left text-[13px] text-paper outline-none hover:bg-panel-2 focus:bg-panel-2 disabled:opacity-45"
    >
      <span data-tl-menu-label="" className="flex min-w-0 flex-1 items-center truncate">
        {checkable ? (
          <span aria-hidden="true" className="w-4 shrink-0 text-copper">
            {active ? '✓' : ''}
          </span>
        ) : null}
        {children}
      </span>
      {hint ? <span className="shrink-0 text-[11.5px] text-muted">{hint}</span> : null}
    </button>
  );
}

export function MenuSeparator() {
  return <div role="separator" className="mx-1.5 my-1 h-px bg-line" />;
}

export interface ColorGridProps {
  colors: readonly string[];
  /** A name for each colour, shown as its tooltip; the colour itself by default. */
  names?: readonly string[];
  onPick(color: string): void;
  onClear?(): void;
  clearLabel?: string;
}

/** A grid of colour swatches for a toolbar menu, with an optional "automatic" choice. */
export function ColorGrid({ colors, names, onPick, onClear, clearLabel = 'Automatic' }: ColorGridProps) {
  return (
    <div className="p-1">
      {onClear ? (
        <MenuItem onRun={onClear}>
          <span>{clearLabel}</span>
        </MenuItem>
      ) : null}
      <div className="grid grid-cols-8 gap-1 p-1">
        {colors.map((color, index) => (
          <button
            key={color}
            type="button"
            role="menuitem"
            tabIndex={-1}
            title={names?.[index] ?? color}
            aria-label={names?.[index] ?? color}
            onMouseDown={(event) => {
              if (event.button !== 0) return;
              event.preventDefault();
              onPick(color);
            }}
            onClick={(event) => {
              if (event.detail === 0) onPick(color);
            }}
            style={{ background: color }}
            className="tl-focus h-5 w-5 rounded-sm border border-line hover:scale-110 focus:scale-110"
          />
        ))}
      </div>
    </div>
  );
}

export interface ToolbarButtonProps {
  title: string;
  onRun(): void;
  /** Pressed state for toggles (bold, a view); absent for plain actions. */
  pressed?: boolean;
  disabled?: boolean;
  children: ReactNode;
}

/** A toolbar button that acts on the press, so focus and selection stay in the document. */
export function ToolbarButton({ title, onRun, pressed, disabled = false, children }: ToolbarButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      disabled={disabled}
      {...pressHandlers(onRun)}
      className={`tl-focus tl-press inline-flex h-7 min-w-7 items-center justify-center rounded-md px-1.5 text-[12.5px] disabled:opacity-45 ${
        pressed ? 'bg-copper/15 text-paper' : 'text-muted hover:bg-panel-2 hover:text-paper'
      }`}
    >
      {children}
    </button>
  );
}

export function ToolbarGroup({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={label} className="flex items-center gap-0.5">
      {children}
    </div>
  );
}

export function ToolbarSeparator() {
  return <div role="separator" aria-orientation="vertical" className="mx-1 h-5 w-px bg-line" />;
}
