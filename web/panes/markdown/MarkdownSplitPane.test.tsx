import { act } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type { SearchProvider } from '../../shell/find/types';
import { DEFAULT_SETTINGS, SETTINGS_KEY, SettingsProvider } from '../../shell/settings';
import type { MarkdownSplitPaneProps } from '../../shell/services';
import { render, stubLayout } from '../../shell/testRender';
import { drawerWidth } from './divider';
import { MarkdownSplitPane } from './MarkdownSplitPane';

beforeAll(stubLayout);

interface Mounted {
  container: HTMLElement;
  props: MarkdownSplitPaneProps;
  providers: (SearchProvider | null)[];
  update(next: Partial<MarkdownSplitPaneProps>): Promise<void>;
  unmount(): Promise<void>;
}

let mounted: Mounted[] = [];

afterEach(async () => {
  for (const m of mounted) await m.unmount();
  mounted = [];
  localStorage.clear();
});

async function mount(text: string, overrides: Partial<MarkdownSplitPaneProps> = {}): Promise<Mounted> {
  localStorage.setItem(SETTINGS_KEY, JSON.stringify(DEFAULT_SETTINGS));
  const providers: (SearchProvider | null)[] = [];
  let props: MarkdownSplitPaneProps = {
    text,
    documentPath: '/docs/a.md',
    subscribeEdits: () => () => {},
    getEditSnapshot: () => undefined,
    showSource: false,
    onChange: vi.fn(),
    onSave: vi.fn(),
    registerSearchProvider: (provider) => void providers.push(provider),
    findBar: null,
    onOpenPath: vi.fn(),
    onChangeView: vi.fn(),
    ...overrides,
  };
  const node = () => (
    <SettingsProvider>
      <MarkdownSplitPane {...props} />
    </SettingsProvider>
  );
  const view = await render(node());
  const m: Mounted = {
    container: view.container,
    get props() {
      return props;
    },
    providers,
    update: async (next) => {
      props = { ...props, ...next };
      await view.rerender(node());
    },
    unmount: view.unmount,
  };
  mounted.push(m);
  return m;
}

const hybridText = (m: Mounted) => m.container.querySelector('[aria-label="Markdown Hybrid editor"]')?.textContent ?? null;

/** Lets the lazily loaded source editor arrive. */
async function settle(until: () => boolean) {
  for (let i = 0; i < 100 && !until(); i += 1) await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
}

describe('Markdown split pane', () => {
  it('starts from the edit snapshot and takes later texts from the workspace', async () => {
    const m = await mount('# Saved', { getEditSnapshot: () => '# Edited' });
    expect(hybridText(m)).toBe('Edited');
    await m.update({ text: '# Reloaded' });
    expect(hybridText(m)).toBe('Reloaded');
  });

  it('ignores the late echo of an edit that typing has since gone past', async () => {
    const m = await mount('Hello\n', { showSource: true });
    await settle(() => !!m.container.querySelector('.cm-content'));
    const { EditorView } = await import('@codemirror/view');
    const cm = EditorView.findFromDOM(m.container.querySelector('.cm-editor') as HTMLElement)!;
    await act(async () => cm.dispatch({ changes: { from: 5, insert: ' one' } }));
    await act(async () => cm.dispatch({ changes: { from: 9, insert: ' two' } }));
    expect(m.props.onChange).toHaveBeenLastCalledWith('Hello one two\n');
    expect(hybridText(m)).toBe('Hello one two');
    // The workspace hands back the first edit after the second was typed.
    await m.update({ text: 'Hello one\n' });
    expect(hybridText(m)).toBe('Hello one two');
    expect(cm.state.doc.toString()).toBe('Hello one two\n');
  });

  it('opens the source at a double-clicked block\u2019s line once the drawer is ready', async () => {
    const onChangeView = vi.fn();
    const m = await mount('# Title\n\ntext\n\n```\ncode\n```\n', { onChangeView });
    await act(async () => {
      m.container.querySelector('[data-tl-protected-block="code"]')!.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
    });
    expect(onChangeView).toHaveBeenCalledWith('source');
    await m.update({ showSource: true });
    await settle(() => !!m.container.querySelector('.cm-content'));
    await settle(() => (window.getSelection()?.toString() ?? '') === '```' || m.container.querySelector('.cm-selectionBackground') !== null);
    const { EditorView } = await import('@codemirror/view');
    const cm = EditorView.findFromDOM(m.container.querySelector('.cm-editor') as HTMLElement)!;
    const selection = cm.state.selection.main;
    expect(cm.state.sliceDoc(selection.from, selection.to)).toBe('```');
    expect(cm.state.doc.lineAt(selection.from).number).toBe(5);
  });

  it('registers the rendered document\u2019s search in the preview and the source editor\u2019s in the source view', async () => {
    const m = await mount('xa\n\nay\n');
    const last = () => m.providers[m.providers.length - 1];
    expect(last()?.kind).toBe('markdown-preview');
    expect(await last()!.find('a', { matchCase: false, wholeWord: false })).toEqual({ count: 2, activeIndex: 0 });
    await m.update({ showSource: true });
    await settle(() => last()?.kind === 'source');
    expect(last()?.kind).toBe('source');
    await m.update({ showSource: false });
    await settle(() => last()?.kind === 'markdown-preview');
    expect(last()?.kind).toBe('markdown-preview');
    await m.unmount();
    mounted = mounted.filter((entry) => entry !== m);
    expect(last()).toBeNull();
  });

  it('shows the divider and the drawer only in the source view; full screen hides the rendered document', async () => {
    const m = await mount('# One\n\n## Two\n');
    expect(m.container.querySelector('[role="separator"]')).toBeNull();
    await m.update({ showSource: true });
    const divider = m.container.querySelector('[role="separator"][aria-label="Resize markdown source drawer"]')!;
    expect([divider.getAttribute('aria-valuenow'), divider.getAttribute('aria-valuemin'), divider.getAttribute('aria-orientation')]).toEqual(['42', '30', 'vertical']);
    expect((m.container.querySelector('[data-tl-source-drawer]') as HTMLElement).style.width).toBe('42%');
    await settle(() => !!m.container.querySelector('button[title="Expand markdown source"]'));
    await act(async () => (m.container.querySelector('button[title="Expand markdown source"]') as HTMLElement).click());
    expect(hybridText(m)).toBeNull();
    expect(m.container.querySelector('button[title="Restore markdown split"]')).not.toBeNull();
    expect(m.container.querySelector('[aria-label="Resize markdown source drawer"]')).toBeNull();
  });
});

describe('divider', () => {
  it.each([
    [600, 0, 50],
    [600, 599, 50],
    [1000, 0, 68],
    [1000, 999, 30],
    [1000, 500, 50],
  ])('in a %i-pixel pane, a pointer at %i gives %i', (width, x, expected) => {
    expect(drawerWidth(x, { right: width, width })).toBe(expected);
  });
});
