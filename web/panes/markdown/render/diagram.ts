// Diagrams drawn from fenced code. The diagram library loads on first use; every render first
// sets it up with the page's theme, and renders run one after another. A change of the theme
// draws every diagram on the page again.
import { h } from './dom';
import { diagramConfig, readDiagramTheme, themeKey } from './diagramTheme';
import { fitDiagram } from './diagramFit';
import { sanitizeSvg } from './sanitize';
import type { Scope } from './scope';

type Mermaid = typeof import('mermaid').default;

let library: Promise<Mermaid> | null = null;
/** Renders run one at a time, each after the previous one settled. */
let queue: Promise<unknown> = Promise.resolve();
/** Diagram ids are unique across the front end. */
let counter = 0;

function loadMermaid(): Promise<Mermaid> {
  library ??= import('mermaid').then((module) => module.default);
  return library;
}

/** The SVG of `code` drawn in the page's current theme. */
export function renderDiagram(code: string): Promise<string> {
  const run = queue.then(async () => {
    const mermaid = await loadMermaid();
    mermaid.initialize(diagramConfig(readDiagramTheme()));
    const id = `mmd-${++counter}`;
    try {
      const { svg } = await mermaid.render(id, code);
      return svg;
    } finally {
      // A failed render can leave its scratch element in the page.
      document.getElementById(`d${id}`)?.remove();
    }
  });
  queue = run.catch(() => undefined);
  return run;
}

// One watcher of the theme for all diagrams.
const redraws = new Set<() => void>();
let observer: MutationObserver | null = null;
let lastKey = '';

function watchTheme(redraw: () => void): () => void {
  redraws.add(redraw);
  if (!observer && typeof MutationObserver === 'function') {
    lastKey = themeKey(readDiagramTheme());
    observer = new MutationObserver(() => {
      const key = themeKey(readDiagramTheme());
      if (key === lastKey) return;
      lastKey = key;
      for (const fn of [...redraws]) fn();
    });
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ['data-theme', 'style'] });
  }
  return () => {
    redraws.delete(redraw);
    if (redraws.size === 0) {
      observer?.disconnect();
      observer = null;
    }
  };
}

function showSvg(box: HTMLElement, svg: string): void {
  box.innerHTML = sanitizeSvg(svg);
  const drawing = box.querySelector('svg');
  if (!drawing) return;
  fitDiagram(drawing);
  requestAnimationFrame(() => {
    if (drawing.isConnected) fitDiagram(drawing);
  });
}

/** A diagram centred in a box that scrolls, drawn once it comes near the view. */
export function diagramView(code: string, scope: Scope): HTMLElement {
  const box = h('div', { class: 'tl-mermaid', 'data-tl-diagram': '' }, h('span', { class: 'tl-md-muted' }, 'rendering diagram…'));
  let generation = 0;
  const draw = () => {
    const mine = ++generation;
    renderDiagram(code).then(
      (svg) => {
        if (scope.alive && mine === generation) showSvg(box, svg);
      },
      (error: unknown) => {
        if (!scope.alive || mine !== generation) return;
        const message = error instanceof Error ? error.message : String(error);
        box.replaceChildren(h('pre', { class: 'tl-md-diagram-error' }, `diagram error: ${message}\n${code}`));
      },
    );
  };
  scope.whenNear(box, () => {
    draw();
    scope.onDispose(watchTheme(draw));
  });
  return box;
}
