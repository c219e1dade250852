// The source drawer beside the rendered document: the source editor in Markdown mode, with an
// outline of the headings, focus and typewriter modes and a full-screen toggle in its toolbar.
// The MDX pane uses the drawer, its state hook and the divider too.
import type { EditorView } from '@codemirror/view';
import { lazy, Suspense, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { Dropdown, MenuItem, type RegisterSearchProvider, type SourceViewState } from '../../shell/services';
import { DEFAULT_SOURCE_WIDTH } from './divider';
import { headingOutline, type OutlineEntry } from './hybrid/headings';
import { jumpAfterLayout } from './sourceJump';

const SourceEditor = lazy(() => import('../text-editor/TextEditor'));

export const EXPAND_TITLE = 'Expand markdown source';
export const RESTORE_TITLE = 'Restore markdown split';

/** Texts up to this long have their outline read at once; longer ones once typing pauses. */
const OUTLINE_AT_ONCE_CHARS = 64 * 1024;
const OUTLINE_DELAY_MS = 400;

/** The outline of `text` while the drawer is shown, read again a moment after the text changes. */
function useOutline(text: string, shown: boolean): OutlineEntry[] {
  const [outline, setOutline] = useState<OutlineEntry[]>(() => (shown && text.length <= OUTLINE_AT_ONCE_CHARS ? headingOutline(text) : []));
  const read = useRef<string | null>(shown && text.length <= OUTLINE_AT_ONCE_CHARS ? text : null);
  useEffect(() => {
    // Reading a long text's outline means parsing all of it: never while the drawer is closed.
    if (!shown || read.current === text) return;
    const timer = setTimeout(
      () => {
        read.current = text;
        setOutline(headingOutline(text));
      },
      text.length <= OUTLINE_AT_ONCE_CHARS ? 0 : OUTLINE_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [text, shown]);
  return outline;
}

export interface MarkdownSourceActionsProps {
  headings: readonly OutlineEntry[];
  focusMode: boolean;
  typewriterMode: boolean;
  sourceFullscreen: boolean;
  onJumpLine(line: number): void;
  onToggleFocus(): void;
  onToggleTypewriter(): void;
  onToggleFullscreen(): void;
  restoreTitle: string;
  expandTitle: string;
}

function ActionButton({ title, pressed, width, onPress, children }: { title: string; pressed?: boolean; width?: number; onPress(): void; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={pressed}
      style={width ? { width } : undefined}
      className={`tl-focus h-6 min-w-7 rounded px-1.5 font-mono text-[11px] ${pressed ? 'bg-copper/15 text-paper' : 'text-muted hover:bg-ink hover:text-paper'}`}
      // The editor keeps its focus and selection.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
    >
      {children}
    </button>
  );
}

function ExpandIcon({ restore }: { restore: boolean }) {
  return (
    <svg aria-hidden="true" width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" strokeLinejoin="round">
      {restore ? <path d="M5 1v4H1M7 11V7h4M5 5 1 1M7 7l4 4" /> : <path d="M1 5V1h4M11 7v4H7M1 1l4 4M11 11 7 7" />}
    </svg>
  );
}

/** The drawer's buttons at the right end of the source toolbar. */
export function MarkdownSourceActions(props: MarkdownSourceActionsProps) {
  const { headings, focusMode, typewriterMode, sourceFullscreen } = props;
  return (
    <>
      {headings.length > 0 && (
        <Dropdown
          label="outline"
          title="Jump to heading"
          variant="menu"
          minWidth={72}
          panelWidth={220}
          buttonClassName="h-6 font-mono !text-[11px] text-muted hover:text-paper"
        >
          {(close) =>
            headings.map((heading, index) => (
              <MenuItem
                key={`${heading.line}:${index}`}
                onRun={() => {
                  close();
                  props.onJumpLine(heading.line);
                }}
              >
                <span style={{ paddingLeft: (heading.depth - 1) * 10 }} className="truncate">
                  {heading.text || `Line ${heading.line}`}
                </span>
              </MenuItem>
            ))
          }
        </Dropdown>
      )}
      <span aria-hidden="true" className="mx-1 h-4 w-px bg-line" />
      <ActionButton title="Focus current source line" pressed={focusMode} width={50} onPress={props.onToggleFocus}>
        focus
      </ActionButton>
      <ActionButton title="Typewriter source mode" pressed={typewriterMode} width={42} onPress={props.onToggleTypewriter}>
        type
      </ActionButton>
      <ActionButton title={sourceFullscreen ? props.restoreTitle : props.expandTitle} pressed={sourceFullscreen} onPress={props.onToggleFullscreen}>
        <ExpandIcon restore={sourceFullscreen} />
      </ActionButton>
    </>
  );
}

export interface MarkdownSourceDrawerProps {
  text: string;
  onChange(text: string): void;
  onSave(): void;
  registerSourceProvider: RegisterSearchProvider;
  findBar: ReactNode;
  headings: readonly OutlineEntry[];
  sourceFocusMode: boolean;
  sourceTypewriterMode: boolean;
  sourceFullscreen: boolean;
  sourceWidth: number;
  initialViewState: SourceViewState | null;
  onJumpLine(line: number): void;
  onToggleFocus(): void;
  onToggleTypewriter(): void;
  onToggleFullscreen(): void;
  onViewStateChange(state: SourceViewState): void;
  onEditorReady(editor: EditorView | null): void;
  restoreTitle: string;
  expandTitle: string;
}

/** The right-hand section; an empty panel shows while the source editor loads. */
export function MarkdownSourceDrawer(props: MarkdownSourceDrawerProps) {
  const { sourceFullscreen, sourceWidth } = props;
  return (
    <section
      aria-label="Markdown source"
      data-tl-source-drawer=""
      style={sourceFullscreen ? undefined : { width: `${sourceWidth}%` }}
      className={`flex h-full min-h-0 min-w-0 flex-col bg-panel ${sourceFullscreen ? 'flex-1' : 'shrink-0 border-l border-line'}`}
    >
      <Suspense fallback={<div className="h-full bg-panel" />}>
        <SourceEditor
          language="markdown"
          markdownToolbar
          text={props.text}
          onChange={props.onChange}
          onSave={props.onSave}
          registerSearchProvider={props.registerSourceProvider}
          findBar={props.findBar}
          initialViewState={props.initialViewState}
          onViewStateChange={props.onViewStateChange}
          onEditorReady={props.onEditorReady}
          sourceFocusMode={props.sourceFocusMode}
          sourceTypewriterMode={props.sourceTypewriterMode}
          sourceToolbarActions={
            <MarkdownSourceActions
              headings={props.headings}
              focusMode={props.sourceFocusMode}
              typewriterMode={props.sourceTypewriterMode}
              sourceFullscreen={sourceFullscreen}
              onJumpLine={props.onJumpLine}
              onToggleFocus={props.onToggleFocus}
              onToggleTypewriter={props.onToggleTypewriter}
              onToggleFullscreen={props.onToggleFullscreen}
              restoreTitle={props.restoreTitle}
              expandTitle={props.expandTitle}
            />
          }
        />
      </Suspense>
    </section>
  );
}

/** The drawer's state for a pane: width, modes, where the source was left, and the editor. `shown` while the drawer is open. */
export function useMarkdownSourceDrawer(text: string, onReady: (editor: EditorView, jump: (line: number) => void) => void, shown = true) {
  const [sourceWidth, setSourceWidth] = useState(DEFAULT_SOURCE_WIDTH);
  const [sourceFullscreen, setSourceFullscreen] = useState(false);
  const [sourceFocusMode, setSourceFocusMode] = useState(false);
  const [sourceTypewriterMode, setSourceTypewriterMode] = useState(false);
  const viewState = useRef<SourceViewState | null>(null);
  const editor = useRef<EditorView | null>(null);
  const stopJump = useRef<(() => void) | null>(null);
  const latestReady = useRef(onReady);
  latestReady.current = onReady;
  const headings = useOutline(text, shown);

  const jumpSourceToLine = useCallback((line: number) => {
    stopJump.current?.();
    stopJump.current = jumpAfterLayout(() => editor.current, line);
  }, []);
  useEffect(() => () => stopJump.current?.(), []);

  const onEditorReady = useCallback(
    (next: EditorView | null) => {
      editor.current = next;
      if (next) latestReady.current(next, jumpSourceToLine);
    },
    [jumpSourceToLine],
  );
  const onViewStateChange = useCallback((state: SourceViewState) => {
    viewState.current = state;
  }, []);
  const onToggleFocus = useCallback(() => setSourceFocusMode((on) => !on), []);
  const onToggleTypewriter = useCallback(() => setSourceTypewriterMode((on) => !on), []);
  const onToggleFullscreen = useCallback(() => setSourceFullscreen((on) => !on), []);

  return {
    sourceWidth,
    setSourceWidth,
    sourceFullscreen,
    sourceFocusMode,
    sourceTypewriterMode,
    editor,
    jumpSourceToLine,
    drawerProps: {
      headings,
      sourceFocusMode,
      sourceTypewriterMode,
      sourceFullscreen,
      sourceWidth,
      initialViewState: viewState.current,
      onJumpLine: jumpSourceToLine,
      onToggleFocus,
      onToggleTypewriter,
      onToggleFullscreen,
      onViewStateChange,
      onEditorReady,
      restoreTitle: RESTORE_TITLE,
      expandTitle: EXPAND_TITLE,
    },
  };
}
