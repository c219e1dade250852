// What is under the pointer in the Safe view's document, described as the
// interactive page's bridge describes it: the text there, its element, and the
// link and image around it.
import type { TargetDescription } from './bridge';

const LIMIT = 180;
const SKIPPED = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE)$/;

export const collapse = (text: string): string => text.replace(/\s+/g, ' ').trim().slice(0, LIMIT);

function firstText(doc: Document, element: Element | null): Text | null {
  if (!element) return null;
  const walker = doc.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const parent = node.parentElement;
    if (parent && SKIPPED.test(parent.tagName)) continue;
    if (/\S/.test(node.data)) return node;
  }
  return null;
}

function caretText(doc: Document, x: number, y: number): Node | null {
  try {
    const range = (doc as Document & { caretRangeFromPoint?(x: number, y: number): Range | null }).caretRangeFromPoint?.(x, y);
    return range?.startContainer ?? null;
  } catch {
    return null;
  }
}

/** The target at (x, y) of the document's window; null when there is no text to describe. */
export function describeAt(doc: Document, x: number, y: number, fallback: EventTarget | null): TargetDescription | null {
  const selected = collapse(doc.getSelection()?.toString() ?? '');
  const element = doc.elementFromPoint(x, y) ?? (fallback instanceof (doc.defaultView?.Element ?? Element) ? (fallback as Element) : null);
  let node = caretText(doc, x, y);
  if (!(node && node.nodeType === Node.TEXT_NODE && element?.contains(node) && /\S/.test((node as Text).data))) {
    node = firstText(doc, element) ?? firstText(doc, doc.body);
  }
  if (!node) return null;
  const parent = node.parentElement ?? element;
  const target: TargetDescription = { text: collapse((node as Text).data), classNames: [] };
  if (selected) target.selectedText = selected;
  if (parent) {
    target.tagName = parent.tagName.toLowerCase();
    if (parent.id) target.id = parent.id;
    target.classNames = [...parent.classList].slice(0, 8);
  }
  const near = element ?? parent;
  const link = near?.closest('a[href]');
  if (link) target.href = link.getAttribute('href')!;
  const image = near?.closest('img[src]');
  if (image) target.src = image.getAttribute('data-tl-src') ?? image.getAttribute('data-tl-missing-src') ?? image.getAttribute('src')!;
  return target;
}
