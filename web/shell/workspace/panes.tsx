// The pane code for each format, loaded on demand, and the frames every pane
// sits in: its error boundary, the skeleton shown while its code loads, the
// encoding banner and the notice for a format this build cannot show.
import { Component, lazy, type ComponentType, type ErrorInfo, type LazyExoticComponent, type ReactNode } from 'react';
import type {
  DocxPaneProps,
  HtmlDocumentProps,
  ImageViewerProps,
  LivePreviewPaneProps,
  MarkdownSplitPaneProps,
  MdxSplitPaneProps,
  PdfViewerProps,
  TextEditorPaneProps,
} from './paneProps';
import type { DocumentFormat } from './types';

// Function components only: their props are checked the way they are called.
type Loader<P> = () => Promise<{ default: (props: P) => ReactNode }>;

interface PaneEntry<P> {
  load: Loader<P>;
  Component: LazyExoticComponent<ComponentType<P>>;
}

function pane<P>(load: Loader<P>): PaneEntry<P> {
  return { load, Component: lazy(load as () => Promise<{ default: ComponentType<P> }>) };
}

/**
 * The pane of each kind. A kind without an entry is not part of this build:
 * Markdown, MDX and HTML documents then open in the text editor, the other
 * kinds show a notice.
 */
export const PANES: {
  text: PaneEntry<TextEditorPaneProps>;
  markdown: PaneEntry<MarkdownSplitPaneProps> | null;
  mdx: PaneEntry<MdxSplitPaneProps> | null;
  html: PaneEntry<HtmlDocumentProps> | null;
  pdf: PaneEntry<PdfViewerProps> | null;
  docx: PaneEntry<DocxPaneProps> | null;
  image: PaneEntry<ImageViewerProps> | null;
  web: PaneEntry<LivePreviewPaneProps> | null;
} = {
  text: pane<TextEditorPaneProps>(() => import('../../panes/text-editor/TextEditor')),
  markdown: null,
  mdx: null,
  html: null,
  pdf: null,
  docx: null,
  image: null,
  web: null,
};

/** Starts loading the code a format needs, so that its first paint does not wait for it. */
export function preloadPane(format: DocumentFormat): void {
  const loads: ((() => Promise<unknown>) | undefined)[] = [];
  switch (format) {
    case 'html':
      loads.push(PANES.html?.load, PANES.text.load);
      break;
    case 'mdx':
      loads.push(PANES.mdx?.load, PANES.markdown?.load, PANES.text.load);
      break;
    case 'pdf':
    case 'docx':
    case 'image':
      loads.push(PANES[format]?.load);
      break;
    case 'txt':
    case 'web':
      loads.push(PANES.text.load);
      break;
    default:
      loads.push(PANES.markdown?.load, PANES.text.load);
  }
  for (const load of loads) {
    // A failed preload is retried by the lazy component, which shows its own error.
    load?.().catch(() => {});
  }
}

/** How long after start the editor's code loads when the page never goes idle before. */
export const WARM_TEXT_PANE_MS = 1500;

/**
 * Loads the text editor's code once the window has settled, so that the first document opened
 * does not wait the better part of a second for it. Answers a cancel.
 */
export function warmTextPane(): () => void {
  const load = () => preloadPane('txt');
  const idle = (window as { requestIdleCallback?: (run: () => void, opts: { timeout: number }) => number }).requestIdleCallback;
  if (idle) {
    const id = idle(load, { timeout: WARM_TEXT_PANE_MS });
    return () => window.cancelIdleCallback(id);
  }
  const timer = setTimeout(load, WARM_TEXT_PANE_MS);
  return () => clearTimeout(timer);
}

// ---------------------------------------------------------------------------
// Frames

export const PANE_CRASH_TEXT =
  'This view hit a rendering error. Reload this view, or close and reopen the document if the file is malformed.';
export const PANE_UNAVAILABLE_TEXT = "This format's viewer is not available in this build.";

interface BoundaryProps {
  label: string;
  /** A change (the document's `path:format`) clears a crash. */
  resetKey: string;
  children: ReactNode;
}

interface BoundaryState {
  failed: boolean;
  resetKey: string;
  attempt: number;
}

/** Keeps a crashing pane from taking the window down; "Reload" mounts it afresh. */
export class PaneBoundary extends Component<BoundaryProps, BoundaryState> {
  state: BoundaryState = { failed: false, resetKey: this.props.resetKey, attempt: 0 };

  static getDerivedStateFromError(): Partial<BoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[tessel] ${this.props.label} crashed`, error, info.componentStack);
  }

  private reload = () => this.setState((s) => ({ failed: false, attempt: s.attempt + 1 }));

  render(): ReactNode {
    if (!this.state.failed) return <PaneFrame key={this.state.attempt}>{this.props.children}</PaneFrame>;
    return (
      <div role="alert" data-tl-pane-error="" className="flex h-full items-center justify-center p-8">
        <div className="w-full max-w-md rounded-xl border border-line bg-panel p-6 shadow-sm">
          <h2 className="text-[15px] font-semibold text-paper">{this.props.label} crashed</h2>
          <p className="mt-2 text-[13px] leading-relaxed text-muted">{PANE_CRASH_TEXT}</p>
          <button
            type="button"
            onClick={this.reload}
            className="tl-focus tl-press mt-5 rounded-md bg-copper px-3.5 py-1.5 text-[13px] font-medium text-ink hover:bg-copper-hi"
          >
            Reload
          </button>
        </div>
      </div>
    );
  }
}

function PaneFrame({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

/** A pulsing outline of a document while its pane's code loads. */
export function PaneSkeleton() {
  return (
    <div data-tl-pane-loading="" aria-busy="true" aria-label="Loading document" className="mx-auto w-full max-w-3xl animate-pulse px-10 py-12">
      <div className="h-7 w-2/5 rounded-md bg-panel-2" />
      <div className="mt-8 space-y-3.5">
        <div className="h-3.5 w-full rounded bg-panel-2" />
        <div className="h-3.5 w-11/12 rounded bg-panel-2" />
        <div className="h-3.5 w-4/6 rounded bg-panel-2" />
      </div>
    </div>
  );
}

const FORMAT_NAMES: Partial<Record<DocumentFormat, string>> = {
  pdf: 'PDF',
  docx: 'Word document',
  image: 'Image',
  web: 'Web preview',
};

/** Shown instead of a pane that is not part of this build. */
export function PaneUnavailable({ format, name }: { format: DocumentFormat; name: string }) {
  return (
    <div data-tl-pane-unavailable={format} className="flex h-full min-h-64 items-center justify-center p-8">
      <div className="w-full max-w-sm text-center">
        <div aria-hidden="true" className="mx-auto flex h-14 w-12 items-end justify-center rounded-md border border-line bg-panel pb-2 shadow-sm">
          <span className="font-mono text-[10px] font-bold tracking-wider text-muted uppercase">{format === 'image' ? 'img' : format}</span>
        </div>
        <h2 className="mt-5 truncate text-[15px] font-semibold text-paper" title={name}>
          {name}
        </h2>
        <p className="mt-1.5 text-[13px] leading-relaxed text-muted">{PANE_UNAVAILABLE_TEXT}</p>
        {FORMAT_NAMES[format] && <p className="mt-1 text-[12px] text-muted-2">{FORMAT_NAMES[format]}</p>}
      </div>
    </div>
  );
}

export function lossyText(encoding: string): string {
  return `This file couldn’t be decoded cleanly even after detecting its encoding (${encoding}); some bytes were shown as replacement characters. Keep a backup if the exact bytes matter.`;
}

/** The note above a text pane whose file was not clean UTF-8. */
export function EncodingBanner({ lossy, encoding }: { lossy?: boolean; encoding?: string }) {
  const name = encoding ?? 'UTF-8';
  if (!lossy && name === 'UTF-8') return null;
  return (
    <div
      role="note"
      data-tl-encoding-banner={lossy ? 'lossy' : 'encoding'}
      className={`sticky top-0 z-10 border-b px-4 py-2 text-[12.5px] leading-snug ${
        lossy ? 'border-danger/40 bg-danger/10 text-paper' : 'border-line bg-panel-2 text-muted'
      }`}
    >
      {lossy ? (
        lossyText(name)
      ) : (
        <>
          Detected <strong className="font-semibold text-copper">{name}</strong> encoding. Tessel preserves it when you save (it
          switches to UTF-8 only if you add characters that encoding can’t represent).
        </>
      )}
    </div>
  );
}
