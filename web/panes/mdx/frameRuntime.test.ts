// The frame's runtime with real compiled modules: what a document renders to, how its components
// behave, and what the runtime refuses.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { compileMdx, type ModuleMap } from './compile';
import { transpileScript } from './engine';
import { runtimeScript } from './frame';
import { MODULE_ORIGIN, syntheticModuleId } from './ids';
import { testFolder } from './testFiles';

const S = 'session-7';
const DOC = '/docs/guide.mdx';

const parent = { postMessage: vi.fn() };
const posted = () => parent.postMessage.mock.calls.map(([message]) => message as Record<string, unknown>);
const errors = () => posted().filter((message) => message.type === 'tessel:mdx-runtime-error');
const root = () => document.getElementById('root')!;

function post(data: Record<string, unknown>, source: unknown = parent) {
  window.dispatchEvent(new MessageEvent('message', { data: { sessionId: S, type: 'tessel:mdx-compiled', ...data }, source: source as Window }));
}

async function compiled(source: string, files: Record<string, string> = {}): Promise<{ entryId: string; modules: ModuleMap }> {
  const result = await compileMdx(source, { documentPath: DOC, rootPath: DOC, io: testFolder(files) });
  if (!result.ok) throw new Error(`${result.error.kind}: ${result.error.message}`);
  return { entryId: result.entryId, modules: result.modules };
}

async function show(source: string, files: Record<string, string> = {}) {
  post(await compiled(source, files));
}

const COUNTER = `import { label } from "./label.ts";
let clicks = 0;
export default function Counter({ start = 0 }) {
  const bump = (event) => {
    clicks += 1;
    event.currentTarget.querySelector("output").textContent = String(start + clicks);
  };
  return <button type="button" onClick={bump} className="counter">{label("Clicked")} <output>{start}</output></button>;
}
`;

beforeAll(() => {
  Object.defineProperty(window, 'parent', { configurable: true, get: () => parent });
  document.body.innerHTML = '<main id="root"></main>';
  new Function(runtimeScript(S))();
});
beforeEach(() => parent.postMessage.mockClear());

describe('the frame runtime', () => {
  it('renders Markdown, GFM, math, built-in components and a local component whose state follows clicks', async () => {
    await show(
      [
        '---',
        'title: Guide',
        '---',
        'import Counter from "./Counter.jsx"',
        '',
        '# Guide',
        '',
        '| a | b |',
        '|---|---|',
        '| 1 | ~~2~~ |',
        '',
        '$x^2$',
        '',
        '<Callout type="warning">Mind <b>this</b>.</Callout>',
        '',
        '<Counter start={5} />',
        '',
        '<div style={{ marginTop: 4, backgroundColor: "red", opacity: null, zIndex: 2 }} className="box" hidden={false} data-on>text</div>',
      ].join('\n'),
      { '/docs/Counter.jsx': COUNTER, '/docs/label.ts': 'export const label = (text: string): string => `${text}:`;' },
    );
    expect(errors()).toEqual([]);
    expect(root().querySelector('h1')!.textContent).toBe('Guide');
    expect(root().querySelector('table del')!.textContent).toBe('2');
    expect(root().querySelector('code.language-math')!.textContent).toBe('x^2');
    const callout = root().querySelector('aside.tl-mdx-callout')!;
    expect(callout.getAttribute('style')).toBe('border-left:4px solid #d97706');
    expect(callout.textContent).toBe('WARNINGMind this.');
    const box = root().querySelector('.box')!;
    expect(box.getAttribute('style')).toBe('margin-top:4px;background-color:red;z-index:2');
    expect([box.hasAttribute('hidden'), box.getAttribute('data-on')]).toEqual([false, '']);

    const button = root().querySelector('button.counter') as HTMLButtonElement;
    expect(button.textContent).toBe('Clicked: 5');
    button.click();
    button.click();
    expect(button.textContent).toBe('Clicked: 7');
    expect(posted()).toContainEqual(expect.objectContaining({ type: 'tessel:mdx-height', height: expect.any(Number) }));
  });

  it('draws SVG in its namespace', async () => {
    await show('<svg viewBox="0 0 10 10"><rect width={4} height={4} /></svg>');
    expect(root().querySelector('rect')!.namespaceURI).toBe('http://www.w3.org/2000/svg');
  });

  it('runs each module of a cycle once', async () => {
    const runs = { a: 0, b: 0 };
    Object.assign(window, { runs });
    await show('import A from "./a.mdx"\n\n<A />', {
      '/docs/a.mdx': 'import B from "./b.jsx"\n\nexport const name = "from a"\nexport const counted = (window.runs.a += 1)\n\n<B />',
      '/docs/b.jsx': 'import * as a from "./a.mdx";\nwindow.runs.b += 1;\nexport default () => <i>{typeof a.name}</i>;',
    });
    expect(errors()).toEqual([]);
    expect(runs).toEqual({ a: 1, b: 1 });
    // The module that closed the cycle saw the exports made so far: none yet.
    expect(root().querySelector('i')!.textContent).toBe('undefined');
  });

  it('lets a script import an MDX file as a component', async () => {
    await show('import Card from "./Card.jsx"\n\n<Card />', {
      '/docs/Card.jsx': 'import Body, { tone } from "./body.mdx";\nexport default () => <section data-tone={tone}><Body /></section>;',
      '/docs/body.mdx': 'export const tone = "calm"\n\n**Inside** the card.',
    });
    expect(errors()).toEqual([]);
    expect(root().querySelector('section')!.outerHTML).toBe('<section data-tone="calm"><p><strong>Inside</strong> the card.</p></section>');
  });

  it('reports a handler that throws as an event handler error and keeps the document', async () => {
    await show('import Bad from "./Bad.jsx"\n\n<Bad />', { '/docs/Bad.jsx': 'export default () => <button onClick={() => { throw new TypeError("nope"); }}>go</button>;' });
    root().querySelector('button')!.click();
    expect(errors()).toEqual([expect.objectContaining({ sessionId: S, name: 'EventHandlerError', message: 'nope' })]);
    expect(root().querySelector('button')).not.toBeNull();
  });

  // The component's record is put in place by hand: the compiler itself refuses the requests.
  it.each([
    ['a component that throws', 'export default () => { throw new RangeError("bad value"); };', 'RangeError', 'bad value'],
    ['an unknown component type', 'export default () => createElement(42, null);', 'MdxRuntimeError', 'Unknown component type in MDX preview.'],
    ['a request of another address', 'require("https://evil.test/x.js"); export default () => null;', 'MdxRuntimeError', 'Blocked external module import: https://evil.test/x.js'],
    ['a request of an id never compiled', `require("${MODULE_ORIGIN}/etc/secret.js"); export default () => null;`, 'MdxRuntimeError', `Missing contained MDX module: ${MODULE_ORIGIN}/etc/secret.js`],
  ])('shows %s in the error box and reports it', async (_name, component, name, message) => {
    const { entryId, modules } = await compiled('import C from "./C.jsx"\n\n<C />', { '/docs/C.jsx': 'export default () => null;' });
    const { kind, code } = transpileScript(component, 'C.jsx');
    post({ entryId, modules: { ...modules, [syntheticModuleId('/docs/C.jsx')]: { kind, code } } });
    expect(root().querySelector('[data-tl-runtime-error="1"]')!.textContent).toBe(`${name}: ${message}`);
    expect(errors()).toEqual([expect.objectContaining({ name, message })]);
  });

  it('asks for a default component', async () => {
    post({ entryId: syntheticModuleId(DOC), modules: { [syntheticModuleId(DOC)]: { kind: 'mdx', code: 'return {};' } } });
    expect(errors()).toEqual([expect.objectContaining({ message: 'Compiled MDX did not export a default component.' })]);
  });

  it('renders the next result again after a failure', async () => {
    await show('# Back again');
    expect(root().querySelector('h1')!.textContent).toBe('Back again');
  });

  it('ignores results with another session id or from another window', async () => {
    const result = await compiled('# Forged');
    post({ ...result, sessionId: 'guessed' });
    post(result, window);
    post(result, {});
    expect(root().textContent).not.toContain('Forged');
  });
});
