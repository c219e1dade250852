// Fetching a handed-off document text: used by the worker, and by the page when no worker starts.

/** The text at `url` decoded as UTF-8, or null when it cannot be had. */
export async function fetchText(url: string): Promise<string | null> {
  try {
    const response = await fetch(url);
    if (!response.ok) return null;
    // A byte-order mark is part of the text, exactly as an inline answer would carry it.
    return new TextDecoder('utf-8', { ignoreBOM: true }).decode(await response.arrayBuffer());
  } catch {
    return null;
  }
}
