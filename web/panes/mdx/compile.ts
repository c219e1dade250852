// Compiling an MDX document with the local files it imports: depth first from the document, each
// module once (by id, so a cycle ends where it started), every import confined to the document's
// folder. The compilers load on first use, in their own chunk.
import { isMdxError, type MdxError } from './errors';
import { resolveSyntheticModuleId, syntheticModuleId } from './ids';
import { pictureLoader } from './images';
import { backendIo, checkSpecifier, loadImport, type ImportIo, type LoadedImport } from './imports';

/** One compiled file, as the frame runs it. */
export interface CompiledModule {
  kind: 'mdx' | 'cjs';
  code: string;
}

export type ModuleMap = Record<string, CompiledModule>;

export type CompileResult = { ok: true; entryId: string; modules: ModuleMap } | { ok: false; error: MdxError };

export interface CompileOptions {
  documentPath: string;
  /** The document whose folder confines every import. */
  rootPath: string;
  /** Told of each file the backend granted for an import. */
  onGrant?: (path: string) => void;
  io?: ImportIo;
  /** Pictures read so far, by file and address: kept from one compile to the next. */
  pictures?: Map<string, Promise<string | null>>;
}

const loadEngine = () => import('./engine');

function asError(err: unknown): MdxError {
  if (isMdxError(err)) return err;
  const message = err instanceof Error ? err.message : typeof err === 'string' ? err : '';
  return { kind: 'internal', message: message || 'MDX compile failed.' };
}

/** Names the imported file a problem inside it came from. */
function within(spec: string, error: MdxError): MdxError {
  return error.kind === 'syntax' ? { ...error, message: `${spec}: ${error.message}` } : error;
}

export async function compileMdx(source: string, { documentPath, rootPath, onGrant, io = backendIo, pictures = new Map() }: CompileOptions): Promise<CompileResult> {
  try {
    const engine = await loadEngine();
    const modules: ModuleMap = {};
    const started = new Set<string>();

    const compileFile = async (id: string, path: string, text: string): Promise<string[]> => {
      const file =
        /\.mdx?$/i.test(path) || path === documentPath
          ? await engine.compileMarkdown(text, id, path || 'document.mdx', pictureLoader(path, rootPath, io, pictures))
          : engine.transpileScript(text, path);
      modules[id] = { kind: file.kind, code: file.code };
      return file.imports;
    };

    const visit = async (id: string, path: string, text: string): Promise<void> => {
      started.add(id);
      const specs = [...new Set(await compileFile(id, path, text))];
      const targets = specs.map((spec) => {
        const refused = checkSpecifier(spec);
        if (refused) throw refused;
        return { spec, id: resolveSyntheticModuleId(spec, id) };
      });
      // The imports of one file are looked up together; the first refusal in the file's order wins.
      const fresh = targets.filter((target, index) => !started.has(target.id) && targets.findIndex((other) => other.id === target.id) === index);
      const loaded = await Promise.all(fresh.map((target) => loadImport(target.spec, path, rootPath, io, onGrant)));
      const failed = loaded.find((result): result is Extract<LoadedImport, { ok: false }> => !result.ok);
      if (failed) throw failed.error;
      for (const [index, target] of fresh.entries()) {
        if (started.has(target.id)) continue;
        const file = loaded[index] as Extract<LoadedImport, { ok: true }>;
        try {
          await visit(target.id, file.path, file.source);
        } catch (err) {
          throw within(target.spec, asError(err));
        }
      }
    };

    const entryId = syntheticModuleId(documentPath);
    await visit(entryId, documentPath, source);
    return { ok: true, entryId, modules };
  } catch (err) {
    return { ok: false, error: asError(err) };
  }
}
