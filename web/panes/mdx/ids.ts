// Module ids of an MDX preview: every compiled file is named by an absolute https address under a
// host that never resolves, whose path is the file's path. Relative imports then resolve by the
// ordinary rules of addresses, the same in the app and in the frame, and no id names a real place.

export const MODULE_HOST = 'mdx-modules.invalid';
export const MODULE_ORIGIN = `https://${MODULE_HOST}`;

/** The id of the file at `path` ("document.mdx" for a document without a path). */
export function syntheticModuleId(path: string): string {
  const clean = path.replace(/\\/g, '/').replace(/^\/+/, '');
  const encoded = clean === '' ? 'document.mdx' : clean.split('/').map(encodeURIComponent).join('/');
  return new URL(`${MODULE_ORIGIN}/${encoded}`).href;
}

/** Whether `id` names a module of the preview. */
export function isSyntheticModuleId(id: string): boolean {
  return id.startsWith(`${MODULE_ORIGIN}/`);
}

/**
 * The id `spec` names when the module `parentId` imports it: an id passes unchanged, anything else
 * resolves against the parent's id (a specifier with a scheme of its own leaves the host; the
 * caller refuses that). Throws on a specifier that is no address at all.
 */
export function resolveSyntheticModuleId(spec: string, parentId: string): string {
  if (isSyntheticModuleId(spec)) return spec;
  return new URL(spec, parentId).href;
}
