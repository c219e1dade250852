// The preview's state and its compile cycle: the source is compiled a moment after it stops
// changing; only the latest compile publishes its result.
import { useEffect, useReducer, useRef, type Dispatch } from 'react';
import { logEvent } from '../../shell/services';
import { compileMdx, type ModuleMap } from './compile';
import type { MdxError } from './errors';

export const COMPILE_DEBOUNCE_MS = 150;

export type Phase = 'idle' | 'compiling' | 'ok' | 'error';

export interface PreviewState {
  phase: Phase;
  error: MdxError | null;
  /** The last result that compiled; it stays in the frame under a later error. */
  compiled: { entryId: string; modules: ModuleMap } | null;
  runtimeError: { name: string; message: string } | null;
}

export type PreviewAction =
  | { type: 'compiling' }
  | { type: 'compiled'; entryId: string; modules: ModuleMap }
  | { type: 'failed'; error: MdxError }
  | { type: 'runtime-error'; name: string; message: string };

export const INITIAL_PREVIEW: PreviewState = { phase: 'idle', error: null, compiled: null, runtimeError: null };

export function previewReducer(state: PreviewState, action: PreviewAction): PreviewState {
  switch (action.type) {
    case 'compiling':
      return { ...state, phase: 'compiling', runtimeError: null };
    case 'compiled':
      return { ...state, phase: 'ok', error: null, compiled: { entryId: action.entryId, modules: action.modules } };
    case 'failed':
      return { ...state, phase: 'error', error: action.error };
    case 'runtime-error':
      return { ...state, runtimeError: { name: action.name, message: action.message } };
  }
}

/** What the error card shows: the compile error, else the runtime error, else nothing. */
export function shownError(state: PreviewState): MdxError | null {
  if (state.phase === 'error' && state.error) return state.error;
  if (state.runtimeError) {
    const { name, message } = state.runtimeError;
    return { kind: 'internal', message: name ? `${name}: ${message}` : message };
  }
  return null;
}

/** Compiles `text` (the document at `documentPath`) a moment after each change. */
export function useMdxCompile(text: string, documentPath: string, onImportGranted: (entryPath: string, grantedPath: string) => void): [PreviewState, Dispatch<PreviewAction>] {
  const [state, dispatch] = useReducer(previewReducer, INITIAL_PREVIEW);
  const granted = useRef(onImportGranted);
  useEffect(() => {
    granted.current = onImportGranted;
  });
  // Pictures are read once per document.
  const pictures = useRef({ documentPath, read: new Map<string, Promise<string | null>>() });
  if (pictures.current.documentPath !== documentPath) pictures.current = { documentPath, read: new Map() };

  useEffect(() => {
    let current = true;
    const timer = setTimeout(() => {
      dispatch({ type: 'compiling' });
      const onGrant = (path: string) => granted.current(documentPath, path);
      void compileMdx(text, { documentPath, rootPath: documentPath, onGrant, pictures: pictures.current.read }).then((result) => {
        if (!current) return;
        if (result.ok) {
          dispatch({ type: 'compiled', entryId: result.entryId, modules: result.modules });
          return;
        }
        logEvent('mdx:compile-error', `${result.error.kind}: ${result.error.message}`);
        dispatch({ type: 'failed', error: result.error });
      });
    }, COMPILE_DEBOUNCE_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [text, documentPath]);

  return [state, dispatch];
}
