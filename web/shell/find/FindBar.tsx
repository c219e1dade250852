// The find bar: query, options, scope, counter, stepping and the replace row,
// driving whichever provider belongs to the active document (or all of them).
import {
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type ButtonHTMLAttributes,
  type KeyboardEvent as ReactKeyboardEvent,
} from 'react';
import type { FindDocument } from './crossDoc';
import { findHistory } from './history';
import { counterText } from './matching';
import { createFindSession, type FindSession } from './session';
import type { SearchProvider } from './types';

/** Window event that steps the open bar; detail `{dir: 1 | -1}`. */
export const FIND_STEP_EVENT = 'tessel:find-step';
/** Window event raised by framed panes to open find; no detail. */
export const OPEN_FIND_EVENT = 'tessel:open-find';
/** The id of the query field's suggestion list. */
export const FIND_HISTORY_LIST_ID = 'tl-find-history';

export interface FindBarProps {
  /** The provider registered for the active document. */
  provider: SearchProvider | null;
  /** The open documents in tab order; the "all tabs" toggle needs two. */
  documents?: readonly FindDocument[];
  /** The provider registered for a path, for the search across documents. */
  getProvider?: (path: string) => SearchProvider | null;
  /** Activates a document when a match in it is shown. */
  onActivate?: (path: string) => void | Promise<void>;
  /** The state shared with the workspace; a bar without one keeps its own and is open while mounted. */
  session?: FindSession;
  /** Called after the bar closed itself (Escape, "Close find"). */
  onClose?: () => void;
  className?: string;
}

const NO_DOCUMENTS: readonly FindDocument[] = [];
const noProvider = (): SearchProvider | null => null;
const noActivate = (): void => {};

function cx(...names: (string | false | null | undefined)[]): string {
  return names.filter(Boolean).join(' ');
}

const iconButton =
  'tl-focus inline-flex h-6 min-w-6 shrink-0 items-center justify-center rounded px-1.5 text-[12px] leading-none ' +
  'text-muted transition-colors hover:bg-panel-2 hover:text-paper disabled:cursor-default disabled:opacity-45 ' +
  'disabled:hover:bg-transparent disabled:hover:text-muted';
const pressedButton = 'bg-copper text-ink! hover:bg-copper-hi hover:text-ink!';
const field =
  'tl-focus h-6 min-w-0 flex-1 rounded border border-line bg-ink px-2 text-[12.5px] text-paper ' +
  'placeholder:text-muted focus:border-copper';
const textButton =
  'tl-focus inline-flex h-6 shrink-0 items-center justify-center rounded border border-line bg-panel px-2 ' +
  'text-[12px] text-paper transition-colors hover:bg-panel-2 disabled:cursor-default disabled:opacity-45 ' +
  'disabled:hover:bg-panel';

/** A small button named by its tooltip (unless it has a title of its own); a pressed one shows the accent. */
function IconButton({ label, pressed, ...rest }: ButtonHTMLAttributes<HTMLButtonElement> & { label: string; pressed?: boolean }) {
  return (
    <button
      type="button"
      className={cx(iconButton, pressed && pressedButton)}
      aria-label={label}
      title={label}
      aria-pressed={pressed}
      {...rest}
    />
  );
}

/** Enter (outside an input method's composition) runs `action`, told whether Shift was held. */
function onEnter(action: (shift: boolean) => void) {
  return (event: ReactKeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
    event.preventDefault();
    action(event.shiftKey);
  };
}

function focusQuery(input: HTMLInputElement | null, select: boolean): void {
  if (!input || !input.isConnected) return;
  input.focus({ preventScroll: true });
  if (select) input.select();
}

export function FindBar(props: FindBarProps) {
  const [ownSession] = useState(() => (props.session ? null : createFindSession()));
  const session = props.session ?? ownSession!;
  const snapshot = useSyncExternalStore(session.subscribe, session.getSnapshot, session.getSnapshot);
  const history = useSyncExternalStore(findHistory.subscribe, findHistory.get, findHistory.get);
  const documents = props.documents ?? NO_DOCUMENTS;
  const getProvider = props.getProvider ?? noProvider;
  const provider = session.currentProvider({
    activeProvider: props.provider,
    documents,
    getProvider,
    activate: props.onActivate ?? noActivate,
  });
  const queryRef = useRef<HTMLInputElement>(null);
  const onCloseRef = useRef(props.onClose);
  onCloseRef.current = props.onClose;

  // A bar of its own is open for as long as it is shown.
  useEffect(() => {
    if (!ownSession) return undefined;
    ownSession.open();
    return () => ownSession.close();
  }, [ownSession]);

  useEffect(() => {
    session.attach(provider);
  });

  // Focus on opening (again a frame later if the pane took it). A bar re-mounted
  // in another pane takes focus back only when it fell to the page.
  useEffect(() => {
    if (!snapshot.open) return;
    const input = queryRef.current;
    if (session.takeFocusRequest(snapshot.focusRequest)) {
      focusQuery(input, true);
      requestAnimationFrame(() => {
        if (document.activeElement !== input) focusQuery(input, true);
      });
      return;
    }
    const focused = document.activeElement;
    if (!focused || focused === document.body) focusQuery(input, false);
  }, [session, snapshot.focusRequest, snapshot.open]);

  useEffect(() => {
    const onStep = (event: Event) => {
      const dir = (event as CustomEvent<{ dir?: number } | undefined>).detail?.dir === -1 ? -1 : 1;
      void session.step(dir);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      session.close();
      onCloseRef.current?.();
    };
    window.addEventListener(FIND_STEP_EVENT, onStep);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener(FIND_STEP_EVENT, onStep);
      window.removeEventListener('keydown', onKey);
    };
  }, [session]);

  const close = () => {
    session.close();
    onCloseRef.current?.();
  };

  const { state, query, replacement, matchCase, wholeWord, scope } = snapshot;
  const hasMatches = state.count > 0;
  const canReplace = Boolean(provider?.canReplace);
  const replaceShown = canReplace && snapshot.replaceMode;
  const scopeOffered = documents.length >= 2;
  const allTabs = scope === 'all';

  const onQueryKey = onEnter((shift) => void session.submit(shift ? -1 : 1));
  const onReplacementKey = onEnter(() => void session.replace());

  return (
    <div
      role="search"
      data-tl-find-bar=""
      data-tl-find-scope={scope}
      className={cx(
        'flex w-[26rem] max-w-full flex-col gap-1 rounded-lg border border-line bg-panel p-1 text-paper shadow-md',
        props.className,
      )}
    >
      <div className="flex items-center gap-1">
        {canReplace && (
          <IconButton
            data-tl-find-replace-toggle=""
            label={replaceShown ? 'Hide replace field' : 'Show replace field'}
            aria-expanded={replaceShown}
            onClick={() => session.setReplaceMode(!replaceShown)}
          >
            {replaceShown ? '▼' : '▶'}
          </IconButton>
        )}
        <input
          ref={queryRef}
          type="text"
          className={field}
          data-tl-find-query=""
          placeholder="Find..."
          aria-label="Find text"
          list={FIND_HISTORY_LIST_ID}
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(event) => session.setQuery(event.target.value)}
          onKeyDown={onQueryKey}
        />
        <datalist id={FIND_HISTORY_LIST_ID}>
          {history.map((entry) => (
            <option key={entry} value={entry} />
          ))}
        </datalist>
        {provider?.supportsMatchCase && (
          <IconButton
            data-tl-find-match-case=""
            label="Match case"
            pressed={matchCase}
            onClick={() => session.toggleMatchCase()}
          >
            Aa
          </IconButton>
        )}
        {provider?.supportsWholeWord && (
          <IconButton
            data-tl-find-whole-word=""
            label="Whole word"
            pressed={wholeWord}
            onClick={() => session.toggleWholeWord()}
          >
            W
          </IconButton>
        )}
        {scopeOffered && (
          <IconButton
            data-tl-find-scope-toggle=""
            label={allTabs ? 'Searching all tabs' : 'Search this tab only'}
            title={
              allTabs
                ? 'Searching all tabs — click to limit to this tab'
                : 'Search this tab only — click to search all tabs'
            }
            pressed={allTabs}
            onClick={() => session.setScope(allTabs ? 'tab' : 'all')}
          >
            {allTabs ? 'all' : '1'}
          </IconButton>
        )}
        <span
          className="min-w-12 shrink-0 text-center text-[11.5px] tabular-nums text-muted"
          data-tl-find-counter=""
          aria-live="polite"
        >
          {counterText(state)}
        </span>
        <IconButton data-tl-find-prev="" label="Previous match" disabled={!hasMatches} onClick={() => void session.step(-1)}>
          ↑
        </IconButton>
        <IconButton data-tl-find-next="" label="Next match" disabled={!hasMatches} onClick={() => void session.step(1)}>
          ↓
        </IconButton>
        <IconButton data-tl-find-close="" label="Close find" onClick={close}>
          ✕
        </IconButton>
      </div>
      {replaceShown && (
        <div className="flex items-center gap-1" data-tl-find-replace-row="">
          <input
            type="text"
            className={field}
            data-tl-find-replacement=""
            placeholder="Replace with..."
            aria-label="Replace with"
            autoComplete="off"
            spellCheck={false}
            value={replacement}
            onChange={(event) => session.setReplacement(event.target.value)}
            onKeyDown={onReplacementKey}
          />
          <button
            type="button"
            className={textButton}
            data-tl-find-replace=""
            title="Replace current match"
            disabled={!hasMatches}
            onClick={() => void session.replace()}
          >
            Replace
          </button>
          <button
            type="button"
            className={textButton}
            data-tl-find-replace-all=""
            title="Replace all matches"
            disabled={!hasMatches}
            onClick={() => void session.replaceAll()}
          >
            Replace All
          </button>
        </div>
      )}
    </div>
  );
}
