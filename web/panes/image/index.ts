// The image viewer's place in the shell: images are edited in the pane, saved
// as the pane encodes them, in place when their type can be written, else as a copy.
import type { ImageViewerProps, PaneDescriptor } from '../../shell/services';
import { NO_FIND } from '../../shell/services';
import { imageAutosave, imageSave, imageSaveAs, packImage, unpackImage } from './saving';
import { warmPicture } from './warm';

/** The viewer's code; the workspace loads it as an image opens, so the pane renders without suspending. */
const loadViewer = () => import('./ImageViewer');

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
