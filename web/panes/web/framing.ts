// Why a web address shows nothing in its frame. The webview lets a frame of
// the app load any http or https page, local or not; a site may still refuse to
// be framed (X-Frame-Options, CSP frame-ancestors), and a server may not answer.
// Neither is visible inside a frame of another origin, so it is read from the
// outside: a refused page loads without the frame's request ever being timed
// as a resource, and a failed connection never loads at all and leaves the
// frame on its empty first document (which a slow server does too, for a while:
// that notice goes again when the page arrives).

export const REFUSED_TEXT = 'This site does not allow its pages to be shown inside other apps (X-Frame-Options or frame-ancestors). Open it in your browser instead.';
export const UNREACHABLE_TEXT = 'Nothing has answered at this address yet. Check that its server is running, or open it in your browser.';

/** How long after the frame loaded its request may still be reported. */
export const TIMING_GRACE_MS = 1000;
/** How long a frame may stay on its empty first document before its address counts as not answering. */
export const UNREACHABLE_AFTER_MS = 8000;

export interface FrameWatch {
  /** The frame's first load has happened. */
  loaded: boolean;
  /** The frame's request was reported as a resource of the app. */
  timed: boolean;
  /** The frame still shows its empty first document. */
  blank: boolean;
  /** Milliseconds since the frame was given its address. */
  elapsedMs: number;
  /** Milliseconds since its first load (0 before). */
  sinceLoadMs: number;
}

/** What the address bar says of the frame: nothing while all is well or not yet known. */
export function frameNotice({ loaded, timed, blank, elapsedMs, sinceLoadMs }: FrameWatch): string | null {
  if (timed) return null;
  if (loaded) return sinceLoadMs >= TIMING_GRACE_MS ? REFUSED_TEXT : null;
  return blank && elapsedMs >= UNREACHABLE_AFTER_MS ? UNREACHABLE_TEXT : null;
}

/** Whether a verdict is final: the page arrived, or the site refused it. A page that has not answered yet may still. */
export const settled = (watch: FrameWatch, notice: string | null): boolean => watch.timed || notice === REFUSED_TEXT;
