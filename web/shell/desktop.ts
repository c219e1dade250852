// The desktop shell's command, event and window API. Loaded on first use by the
// bridge, only inside the desktop app, so a plain browser never evaluates it.
import type { TesselShell } from './globals';

/** The shell's own calls; anything else is a backend command and goes through `invoke`. */
export type ShellCallName =
  | 'show_window'
  | 'set_background_color'
  | 'minimize'
  | 'toggle_maximize'
  | 'is_maximized'
  | 'close'
  | 'start_drag'
  | 'message_box'
  | 'exit'
  | 'relaunch'
  | 'guard_close'
  | 'close_answered'
  | 'destroy_window'
  | 'update_check'
  | 'update_install';

function shell(): TesselShell {
  const api = window.tesselShell;
  if (!api) throw new Error('The desktop shell is not available.');
  return api;
}

// Arguments are passed through untouched (and left out when not given) so the
// shell sees exactly what the caller sent; rejections reach the caller as the
// shell produced them, `{code, message}` or plain text.
export function invoke<T = unknown>(command: string, args?: object): Promise<T> {
  const api = shell();
  return (args === undefined ? api.invoke(command) : api.invoke(command, args)) as Promise<T>;
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  return shell().listen(event, handler as (payload: unknown) => void);
}

export function call<T = unknown>(name: ShellCallName, args?: object): Promise<T> {
  const api = shell();
  return (args === undefined ? api.call(name) : api.call(name, args)) as Promise<T>;
}
