// MDX documents in the shell: like Markdown, plus the files its imports were
// granted while rendering, released when the document closes.
import { useMemo } from 'react';
import type { MdxSplitPaneProps, PaneDescriptor } from '../../shell/services';
import { loadMarkdownOutput, markdownFind, splitPaneProps } from '../markdown';
import { loadTextEditor } from '../text-editor';

/** Extra paths granted to the backend while rendering the document. */
export interface MdxSlice {
  grants: readonly string[];
}

const grantsOf = (slice: unknown): readonly string[] => (slice as MdxSlice | undefined)?.grants ?? [];

export const mdxPane: PaneDescriptor<MdxSplitPaneProps> = {
  name: 'mdx',
  formats: ['mdx'],
  load: () => import('./MdxSplitPane'),
  preload: [loadTextEditor],
  useProps: function useMdxProps(context) {
    const { hooks, active } = context;
    const onImportGranted = useMemo(
      () => (entry: string, granted: string) =>
        hooks.host.setSlice(entry, (slice) => {
          const grants = grantsOf(slice);
          return granted === entry || grants.includes(granted) ? slice : { grants: [...grants, granted] };
        }),
      [hooks],
    );
    return { ...splitPaneProps(context), onImportGranted, active };
  },
  scrollsItself: true,
  find: markdownFind,
  zoom: (view) => (view === 'source' ? 'source' : 'reading'),
  released: (slice) => grantsOf(slice),
  // MDX leaves the app as the Markdown it is written in.
  markdownOutput: loadMarkdownOutput,
  menus: true,
};
