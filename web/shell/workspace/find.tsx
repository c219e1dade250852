// Where the workspace meets find: the providers panes register per document
// (kept by the workspace controller), the find bar handed to the active pane,
// and the keys and events that open it.
import { useMemo } from 'react';
import { useFindController, type FindController, type FindDocument } from '../find';
import { useWorkspaceState, type WorkspaceController } from './controller';
import { findTraits } from './registry';
import { titleFor } from './rules';

export function useWorkspaceFind(controller: WorkspaceController): FindController {
  const docs = useWorkspaceState(controller, (s) => s.openDocs);
  const views = useWorkspaceState(controller, (s) => s.views);
  const activePath = useWorkspaceState(controller, (s) => s.activePath);
  const documents = useMemo<FindDocument[]>(
    () => docs.map((doc) => ({ path: doc.path, displayName: titleFor(doc), find: findTraits(doc.format, views[doc.path] ?? 'preview') })),
    [docs, views],
  );
  const registry = useMemo(
    () => ({
      searchProviderFor: (path: string) => controller.searchProviderFor(path),
      subscribeSearch: controller.subscribeSearch,
      registerSearchProvider: controller.registerSearchProvider,
    }),
    [controller],
  );
  return useFindController({ documents, activePath, activate: controller.activate, registry });
}
