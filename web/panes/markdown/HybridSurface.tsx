// The hybrid editor in its scrolling area: created when the pane mounts (and anew for another
// document), fed the pane's text, with the timing records of its first mount.
import { useCallback, useEffect, useLayoutEffect, useRef, type MutableRefObject } from 'react';
import { afterTwoFrames, logEvent, logPerf, usePendingEdits, useSettings } from '../../shell/services';
import { HybridEditor } from './hybrid/editor';
import { marginSelect } from './hybrid/margin';
import type { RenderContext } from './render/context';

export interface HybridSurfaceProps {
  text: string;
  documentPath: string;
  context: RenderContext;
  onChange(text: string): void;
  afterChange(): void;
  /** Holds the editor while it exists. */
  editorRef: MutableRefObject<HybridEditor | null>;
}

function mark(name: string): void {
  try {
    performance.mark(name);
  } catch {
    // Timing is best effort.
  }
}

function measure(name: string, from: string, to: string): void {
  try {
    performance.measure(name, from, to);
  } catch {
    // Timing is best effort.
  }
}

export function HybridSurface({ text, documentPath, context, onChange, afterChange, editorRef }: HybridSurfaceProps) {
  const host = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const latest = useRef({ text, onChange, afterChange });
  useLayoutEffect(() => {
    latest.current = { text, onChange, afterChange };
  });

  // Made before the pane's first paint, so that the document shows in the same frame as the pane.
  useLayoutEffect(() => {
    const place = host.current;
    if (!place) return;
    const started = performance.now();
    mark('md:parse:start');
    const source = latest.current.text;
    const editor = new HybridEditor(place, source, {
      context,
      onChange: (next) => latest.current.onChange(next),
      afterChange: () => latest.current.afterChange(),
      onBuilt: () => mark('md:editorView:start'),
      screenHeight: () => scroller.current?.clientHeight ?? 0,
    });
    mark('md:editorView:end');
    measure('md:parse', 'md:parse:start', 'md:editorView:start');
    measure('md:editorView', 'md:editorView:start', 'md:editorView:end');
    const where = documentPath || '<anon>';
    logPerf('md:cold-mount', started, `path=${where}; text=${source.length}`);
    const stopPaint = afterTwoFrames(() => logEvent('viewer:content:paint', `format=md; path=${where}`));
    editorRef.current = editor;
    return () => {
      stopPaint();
      if (editorRef.current === editor) editorRef.current = null;
      editor.destroy();
    };
    // The editor is made anew for another document only; its text arrives below.
  }, [documentPath, context, editorRef]);

  useEffect(() => {
    editorRef.current?.setText(text);
  }, [text, editorRef]);

  // Whatever reads the documents' text to save it, or to decide whether closing loses work, first
  // takes the change held back while typing goes on.
  usePendingEdits(useCallback(() => editorRef.current?.flush(), [editorRef]));

  // Spelling is checked as the settings say.
  const { settings } = useSettings();
  useEffect(() => {
    editorRef.current?.view.dom.setAttribute('spellcheck', settings.spellcheck ? 'true' : 'false');
  }, [settings.spellcheck, documentPath, editorRef]);

  // A press on the padding around the document: the margin rule over the whole area, else the editor takes the focus.
  const onMouseDown = (event: React.MouseEvent) => {
    const editor = editorRef.current;
    if (!editor || event.target !== scroller.current) return;
    if (!marginSelect(editor.view, event.nativeEvent, scroller.current)) {
      event.preventDefault();
      editor.view.focus();
    }
  };

  return (
    <div ref={scroller} data-tl-hybrid-scroll="" data-tl-near-root="" onMouseDown={onMouseDown} className="tl-md-scroll min-h-0 min-w-0 flex-1 overflow-auto px-8 py-6">
      <div ref={host} className="tl-md-column reading" />
    </div>
  );
}
