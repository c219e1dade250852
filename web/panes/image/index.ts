// The image viewer's place in the shell: images are edited in the pane, saved
// as the pane encodes them, in place when their type can be written, else as a copy.
import type { ImageViewerProps, PaneDescriptor } from '../../shell/services';
import { NO_FIND } from '../../shell/services';
import { imageAutosave, imageSave, imageSaveAs, packImage, unpackImage } from './saving';
import { warmPicture } from './warm';

type ViewerModule = typeof import('./ImageViewer');
let viewer: ViewerModule | null = null;

/**
 * The viewer's code. Once it is in (the workspace loads it as the file opens), the promise answers
 * at once when asked: the pane's lazy component then renders without suspending, and the picture
 * does not wait out the reveal delay of a suspended pane.
 */
function loadViewer(): Promise<ViewerModule> {
  const module = viewer;
  if (!module) {
    return import('./ImageViewer').then((loaded) => {
      viewer = loaded;
      return loaded;
    });
  }
  const ready = Promise.resolve(module);
  ready.then = ((onFulfilled?: (value: ViewerModule) => unknown) => Promise.resolve(onFulfilled ? onFulfilled(module) : module)) as typeof ready.then;
  return ready;
}

export const imagePane: PaneDescriptor<ImageViewerProps> = {
  name: 'image',
  formats: ['image'],
  load: loadViewer,
  useProps: ({ doc, active, callbacks }) => ({
    doc,
    active,
    onChange: callbacks.onChanged,
    registerSave: callbacks.registerSave,
    onOpenSibling: callbacks.onOpenSibling,
  }),
  // The picture starts decoding as its file opens, while the workspace puts the pane on screen.
  warm: warmPicture,
  // Stepping to a sibling image keeps the viewer.
  key: (doc) => doc.path.slice(0, Math.max(doc.path.lastIndexOf('/'), doc.path.lastIndexOf('\\')) + 1),
  scrollsItself: true,
  find: () => NO_FIND,
  zoom: () => null,
  isDirty: (_doc, probe) => probe.changed,
  saving: {
    save: imageSave,
    saveAs: imageSaveAs,
    autosave: imageAutosave,
    // Saving re-encodes the pixels: an image is only written once it was edited.
    ready: (doc, { host }) => host.isDirty(doc),
  },
  recovery: { pack: packImage, unpack: unpackImage },
  menus: true,
};
