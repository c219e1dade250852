import { describe, expect, it, vi } from 'vitest';
import { Budget, inlineCssUrls, loadAssets, MAX_RELATIVE_RESOURCES, type SiteReader } from './assets';
import { buildInteractive, buildSafe, INTERACTIVE_POLICY, safePolicy, sanitizePage, scriptSourceRule } from './build';

const b64 = (text: string) => btoa(text);

/** A path with its "." and ".." steps resolved, as the backend resolves it. */
function resolved(rel: string): string {
  const parts: string[] = [];
  for (const part of rel.split('/')) {
    if (part === '..') parts.pop();
    else if (part !== '.') parts.push(part);
  }
  return parts.join('/');
}

/** A site of files by path relative to the page; every request is recorded. */
function site(files: Record<string, string>, scripts: Record<string, string> = {}) {
  const asked: string[] = [];
  const mime = (path: string) => (path.endsWith('.css') ? 'text/css' : path.endsWith('.svg') ? 'image/svg+xml' : 'image/png');
  const reader: SiteReader = {
    asset: vi.fn(async (rel: string) => {
      asked.push(rel);
      const path = resolved(rel);
      return path in files ? { mime: mime(path), base64: b64(files[path]!) } : null;
    }),
    script: vi.fn(async (rel: string) => {
      asked.push(rel);
      return scripts[rel] ?? null;
    }),
  };
  return { reader, asked };
}

const parse = (html: string) => new DOMParser().parseFromString(html, 'text/html');

describe('relative assets', () => {
  it('inlines images, media, style sheets and the files their styles name', async () => {
    const { reader, asked } = site({
      'img/logo.png': 'PNG',
      'my photo.png': 'JPG',
      'clip.mp4': 'MP4',
      'css/site.css': 'body{background:url("../img/bg.png")} h1{background:url(missing.png)}',
      'img/bg.png': 'BG',
      'font.woff2': 'WOFF',
    });
    const doc = parse(`<html><head>
      <link rel="stylesheet" href="css/site.css?v=3" media="screen">
      <link rel="stylesheet" href="css/gone.css">
      <link rel="icon" href="img/logo.png">
      <style>@font-face{src:url( 'font.woff2' )} .x{background:url(https://example.com/a.png)}</style>
    </head><body>
      <img src="img/logo.png" srcset="img/logo@2x.png 2x">
      <img src="my%20photo.png">
      <img src="nope/lost.png" alt="The team">
      <img src="https://example.com/remote.png">
      <video src="clip.mp4"></video><audio src="gone.mp3"></audio>
    </body></html>`);
    await loadAssets(doc, reader, new Budget());

    const images = [...doc.querySelectorAll('img')];
    expect(images[0]!.getAttribute('src')).toBe(`data:image/png;base64,${b64('PNG')}`);
    expect(images[0]!.hasAttribute('srcset')).toBe(false);
    expect(images[1]!.getAttribute('src')).toBe(`data:image/png;base64,${b64('JPG')}`);
    expect(images[2]!.getAttribute('data-tl-missing-src')).toBe('nope/lost.png');
    const picture = decodeURIComponent(images[2]!.getAttribute('src')!);
    expect(picture).toMatch(/^data:image\/svg\+xml/);
    expect(picture).toContain('Image not found');
    expect(picture).toContain('The team');
    expect(images[3]!.getAttribute('src')).toBe('https://example.com/remote.png');
    expect(doc.querySelector('video')!.getAttribute('src')).toBe(`data:image/png;base64,${b64('MP4')}`);
    expect(doc.querySelector('audio')!.getAttribute('src')).toBe('gone.mp3');

    const inlined = doc.querySelector('style[data-tl-inlined]')!;
    expect(inlined.getAttribute('data-tl-inlined')).toBe('css/site.css?v=3');
    expect(inlined.getAttribute('media')).toBe('screen');
    expect(inlined.textContent).toContain(`url("data:image/png;base64,${b64('BG')}")`);
    expect(inlined.textContent).toContain('url(missing.png)');
    expect(doc.querySelector('link[href="css/gone.css"]')).toBeNull();
    expect(doc.querySelector('link[rel="icon"]')).not.toBeNull();
    const own = doc.querySelector('style:not([data-tl-inlined])')!.textContent!;
    expect(own).toContain(`url("data:image/png;base64,${b64('WOFF')}")`);
    expect(own).toContain('url(https://example.com/a.png)');
    expect(asked).toContain('css/../img/bg.png');
    expect(asked).not.toContain('https://example.com/remote.png');
  });

  it('asks for at most 250 files per build and leaves the rest as written', async () => {
    const { reader, asked } = site({});
    const doc = parse(Array.from({ length: 300 }, (_, i) => `<img src="i${i}.png">`).join(''));
    await loadAssets(doc, reader, new Budget());
    expect(asked).toHaveLength(MAX_RELATIVE_RESOURCES);
    expect(doc.querySelectorAll('img[data-tl-missing-src]')).toHaveLength(MAX_RELATIVE_RESOURCES);
    expect(doc.querySelectorAll('img')[299]!.getAttribute('src')).toBe('i299.png');
  });

  it('asks once for each distinct style reference', async () => {
    const { reader, asked } = site({ 'a.png': 'A' });
    const css = await inlineCssUrls('.a{background:url(a.png)} .b{background:url("a.png")} .c{background:url(data:x)}', '', reader, new Budget());
    expect(asked).toEqual(['a.png']);
    expect(css.match(/data:image\/png/g)).toHaveLength(2);
  });
});

describe('the interactive page', () => {
  it.each([
    ['app.js', null, 'inline'],
    ['lib/app.js?v=1', 'text/javascript', 'inline'],
    ['app.js', 'module', 'blocked'],
    ['/abs.js', null, 'blocked'],
    ['file:///etc/x.js', null, 'blocked'],
    ['HTTPS://cdn.example.com/x.js', null, 'network'],
    ['//cdn.example.com/x.js', 'module', 'network'],
  ])('a script from %j typed %j is %s', (src, type, rule) => {
    expect(scriptSourceRule(src, type)).toBe(rule);
  });

  it('inlines site scripts, blocks the others, drops refreshes and adds the policy, theme and bridge', async () => {
    const { reader } = site({}, { 'app.js': 'window.ran = "</script><b>";' });
    const html = await buildInteractive({
      source: `<!doctype html><html><head><meta http-equiv="Refresh" content="0; url=https://example.com"><title>T</title></head><body>
        <script src="app.js" defer data-x="1"></script>
        <script type="module" src="app.js"></script>
        <script src="/abs.js"></script>
        <script src="gone.js"></script>
        <script src="https://cdn.example.com/lib.js"></script>
      </body></html>`,
      sessionId: 'session-1',
      read: reader,
      themeCss: '.theme{}',
      scrollY: 300,
    });
    const doc = parse(html);
    expect(html.startsWith('<!doctype html>')).toBe(true);
    const head = [...doc.head.children];
    expect(head[0]!.getAttribute('http-equiv')).toBe('Content-Security-Policy');
    expect(head[0]!.getAttribute('content')).toBe(INTERACTIVE_POLICY);
    expect(head[1]!.matches('style[data-tl-theme-style]')).toBe(true);
    expect(head[2]!.getAttribute('name')).toBe('viewport');
    expect(doc.querySelector('meta[http-equiv="Refresh"]')).toBeNull();

    const inline = doc.querySelector('script[data-tl-inlined-script]')!;
    expect(inline.getAttribute('data-tl-inlined-script')).toBe('app.js');
    expect(inline.hasAttribute('src')).toBe(false);
    expect([inline.getAttribute('defer'), inline.getAttribute('data-x')]).toEqual(['', '1']);
    expect(inline.textContent).toBe('window.ran = "<\\/script><b>";');
    expect([...doc.querySelectorAll('script[data-tl-blocked-script]')].map((s) => s.getAttribute('data-tl-blocked-script'))).toEqual([
      'blocked source',
      'blocked source',
      'unreadable source',
    ]);
    expect(doc.querySelector('script[src="https://cdn.example.com/lib.js"]')).not.toBeNull();
    const tail = [...doc.body.children].slice(-2);
    expect(tail[0]!.matches('script[data-tl-link-bridge]')).toBe(true);
    expect(tail[0]!.textContent).toContain('"session-1"');
    expect(tail[1]!.matches('script[data-tl-scroll-y]')).toBe(true);
  });

  it('shows a fragment instead of putting the offset back, and keeps the page\'s own viewport', async () => {
    const html = await buildInteractive({
      source: '<head><meta name="viewport" content="width=500"></head><p id="part">x</p>',
      sessionId: 's',
      read: site({}).reader,
      themeCss: '',
      fragment: 'part',
      scrollY: 300,
    });
    const doc = parse(html);
    expect(doc.querySelectorAll('meta[name="viewport"]')).toHaveLength(1);
    expect(doc.querySelector('script[data-tl-scroll]')!.textContent).toContain('"part"');
    expect(doc.querySelector('script[data-tl-scroll-y]')).toBeNull();
  });
});

describe('the safe view', () => {
  it.each([
    ['<img src="x.png" onerror="alert(1)" onload="x()">', (doc: Document) => doc.querySelector('img')!.getAttributeNames().filter((n) => n.startsWith('on'))],
    ['<form action="https://example.com"><input name="q"></form>', (doc: Document) => doc.querySelectorAll('form').length],
    ['<script>alert(1)</script><iframe src="https://x"></iframe><object></object><embed>', (doc: Document) => doc.querySelectorAll('script, iframe, object, embed').length],
    ['<a href="javascript:alert(1)" onclick="x()">a</a>', (doc: Document) => [doc.querySelector('a')!.getAttribute('href'), doc.querySelector('a')!.getAttribute('onclick')]],
  ])('sanitises %j', (markup, read) => {
    const doc = parse(sanitizePage(`<html><head></head><body>${markup}</body></html>`));
    const value = read(doc);
    expect(Array.isArray(value) ? value.filter(Boolean) : value).toEqual(Array.isArray(value) ? [] : 0);
  });

  it('keeps the page and its styles, behind a policy that admits no script but the bridge', async () => {
    const { reader } = site({ 'a.png': 'A' });
    const html = await buildSafe({
      source: `<html><head><title>T</title><meta http-equiv="refresh" content="0;url=https://x"><style>p{color:red}</style>
        <script nonce="guess">alert(1)</script></head><body><p class="c" onclick="x()">Hello</p><img src="a.png"><a href="other.html">o</a></body></html>`,
      sessionId: 'session-1',
      read: reader,
      themeCss: '.t{}',
      scrollY: 120,
    });
    const doc = parse(html);
    const policy = doc.head.firstElementChild!.getAttribute('content')!;
    const nonce = /'nonce-([0-9a-f]{32})'/.exec(policy)?.[1];
    expect(nonce).toBeDefined();
    expect(policy).toBe(safePolicy(nonce!));
    expect(doc.querySelector('meta[http-equiv="refresh"]')).toBeNull();
    expect([...doc.scripts].map((s) => [s.getAttributeNames().find((n) => n.startsWith('data-tl-')), s.getAttribute('nonce')])).toEqual([
      ['data-tl-link-bridge', nonce],
      ['data-tl-scroll-y', nonce],
    ]);
    expect(doc.querySelector('[onclick]')).toBeNull();
    expect(doc.querySelector('meta[name="viewport"]')).not.toBeNull();
    expect(doc.querySelector('style[data-tl-theme-style]')!.textContent).toBe('.t{}');
    expect(doc.querySelector('style:not([data-tl-theme-style])')!.textContent).toBe('p{color:red}');
    expect(doc.querySelector('p.c')!.textContent).toBe('Hello');
    expect(doc.querySelector('img')!.getAttribute('src')).toBe(`data:image/png;base64,${b64('A')}`);
    expect(doc.querySelector('a')!.getAttribute('href')).toBe('other.html');
    // Each build has a nonce of its own.
    const again = await buildSafe({ source: '<p>x</p>', sessionId: 's', read: reader, themeCss: '', scrollY: 0 });
    expect(again).not.toContain(nonce);
  });
});
