import { Component, type ErrorInfo, type ReactNode } from 'react';
import { errorMessage } from './bridge';
import { showWindowOnce } from './window';

type Props = { label: string; children: ReactNode };
type State = { failed: boolean; error: unknown };

/** Replaces a crashed subtree with a calm message instead of a blank window. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { failed: false, error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failed: true, error };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`[tessel] ${this.props.label} crashed`, error, info.componentStack);
    // A crash before the first frame would otherwise leave the window hidden for good.
    void showWindowOnce();
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert" className="flex min-h-full items-center justify-center bg-ink p-8 text-paper">
        <div className="w-full max-w-md">
          <h1 className="text-[15px] font-semibold">{this.props.label} ran into a problem</h1>
          <p className="mt-2 text-[13px] break-words text-muted">{errorMessage(this.state.error)}</p>
          <button
            type="button"
            onClick={() => window.location.reload()}
            className="mt-5 rounded-md border border-line bg-panel px-3 py-1.5 text-[13px] text-paper hover:border-copper"
          >
            Reload
          </button>
        </div>
      </div>
    );
  }
}
