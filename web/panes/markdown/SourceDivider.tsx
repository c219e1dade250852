// The divider between the rendered document and the source drawer, in the Markdown and MDX panes.
import type { PointerEvent as ReactPointerEvent } from 'react';
import { MIN_SOURCE_WIDTH } from './divider';

export interface SourceDividerProps {
  label: string;
  /** The drawer's width in percent. */
  width: number;
  onPointerDown(event: ReactPointerEvent): void;
}

export function SourceDivider({ label, width, onPointerDown }: SourceDividerProps) {
  return (
    <div
      role="separator"
      tabIndex={0}
      aria-orientation="vertical"
      aria-valuemin={MIN_SOURCE_WIDTH}
      aria-valuenow={width}
      aria-label={label}
      onPointerDown={onPointerDown}
      className="tl-focus w-1.5 shrink-0 cursor-col-resize bg-transparent hover:bg-line"
    />
  );
}
