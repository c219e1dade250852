// Keeps a crash from taking more of the window down than the part that
// crashed: a pane shows its own message, the whole app one labelled "Tessel".
// "Reload" mounts the part afresh.
import { Component, type ErrorInfo, type ReactNode } from 'react';

export const CRASH_TEXT =
  'This view hit a rendering error. Reload this view, or close and reopen the document if the file is malformed.';

interface Props {
  label: string;
  /** A change (a pane's document `path:format`) clears a crash. */
  resetKey?: string;
  /** Told of each crash, after it was written to the console. */
  onCrash?: (error: unknown) => void;
  children: ReactNode;
}

interface State {
  failed: boolean;
  resetKey: string | undefined;
  attempt: number;
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { failed: false, resetKey: this.props.resetKey, attempt: 0 };

  static getDerivedStateFromError(): Partial<State> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[tessel] ${this.props.label} crashed`, error, info.componentStack);
    this.props.onCrash?.(error);
  }

  private reload = () => this.setState((s) => ({ failed: false, attempt: s.attempt + 1 }));

  render(): ReactNode {
    if (!this.state.failed) return <Remount key={this.state.attempt}>{this.props.children}</Remount>;
    return (
      <div role="alert" data-tl-crash={this.props.label} className="flex h-full min-h-full items-center justify-center bg-ink p-8 text-paper">
        <div className="w-full max-w-md rounded-xl border border-line bg-panel p-6 shadow-sm">
          <h2 className="text-[15px] font-semibold text-paper">{this.props.label} crashed</h2>
          <p className="mt-2 text-[13px] leading-relaxed text-muted">{CRASH_TEXT}</p>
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

/** A child whose key changes with each "Reload", so the subtree is mounted afresh. */
function Remount({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
