// The drawer with the current page's source in the text editor: live edits,
// its own find, saving or discarding the page, the full-screen toggle, and
// picking an element in the preview to find its source.
import type { EditorView } from '@codemirror/view';
import type { ReactNode } from 'react';
import { baseName, type RegisterSearchProvider, type SourceViewState } from '../../shell/services';
import TextEditor from '../text-editor/TextEditor';
import { Tool } from './AddressBar';

export interface SourceDrawerProps {
  page: string;
  text: string;
  loaded: boolean;
  onChange(text: string): void;
  findBar: ReactNode;
  registerSearchProvider: RegisterSearchProvider;
  initialViewState: SourceViewState | null;
  onViewStateChange(state: SourceViewState): void;
  onEditorReady(editor: EditorView | null): void;
  dirty: boolean;
  onSave(): void;
  onDiscard(): void;
  fullScreen: boolean;
  onToggleFullScreen(): void;
  inspecting: boolean;
  onToggleInspect(): void;
}

export function SourceDrawer(props: SourceDrawerProps) {
  const name = baseName(props.page);
  const actions = (
    <>
      <Tool label="pick" title="Pick an element in the preview" pressed={props.inspecting} onPress={props.onToggleInspect} data="inspect" />
      <Tool
        label={props.fullScreen ? 'split' : 'full'}
        title={props.fullScreen ? 'Restore HTML split' : 'Expand HTML source'}
        tooltip={props.fullScreen ? 'Restore split' : 'Expand source'}
        onPress={props.onToggleFullScreen}
        data="full-screen"
      />
      <Tool label="save" title={`Save ${name}`} highlighted={props.dirty} onPress={props.onSave} data="save" />
      <Tool label="discard" title={`Discard ${name}`} disabled={!props.dirty} onPress={props.onDiscard} data="discard" />
    </>
  );
  return (
    <section aria-label="HTML source" data-tl-html-source="" className="flex h-full min-h-0 min-w-0 flex-col bg-panel">
      {props.loaded ? (
        <TextEditor
          key={props.page}
          language="html"
          text={props.text}
          onChange={props.onChange}
          registerSearchProvider={props.registerSearchProvider}
          findBar={props.findBar}
          sourceToolbarActions={actions}
          initialViewState={props.initialViewState}
          onViewStateChange={props.onViewStateChange}
          onEditorReady={props.onEditorReady}
        />
      ) : (
        <>
          <div className="flex shrink-0 items-center justify-end gap-0.5 border-b border-line px-2 py-1">{actions}</div>
          <p className="p-4 font-mono text-[12px] text-muted">Loading source…</p>
        </>
      )}
    </section>
  );
}
