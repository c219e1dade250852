// The frame documents of the two views, built from a page's source: the
// interactive one runs the page's scripts behind a content-security policy with
// the bridge appended; the safe one is sanitised and runs nothing.
import DOMPurify from 'dompurify';
import { Budget, loadAssets, serialize, type SiteReader } from './assets';
import { bridgeScript } from './bridge';
import { cleanPath, isRelativeTarget } from './links';

export const INTERACTIVE_POLICY =
  "default-src 'none'; script-src 'unsafe-inline' blob: http: https:; style-src 'unsafe-inline' http: https:; img-src data: blob: http: https:; font-src data: http: https:; media-src data: blob: http: https:; connect-src http: https:; base-uri 'none'; form-action 'none'";

/** The Safe view's policy: nothing from outside the page, and no script but the app's own, which carries `nonce`. */
export function safePolicy(nonce: string): string {
  return `default-src 'none'; script-src 'nonce-${nonce}'; img-src data: blob:; media-src data: blob:; style-src 'unsafe-inline'; font-src data:; base-uri 'none'; form-action 'none'`;
}

const VIEWPORT = 'width=device-width, initial-scale=1';

/** How many animation frames the saved offset is put back for while the page grows. */
export const SCROLL_RESTORE_FRAMES = 120;

const CLASSIC_TYPES = new Set(['', 'text/javascript', 'application/javascript', 'application/ecmascript', 'text/ecmascript']);

/** What becomes of a script's source: read from the site, left to load from the network, or blocked. */
export function scriptSourceRule(src: string, type: string | null): 'inline' | 'network' | 'blocked' {
  const text = src.trim();
  if (/^(https?:)?\/\//i.test(text)) return 'network';
  if (isRelativeTarget(text) && CLASSIC_TYPES.has((type ?? '').trim().toLowerCase())) return 'inline';
  return 'blocked';
}

function parse(source: string): Document {
  return new DOMParser().parseFromString(source, 'text/html');
}

/** Script text that cannot end its own element. */
const scriptText = (text: string): string => text.replace(/<\/(script)/gi, '<\\/$1');

function emptyScript(doc: Document, reason: string, src: string): HTMLScriptElement {
  const script = doc.createElement('script');
  script.setAttribute('data-tl-blocked-script', reason);
  script.setAttribute('data-tl-source', src);
  return script;
}

async function inlineScripts(doc: Document, read: SiteReader, budget: Budget): Promise<void> {
  for (const script of [...doc.querySelectorAll('script[src]')]) {
    const src = script.getAttribute('src') ?? '';
    const rule = scriptSourceRule(src, script.getAttribute('type'));
    if (rule === 'network') continue;
    if (rule === 'blocked') {
      script.replaceWith(emptyScript(doc, 'blocked source', src));
      continue;
    }
    const text = budget.take() ? await read.script(cleanPath(src)) : null;
    if (text === null) {
      script.replaceWith(emptyScript(doc, 'unreadable source', src));
      continue;
    }
    const inline = doc.createElement('script');
    for (const attr of [...script.attributes]) if (attr.name !== 'src') inline.setAttribute(attr.name, attr.value);
    inline.setAttribute('data-tl-inlined-script', src);
    inline.textContent = scriptText(text);
    script.replaceWith(inline);
  }
}

function removeRefresh(doc: Document): void {
  for (const meta of [...doc.querySelectorAll('meta[http-equiv]')]) {
    if (meta.getAttribute('http-equiv')!.trim().toLowerCase() === 'refresh') meta.remove();
  }
}

function meta(doc: Document, attrs: Record<string, string>): HTMLMetaElement {
  const element = doc.createElement('meta');
  for (const [name, value] of Object.entries(attrs)) element.setAttribute(name, value);
  return element;
}

function themeElement(doc: Document, css: string): HTMLStyleElement {
  const style = doc.createElement('style');
  style.setAttribute('data-tl-theme-style', '');
  style.textContent = css;
  return style;
}

/** The script that shows the fragment's element once the page is laid out. */
export function fragmentScript(fragment: string): string {
  const name = JSON.stringify(fragment).replace(/</g, '\\u003c');
  return `requestAnimationFrame(function(){var n=${name};var t=document.getElementById(n)||document.getElementsByName(n)[0];if(t)t.scrollIntoView();});`;
}

/**
 * The script that puts the page back at a scroll offset, frame after frame while the page grows,
 * until it stays put; the reader scrolling or pressing a key takes over at once.
 */
export function scrollRestoreScript(offset: number): string {
  const y = Math.max(0, Math.round(offset));
  return `(function(){var y=${y},n=0,last=-1,done=false;var stop=function(){done=true;};
['wheel','keydown','mousedown','touchstart'].forEach(function(t){addEventListener(t,stop,{capture:true,once:true,passive:true});});
function go(){if(done)return;n+=1;var s=document.scrollingElement||document.documentElement;
var height=s.scrollHeight;var to=Math.min(y,Math.max(0,height-window.innerHeight));window.scrollTo(0,to);
if(n<${SCROLL_RESTORE_FRAMES}&&!(height===last&&Math.abs(window.scrollY-to)<1))requestAnimationFrame(go);last=height;}
requestAnimationFrame(go);})();`;
}

/** What every frame document gets besides the page: the policy, a viewport, the theme, the bridge and the place to show. */
interface Finish {
  policy: string;
  themeCss: string;
  sessionId: string;
  /** An element id to show once built. */
  fragment?: string | null;
  /** The offset to put the page back at, when there is no fragment. */
  scrollY: number;
  /** Carried by the scripts added here, when the policy admits scripts by nonce only. */
  nonce?: string;
}

function script(doc: Document, marker: string, text: string, nonce?: string): HTMLScriptElement {
  const element = doc.createElement('script');
  element.setAttribute(marker, '');
  if (nonce) element.setAttribute('nonce', nonce);
  element.textContent = text;
  return element;
}

function finish(doc: Document, { policy, themeCss, sessionId, fragment, scrollY, nonce }: Finish): string {
  const head = doc.head;
  if (!head.querySelector('meta[name="viewport" i]')) head.prepend(meta(doc, { name: 'viewport', content: VIEWPORT }));
  head.prepend(meta(doc, { 'http-equiv': 'Content-Security-Policy', content: policy }), themeElement(doc, themeCss));
  const body = doc.body;
  body.append(script(doc, 'data-tl-link-bridge', bridgeScript(sessionId), nonce));
  if (fragment) body.append(script(doc, 'data-tl-scroll', fragmentScript(fragment), nonce));
  else if (scrollY > 0) body.append(script(doc, 'data-tl-scroll-y', scrollRestoreScript(scrollY), nonce));
  return serialize(doc);
}

export interface PageBuild {
  source: string;
  sessionId: string;
  read: SiteReader;
  themeCss: string;
  fragment?: string | null;
  scrollY: number;
}

/** The interactive frame's document: assets inlined, scripts read from the site or blocked, the policy, theme and bridge added. */
export async function buildInteractive({ source, read, ...rest }: PageBuild): Promise<string> {
  const doc = parse(source);
  const budget = new Budget();
  await loadAssets(doc, read, budget);
  removeRefresh(doc);
  await inlineScripts(doc, read, budget);
  return finish(doc, { ...rest, policy: INTERACTIVE_POLICY });
}

/** The page without anything that runs or submits: scripts, frames, objects, forms and event attributes gone. */
export function sanitizePage(html: string): string {
  return DOMPurify.sanitize(html, {
    WHOLE_DOCUMENT: true,
    FORBID_TAGS: ['script', 'iframe', 'object', 'embed', 'form'],
    FORBID_ATTR: ['onerror', 'onload', 'onclick'],
    ADD_TAGS: ['meta'],
  });
}

/**
 * The Safe view's frame document: assets inlined, sanitised, behind a policy that admits no script
 * but the app's own (the bridge, by this build's nonce), with a viewport and the theme.
 */
export async function buildSafe({ source, read, ...rest }: PageBuild): Promise<string> {
  const doc = parse(source);
  await loadAssets(doc, read, new Budget());
  const clean = parse(sanitizePage(serialize(doc)));
  // A refresh would carry the frame away from the page.
  removeRefresh(clean);
  const nonce = crypto.randomUUID().replace(/-/g, '');
  return finish(clean, { ...rest, policy: safePolicy(nonce), nonce });
}
