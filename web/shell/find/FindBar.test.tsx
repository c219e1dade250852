import { describe, expect, it, vi } from 'vitest';
import { createElement } from 'react';
import { FindBar } from './FindBar';
import { findHistory } from './history';
import { createFindSession, type FindSession } from './session';
import { byLabel, click, counter, elapse, findTestHooks, mount, press, settle, textProvider, typeInto } from './testing';
import type { FindState, SearchProvider } from './types';

let session: FindSession;
const hooks = findTestHooks();

async function openBar(provider: SearchProvider, extra: Record<string, unknown> = {}) {
  session = createFindSession();
  session.open();
  hooks.mounted = await mount(createElement(FindBar, { session, provider, ...extra }));
  return hooks.mounted.container;
}

const query = (root: ParentNode) => byLabel<HTMLInputElement>(root, 'Find text');

describe('FindBar', () => {
  it('searches 180 ms after the last change, clears at once for an empty query', async () => {
    const provider = textProvider('one two one two one');
    const root = await openBar(provider);
    expect(document.activeElement).toBe(query(root));

    await typeInto(query(root), 'on');
    await elapse(100);
    await typeInto(query(root), 'one');
    await elapse(179);
    expect(provider.calls.filter((c) => c.startsWith('find'))).toEqual([]);
    await elapse(1);
    expect(provider.calls).toEqual(['find:one']);
    expect(counter(root)).toBe('1 / 3');

    // An option change restarts the pause too.
    await click(byLabel(root, 'Whole word'));
    expect(byLabel(root, 'Whole word').getAttribute('aria-pressed')).toBe('true');
    await elapse(180);
    expect(provider.calls.at(-1)).toBe('find:one');

    await typeInto(query(root), '');
    expect(counter(root)).toBe('0 / 0');
    expect(provider.calls.at(-1)).toBe('find:');
  });

  it('steps with Enter, Shift+Enter, the buttons and the step event, wrapping', async () => {
    const provider = textProvider('a a a');
    const root = await openBar(provider);
    await typeInto(query(root), 'a');
    await elapse(180);
    expect(counter(root)).toBe('1 / 3');

    await press(query(root), 'Enter');
    expect(counter(root)).toBe('2 / 3');
    await press(query(root), 'Enter', { shiftKey: true });
    await press(query(root), 'Enter', { shiftKey: true });
    expect(counter(root)).toBe('3 / 3');
    await click(byLabel(root, 'Next match'));
    expect(counter(root)).toBe('1 / 3');
    await click(byLabel(root, 'Previous match'));
    expect(counter(root)).toBe('3 / 3');
    window.dispatchEvent(new CustomEvent('tessel:find-step', { detail: { dir: 1 } }));
    await settle();
    expect(counter(root)).toBe('1 / 3');
  });

  it('does nothing on stepping while there are no matches', async () => {
    const provider = textProvider('abc');
    const root = await openBar(provider);
    await typeInto(query(root), 'zzz');
    await elapse(180);
    expect(counter(root)).toBe('0 / 0');
    expect(byLabel<HTMLButtonElement>(root, 'Next match').disabled).toBe(true);
    await press(query(root), 'Enter');
    window.dispatchEvent(new CustomEvent('tessel:find-step', { detail: { dir: -1 } }));
    await settle();
    expect(provider.calls).toEqual(['find:zzz']);
  });

  it('Enter runs a search still waiting for the typing pause instead of skipping its first match', async () => {
    const provider = textProvider('x x');
    const root = await openBar(provider);
    await typeInto(query(root), 'x');
    await press(query(root), 'Enter');
    expect(provider.calls).toEqual(['find:x']);
    expect(counter(root)).toBe('1 / 2');
  });

  it('keeps one history entry for a repeated query and offers it as suggestions', async () => {
    const root = await openBar(textProvider('q q'));
    await typeInto(query(root), 'q');
    for (let i = 0; i < 5; i += 1) await press(query(root), 'Enter');
    expect(findHistory.get()).toEqual(['q']);
    expect(query(root).getAttribute('list')).toBe('tl-find-history');
    const options = [...root.querySelectorAll('datalist#tl-find-history option')].map((o) => o.getAttribute('value'));
    expect(options).toEqual(['q']);
  });

  it('drops a result that arrives after a newer search started', async () => {
    const answers: ((state: FindState) => void)[] = [];
    const provider: SearchProvider = {
      ...textProvider(''),
      find: () => new Promise<FindState>((resolve) => answers.push(resolve)),
    };
    const root = await openBar(provider);
    await typeInto(query(root), 'old');
    await elapse(180);
    await typeInto(query(root), 'new');
    await elapse(180);
    answers[1]({ count: 2, activeIndex: 0 });
    await settle();
    answers[0]({ count: 9, activeIndex: 0 });
    await settle();
    expect(counter(root)).toBe('1 / 2');
  });

  it('offers the replace row only when the provider can replace, and replaces through it', async () => {
    const readOnly = await openBar(textProvider('cat'));
    expect(readOnly.querySelector('[data-tl-find-replace-toggle]')).toBeNull();
    await hooks.mounted!.unmount();

    const provider = textProvider('cat cat cat', { canReplace: true });
    const root = await openBar(provider);
    const toggle = byLabel(root, 'Show replace field');
    expect(toggle.textContent).toBe('▶');
    await click(toggle);
    expect(byLabel(root, 'Hide replace field').textContent).toBe('▼');
    const replaceButton = root.querySelector<HTMLButtonElement>('[data-tl-find-replace]')!;
    expect(replaceButton.title).toBe('Replace current match');
    expect(replaceButton.disabled).toBe(true);

    await typeInto(query(root), 'cat');
    await elapse(180);
    const field = byLabel<HTMLInputElement>(root, 'Replace with');
    expect(field.placeholder).toBe('Replace with...');
    await typeInto(field, 'dog');
    await press(field, 'Enter');
    expect(provider.text).toBe('dog cat cat');
    expect(counter(root)).toBe('1 / 2');
    await click(root.querySelector('[data-tl-find-replace-all]'));
    expect(provider.text).toBe('dog dog dog');
    expect(counter(root)).toBe('0 / 0');
  });

  it('closes on Escape anywhere, clearing the provider', async () => {
    const provider = textProvider('abc');
    const onClose = vi.fn();
    await openBar(provider, { onClose });
    await press(document.body, 'Escape');
    expect(session.getSnapshot().open).toBe(false);
    expect(provider.calls).toContain('close');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows the scope toggle only with two open documents', async () => {
    const one = await openBar(textProvider('a'), { documents: [{ path: '/a', displayName: 'a' }] });
    expect(one.querySelector('[data-tl-find-scope-toggle]')).toBeNull();
    await hooks.mounted!.unmount();

    const root = await openBar(textProvider('a'), {
      documents: [
        { path: '/a', displayName: 'a' },
        { path: '/b', displayName: 'b' },
      ],
    });
    const scope = byLabel(root, 'Search this tab only');
    expect(scope.textContent).toBe('1');
    expect(scope.title).toBe('Search this tab only — click to search all tabs');
    await click(scope);
    const all = byLabel(root, 'Searching all tabs');
    expect(all.textContent).toBe('all');
    expect(all.title).toBe('Searching all tabs — click to limit to this tab');
  });
});
