// A page's relative images, media, style sheets and the files its styles name,
// read through the backend and put into the page itself: the frame that shows
// the page has no way to load a local file.
import type { AssetData } from '../../shell/services';
import { cleanPath, decodedPath, dirOf, fileNameOf, isRelativeTarget, joinPath } from './links';

export type { AssetData };

/** At most this many relative files are requested for one build of a page. */
export const MAX_RELATIVE_RESOURCES = 250;

/** Reads the files of the site, relative to the page; null when one cannot be read. */
export interface SiteReader {
  asset(rel: string): Promise<AssetData | null>;
  script(rel: string): Promise<string | null>;
}

/** The requests one build may still make; shared by every step of the build. */
export class Budget {
  constructor(private left: number = MAX_RELATIVE_RESOURCES) {}
  take(): boolean {
    if (this.left <= 0) return false;
    this.left -= 1;
    return true;
  }
}

/**
 * Reads `path` through `read`, counted against the budget: undefined when the budget is spent,
 * null when the file cannot be read. A percent-escaped path that is not found as written is tried
 * once more as the file name it stands for ("a%20b.png").
 */
export async function readCounted<T>(path: string, budget: Budget, read: (rel: string) => Promise<T | null>): Promise<T | null | undefined> {
  if (!budget.take()) return undefined;
  const found = await read(path);
  if (found !== null) return found;
  const decoded = decodedPath(path);
  if (decoded === null || !budget.take()) return null;
  return read(decoded);
}

export const dataUrl = ({ mime, base64 }: AssetData): string => `data:${mime};base64,${base64}`;

function escapeXml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** The picture shown for an image that could not be read: "Image not found" over its alt text, else its file name. */
export function missingImagePicture(alt: string, src: string): string {
  const label = (alt.trim() || fileNameOf(src) || 'missing image').slice(0, 48);
  const svg =
    '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="96" viewBox="0 0 320 96">' +
    '<rect width="320" height="96" rx="6" fill="#d9d6cf" stroke="#a8a49b"/>' +
    '<text x="160" y="42" text-anchor="middle" font-family="sans-serif" font-size="15" font-weight="600" fill="#55524b">Image not found</text>' +
    `<text x="160" y="66" text-anchor="middle" font-family="sans-serif" font-size="12" fill="#6f6b63">${escapeXml(label)}</text>` +
    '</svg>';
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

const CSS_URL = /url\(\s*(['"]?)([^'")]*?)\1\s*\)/gi;

/** The style text with each readable relative `url(…)` replaced by the file's data URL; the targets join `baseDir`. */
export async function inlineCssUrls(css: string, baseDir: string, read: SiteReader, budget: Budget): Promise<string> {
  const targets = new Set<string>();
  for (const match of css.matchAll(CSS_URL)) {
    const target = match[2]!.trim();
    if (isRelativeTarget(target)) targets.add(target);
  }
  const found = new Map<string, string>();
  for (const target of targets) {
    const data = await readCounted(joinPath(baseDir, target), budget, (rel) => read.asset(rel));
    if (data) found.set(target, dataUrl(data));
  }
  if (found.size === 0) return css;
  return css.replace(CSS_URL, (whole, _quote: string, raw: string) => {
    const url = found.get(raw.trim());
    return url ? `url("${url}")` : whole;
  });
}

function decodeUtf8(base64: string): string {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new TextDecoder().decode(bytes);
}

const relativeAttr = (element: Element, name: string): string | null => {
  const value = element.getAttribute(name);
  return value !== null && isRelativeTarget(value) ? value : null;
};

/**
 * Puts the page's relative files into the parsed page: images and media as data URLs (a missing
 * image as the placeholder picture), style sheets as inline styles with their own references
 * inlined, and the references of the page's other styles.
 */
export async function loadAssets(doc: Document, read: SiteReader, budget: Budget): Promise<void> {
  for (const img of [...doc.querySelectorAll('img[src]')]) {
    const src = relativeAttr(img, 'src');
    if (src === null) continue;
    const data = await readCounted(cleanPath(src), budget, (rel) => read.asset(rel));
    if (data === undefined) break;
    // A candidate set naming site files would be chosen over the inlined source, and fail to load.
    if (hasRelativeCandidate(img.getAttribute('srcset'))) img.removeAttribute('srcset');
    if (data) {
      img.setAttribute('src', dataUrl(data));
      img.setAttribute('data-tl-src', src);
    } else {
      img.setAttribute('src', missingImagePicture(img.getAttribute('alt') ?? '', src));
      img.setAttribute('data-tl-missing-src', src);
    }
  }

  for (const media of [...doc.querySelectorAll('audio[src], video[src], source[src]')]) {
    const src = relativeAttr(media, 'src');
    if (src === null) continue;
    const data = await readCounted(cleanPath(src), budget, (rel) => read.asset(rel));
    if (data) media.setAttribute('src', dataUrl(data));
  }

  for (const link of [...doc.querySelectorAll('link[href]')]) {
    const rel = (link.getAttribute('rel') ?? '').toLowerCase().split(/\s+/);
    const href = relativeAttr(link, 'href');
    if (!rel.includes('stylesheet') || href === null) continue;
    const data = await readCounted(cleanPath(href), budget, (path) => read.asset(path));
    if (!data) {
      link.remove();
      continue;
    }
    const style = doc.createElement('style');
    style.setAttribute('data-tl-inlined', href);
    const media = link.getAttribute('media');
    if (media) style.setAttribute('media', media);
    style.textContent = await inlineCssUrls(decodeUtf8(data.base64), dirOf(href), read, budget);
    link.replaceWith(style);
  }

  for (const style of [...doc.querySelectorAll('style:not([data-tl-inlined])')]) {
    const css = style.textContent ?? '';
    if (css.trim() === '') continue;
    style.textContent = await inlineCssUrls(css, '', read, budget);
  }
}

function hasRelativeCandidate(srcset: string | null): boolean {
  return (srcset ?? '').split(',').some((candidate) => isRelativeTarget(candidate.trim().split(/\s+/)[0] ?? ''));
}

/** The page as the frame's document text. */
export function serialize(doc: Document): string {
  return `<!doctype html>${doc.documentElement.outerHTML}`;
}
