// The viewer's toolbar: fitting and zooming, the tools, turning and flipping,
// and the edit history.
import { ToolbarButton, ToolbarGroup, ToolbarSeparator } from '../../shell/services';
import { zoomChoices, type ZoomMode } from './geometry';
import { selectClass } from './controls';

export type Tool = 'view' | 'crop' | 'adjust' | 'text' | 'resize';

export interface ToolbarProps {
  /** Off until the picture's and the frame's sizes are known. */
  ready: boolean;
  zoom: number;
  mode: ZoomMode;
  tool: Tool;
  flipX: boolean;
  flipY: boolean;
  edited: boolean;
  canUndo: boolean;
  canRedo: boolean;
  onFit(): void;
  onActual(): void;
  onZoom(percent: number): void;
  onZoomStep(direction: 1 | -1): void;
  onTool(tool: Exclude<Tool, 'view'>): void;
  onRotate(delta: 90 | -90): void;
  onFlip(axis: 'x' | 'y'): void;
  onUndo(): void;
  onRedo(): void;
  onReset(): void;
}

const TOOLS: readonly { tool: Exclude<Tool, 'view'>; label: string; title: string }[] = [
  { tool: 'crop', label: 'crop', title: 'Crop' },
  { tool: 'adjust', label: 'adjust', title: 'Adjust' },
  { tool: 'text', label: 'text', title: 'Add text' },
  { tool: 'resize', label: 'size', title: 'Export size' },
];

export function Toolbar(props: ToolbarProps) {
  const { ready, zoom, mode, tool } = props;
  const percent = Math.round(zoom * 100);
  return (
    <div role="toolbar" aria-label="Image" data-tl-image-toolbar="" className="flex h-10 shrink-0 items-center gap-0.5 overflow-x-auto border-b border-line bg-panel px-2">
      <ToolbarGroup label="Zoom">
        <ToolbarButton title="Fit to window" pressed={ready && mode === 'fit'} disabled={!ready} onRun={props.onFit}>
          fit
        </ToolbarButton>
        <ToolbarButton title="Actual size" pressed={ready && mode === 'actual' && zoom === 1} disabled={!ready} onRun={props.onActual}>
          100%
        </ToolbarButton>
        <ToolbarButton title="Zoom out" disabled={!ready} onRun={() => props.onZoomStep(-1)}>
          -
        </ToolbarButton>
        <select
          aria-label="Zoom percent"
          title={`Zoom ${percent}%`}
          value={percent}
          disabled={!ready}
          onChange={(event) => props.onZoom(Number(event.target.value))}
          className={`${selectClass} mx-0.5 w-[5.5rem] tabular-nums`}
        >
          {zoomChoices(zoom).map((choice) => (
            <option key={choice} value={choice}>
              {choice}%
            </option>
          ))}
        </select>
        <ToolbarButton title="Zoom in" disabled={!ready} onRun={() => props.onZoomStep(1)}>
          +
        </ToolbarButton>
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="Tools">
        {TOOLS.map((entry) => (
          <ToolbarButton key={entry.tool} title={entry.title} pressed={tool === entry.tool} disabled={!ready} onRun={() => props.onTool(entry.tool)}>
            {entry.label}
          </ToolbarButton>
        ))}
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="Orientation">
        <ToolbarButton title="Rotate left" disabled={!ready} onRun={() => props.onRotate(-90)}>
          ↺
        </ToolbarButton>
        <ToolbarButton title="Rotate right" disabled={!ready} onRun={() => props.onRotate(90)}>
          ↻
        </ToolbarButton>
        <ToolbarButton title="Flip horizontal" pressed={props.flipX} disabled={!ready} onRun={() => props.onFlip('x')}>
          H↔
        </ToolbarButton>
        <ToolbarButton title="Flip vertical" pressed={props.flipY} disabled={!ready} onRun={() => props.onFlip('y')}>
          V↕
        </ToolbarButton>
      </ToolbarGroup>
      <ToolbarSeparator />
      <ToolbarGroup label="History">
        <ToolbarButton title="Undo last edit" disabled={!ready || !props.canUndo} onRun={props.onUndo}>
          undo
        </ToolbarButton>
        <ToolbarButton title="Redo edit" disabled={!ready || !props.canRedo} onRun={props.onRedo}>
          redo
        </ToolbarButton>
        <ToolbarButton title="Reset edits and view" pressed={props.edited} disabled={!ready} onRun={props.onReset}>
          reset
        </ToolbarButton>
      </ToolbarGroup>
    </div>
  );
}
