import { describe, expect, it } from 'vitest';
import { act, createElement, useEffect, useState } from 'react';
import { FIND_IN_PANE, floatingFind, NO_FIND } from '../workspace/descriptor';
import { canOpenFind, findBarPlacement, findKeyAction, PENDING_FIND_MS, useFindController, type FindController } from './controller';
import type { FindDocument } from './crossDoc';
import { byLabel, click, counter, elapse, findTestHooks, mount, press, settle, textProvider, typeInto } from './testing';
import type { SearchProvider } from './types';

// A stand-in for the workspace: panes register providers, the active pane shows the bar.
interface HostProps {
  documents: FindDocument[];
  initialActive: string | null;
  providers: Record<string, SearchProvider>;
}

function Pane({ register, provider }: { register: (p: SearchProvider | null) => void; provider: SearchProvider }) {
  useEffect(() => {
    register(provider);
    return () => register(null);
  }, [register, provider]);
  return null;
}

function Host({ documents, initialActive, providers }: HostProps) {
  const [activePath, setActivePath] = useState(initialActive);
  const find = useFindController({ documents, activePath, activate: setActivePath, listenKeys: true });
  controller = find;
  active = activePath;
  switchTo = setActivePath;
  return createElement(
    'div',
    null,
    documents.map((doc) =>
      providers[doc.path]
        ? createElement(Pane, { key: doc.path, register: find.searchProviderFor(doc.path), provider: providers[doc.path] })
        : null,
    ),
    documents.map((doc) =>
      createElement('section', { key: doc.path, 'data-doc': doc.path }, doc.path === activePath ? find.findBar : null),
    ),
  );
}

const docs = (...paths: string[]): FindDocument[] => paths.map((path) => ({ path, displayName: path.slice(1), find: FIND_IN_PANE }));

const hooks = findTestHooks();
let controller: FindController;
let active: string | null;
let switchTo: (path: string) => void;

async function host(documents: FindDocument[], providers: Record<string, SearchProvider>, initialActive: string | null) {
  hooks.mounted = await mount(createElement(Host, { documents, providers, initialActive }));
  return hooks.mounted.container;
}

describe('useFindController', () => {
  it('opens with Ctrl+F only when find can open, and closes with Escape', async () => {
    const provider = textProvider('alpha');
    const root = await host(docs('/a'), { '/a': provider }, '/a');
    const event = await press(window, 'f', { ctrlKey: true });
    expect(event.defaultPrevented).toBe(true);
    expect(root.querySelector('[data-doc="/a"] [data-tl-find-bar]')).not.toBeNull();
    expect(document.activeElement).toBe(byLabel(root, 'Find text'));

    await press(window, 'Escape');
    expect(controller.isOpen).toBe(false);
    expect(root.querySelector('[data-tl-find-bar]')).toBeNull();
    await hooks.mounted!.unmount();

    // An image has nothing to search.
    await host([{ path: '/c.png', displayName: 'c', find: NO_FIND }], {}, '/c.png');
    const refused = await press(window, 'f', { ctrlKey: true });
    expect(refused.defaultPrevented).toBe(false);
    expect(controller.isOpen).toBe(false);
  });

  it.each([
    ['arrives within two seconds: find opens', PENDING_FIND_MS - 100, true],
    ['comes later: the request has lapsed', PENDING_FIND_MS + 100, false],
  ])('Ctrl+F before the pane of a new tab is up, whose provider %s', async (_case, wait, opens) => {
    await host(docs('/b'), {}, '/b');
    const early = await press(window, 'f', { ctrlKey: true });
    expect(early.defaultPrevented).toBe(true);
    expect(controller.isOpen).toBe(false);
    await elapse(wait);
    await hooks.mounted!.rerender(createElement(Host, { documents: docs('/b'), providers: { '/b': textProvider('b') }, initialActive: '/b' }));
    await settle();
    expect(controller.isOpen).toBe(opens);
    expect(hooks.mounted!.container.querySelector('[data-tl-find-bar]') !== null).toBe(opens);
  });

  it('a find request waiting for a pane is dropped when another tab becomes active', async () => {
    await host(docs('/a', '/b'), { '/a': textProvider('a') }, '/b');
    await press(window, 'f', { ctrlKey: true });
    await act(async () => switchTo('/a'));
    await hooks.mounted!.rerender(createElement(Host, { documents: docs('/a', '/b'), providers: { '/a': textProvider('a'), '/b': textProvider('b') }, initialActive: '/b' }));
    await act(async () => switchTo('/b'));
    await settle();
    expect(controller.isOpen).toBe(false);
  });

  it('opens with the replace row on Ctrl+H only for a provider that can replace', async () => {
    const root = await host(docs('/a'), { '/a': textProvider('x', { canReplace: true }) }, '/a');
    await press(window, 'h', { ctrlKey: true });
    expect(root.querySelector('[data-tl-find-replace-row]')).not.toBeNull();
    await hooks.mounted!.unmount();

    await host(docs('/a'), { '/a': textProvider('x') }, '/a');
    const event = await press(window, 'h', { ctrlKey: true });
    expect(event.defaultPrevented).toBe(false);
    expect(controller.isOpen).toBe(false);
  });

  it('F3 opens a closed bar and steps an open one; "tessel:open-find" opens it', async () => {
    const root = await host(docs('/a'), { '/a': textProvider('z z') }, '/a');
    await act(async () => {
      window.dispatchEvent(new Event('tessel:open-find'));
    });
    expect(controller.isOpen).toBe(true);
    await typeInto(byLabel<HTMLInputElement>(root, 'Find text'), 'z');
    await elapse(180);
    await press(window, 'F3');
    expect(counter(root)).toBe('2 / 2');
    await press(window, 'F3', { shiftKey: true });
    expect(counter(root)).toBe('1 / 2');
  });

  it('a bar that stays open searches the new active document when the tab changes', async () => {
    const a = textProvider('q');
    const b = textProvider('q q q');
    const root = await host(docs('/a', '/b'), { '/a': a, '/b': b }, '/a');
    await act(async () => controller.openFind(false));
    await typeInto(byLabel<HTMLInputElement>(root, 'Find text'), 'q');
    await elapse(180);
    expect(counter(root)).toBe('1 / 1');

    await act(async () => switchTo('/b'));
    await settle();
    expect(root.querySelector('[data-doc="/b"] [data-tl-find-bar]')).not.toBeNull();
    expect(counter(root)).toBe('1 / 3');
    expect(a.calls.at(-1)).toBe('close');
  });

  it('searches all tabs, moving the bar with the match and keeping its place', async () => {
    const providers = { '/a': textProvider('m m'), '/b': textProvider('none'), '/c': textProvider('m m m') };
    const root = await host(docs('/a', '/b', '/c'), providers, '/b');
    await act(async () => controller.openFindAll());
    expect(byLabel(root, 'Searching all tabs')).toBeTruthy();
    expect(root.querySelector('[data-tl-find-replace-toggle]')).toBeNull();
    await typeInto(byLabel<HTMLInputElement>(root, 'Find text'), 'm');
    await elapse(180);
    expect(counter(root)).toBe('1 / 5');
    expect(active).toBe('/a');

    await click(byLabel(root, 'Next match'));
    await click(byLabel(root, 'Next match'));
    expect(active).toBe('/c');
    expect(root.querySelector('[data-doc="/c"] [data-tl-find-bar]')).not.toBeNull();
    expect(counter(root)).toBe('3 / 5');
    for (let i = 0; i < 3; i += 1) await click(byLabel(root, 'Next match'));
    expect(counter(root)).toBe('1 / 5');
    expect(active).toBe('/a');

    // Back to this tab only: the cross-document search is closed, the active document searched.
    await click(byLabel(root, 'Searching all tabs'));
    expect(counter(root)).toBe('1 / 2');
    await press(window, 'Escape');
    for (const provider of Object.values(providers)) expect(provider.calls.at(-1)).toBe('close');
  });
});

describe('useFindController with the workspace registry', () => {
  it('reads providers from the registry and shows the bar once one is registered', async () => {
    const providers = new Map<string, SearchProvider>();
    const listeners = new Set<() => void>();
    const registry = {
      searchProviderFor: (path: string) => providers.get(path) ?? null,
      subscribeSearch: (listener: () => void) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      registerSearchProvider: (path: string, provider: SearchProvider | null) => {
        if (provider) providers.set(path, provider);
        else providers.delete(path);
        for (const listener of listeners) listener();
      },
    };
    let find!: FindController;
    function Workspace() {
      find = useFindController({ documents: docs('/a'), activePath: '/a', activate: () => {}, registry });
      return createElement('div', null, find.findBar);
    }
    hooks.mounted = await mount(createElement(Workspace));
    // The pane is still to come: find may be asked for, but there is no bar yet.
    expect(find.canOpen).toBe(true);
    expect(find.findBar).toBeNull();

    await act(async () => find.searchProviderFor('/a')(textProvider('r r')));
    expect(providers.has('/a')).toBe(true);
    expect(find.canOpen).toBe(true);
    await act(async () => find.openFind(false));
    await typeInto(byLabel<HTMLInputElement>(hooks.mounted.container, 'Find text'), 'r');
    await elapse(180);
    expect(counter(hooks.mounted.container)).toBe('1 / 2');
  });
});

describe('find keys and placement', () => {
  it.each([
    [{ key: 'f', ctrlKey: true }, 'find'],
    [{ key: 'G', ctrlKey: true }, 'find'],
    [{ key: 'f', metaKey: true }, 'find'],
    [{ key: 'h', ctrlKey: true }, 'replace'],
    [{ key: 'F', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'f', ctrlKey: true, altKey: true }, null],
    [{ key: 'F3' }, 'step-next'],
    [{ key: 'F3', shiftKey: true }, 'step-prev'],
    [{ key: 'F3', altKey: true }, null],
    [{ key: 'f' }, null],
  ])('%o means %s', (init, action) => {
    expect(findKeyAction({ ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...init })).toBe(action);
  });

  const source = textProvider('', { kind: 'source' });
  const preview = textProvider('', { kind: 'html-preview' });
  // A pane that places the bar itself over its source, and floats it over its rendering.
  const mixed = { ...floatingFind(56), placement: (kind?: string) => (kind === 'source' ? ('pane' as const) : ('float' as const)) };
  it.each([
    ['a pane that places it', FIND_IN_PANE, null, 'pane'],
    ['a floating pane', floatingFind(), preview, 'float'],
    ['a pane with its source provider', mixed, source, 'pane'],
    ['a pane with its rendering provider', mixed, preview, 'float'],
    ['no traits', undefined, null, 'float'],
  ] as const)('%s: the bar goes in the %s', (_name, find, provider, placement) => {
    expect(findBarPlacement({ path: '/x', displayName: 'x', find }, provider)).toBe(placement);
  });

  it.each([
    ['a provider exists', FIND_IN_PANE, source, true],
    ['the pane registers later (a Word document)', { ...FIND_IN_PANE, opensEarly: true }, null, true],
    ['no provider yet', FIND_IN_PANE, null, false],
  ] as const)('find can open when %s: %s', (_name, find, provider, opens) => {
    expect(canOpenFind({ path: '/x', displayName: 'x', find }, provider)).toBe(opens);
  });
});
