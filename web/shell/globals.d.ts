// The native shell injects `tesselShell` into the top frame only; a backend test
// that starts the app bare sets `__TESSEL_BARE__`.
import type { DiagnosticEntry } from './diagnostics';

/** A shell call that failed: a command failure carries `{code, message}`, a shell error is plain text. */
export type ShellRejection = { code: string; message: string } | string;

export interface TesselShell {
  /** Runs a backend command; resolves with its JSON result, rejects with a `ShellRejection`. */
  invoke(command: string, args?: object): Promise<unknown>;
  /** Subscribes to a backend event; returns the unsubscribe function. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
  /** The shell's own window and process calls (not backend commands). */
  call(name: string, args?: object): Promise<unknown>;
  readonly platform: string;
}

declare global {
  /** The application version, fixed at build time. */
  const __APP_VERSION__: string;

  interface Window {
    tesselShell?: TesselShell;
    __TESSEL_BARE__?: boolean;
    /** Support helpers for the webview console: the diagnostic ring, as entries or text, and clearing it. */
    tlDiagnostics?: () => DiagnosticEntry[];
    tlDiagnosticsText?: () => string;
    tlClearDiagnostics?: () => void;
    /** The same helpers under the names older builds used. */
    tlTelemetry?: () => DiagnosticEntry[];
    tlTelemetryText?: () => string;
    tlClearTelemetry?: () => void;
  }
}
