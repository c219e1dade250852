// The outline panel: the bookmark tree, every section open at first.
import { useState } from 'react';
import { outlineIndent, type OutlineNode } from './outline';

export function OutlinePanel({ outline, onPick }: { outline: readonly OutlineNode[]; onPick(dest: unknown): void }) {
  return (
    <nav aria-label="Outline" data-tl-pdf-outline="" className="w-64 shrink-0 overflow-y-auto border-r border-line bg-panel py-2 text-[12.5px] text-paper">
      <OutlineItems nodes={outline} depth={0} onPick={onPick} />
    </nav>
  );
}

function OutlineItems({ nodes, depth, onPick }: { nodes: readonly OutlineNode[]; depth: number; onPick(dest: unknown): void }) {
  return (
    <ul role={depth === 0 ? 'tree' : 'group'}>
      {nodes.map((node, i) => (
        <OutlineRow key={i} node={node} depth={depth} onPick={onPick} />
      ))}
    </ul>
  );
}

function OutlineRow({ node, depth, onPick }: { node: OutlineNode; depth: number; onPick(dest: unknown): void }) {
  const [open, setOpen] = useState(true);
  const parent = node.items.length > 0;
  return (
    <li role="treeitem" aria-expanded={parent ? open : undefined}>
      <div className="flex items-center" style={{ paddingLeft: outlineIndent(depth) }}>
        {parent ? (
          <button
            type="button"
            className="tl-focus h-6 w-5 shrink-0 text-muted hover:text-paper"
            title={open ? 'Collapse outline section' : 'Expand outline section'}
            aria-label={open ? 'Collapse outline section' : 'Expand outline section'}
            onClick={() => setOpen(!open)}
          >
            {open ? '▾' : '▸'}
          </button>
        ) : (
          <span className="w-5 shrink-0" />
        )}
        <button
          type="button"
          disabled={node.dest === null || node.dest === undefined}
          onClick={() => onPick(node.dest)}
          className="tl-focus min-w-0 flex-1 truncate rounded px-1 py-1 text-left hover:bg-panel-2 disabled:opacity-50 disabled:hover:bg-transparent"
          style={{ fontWeight: node.bold ? 600 : undefined, fontStyle: node.italic ? 'italic' : undefined }}
        >
          {node.title || 'Untitled'}
        </button>
      </div>
      {parent && open && <OutlineItems nodes={node.items} depth={depth + 1} onPick={onPick} />}
    </li>
  );
}
