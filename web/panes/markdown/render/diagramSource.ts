// Which fences are diagrams, and the diagram code each stands for: "mermaid" and "mmd" as they
// are, the others with their diagram's header put in front unless the code already starts with it.

const HEADERS: Readonly<Record<string, { header: string; starts: readonly string[] }>> = (() => {
  const table: [string[], string, string[]?][] = [
    [['flowchart', 'graph'], 'flowchart TD', ['flowchart', 'graph']],
    [['sequence'], 'sequenceDiagram'],
    [['classdiagram', 'class'], 'classDiagram'],
    [['statediagram', 'state'], 'stateDiagram-v2', ['stateDiagram']],
    [['erdiagram', 'er'], 'erDiagram'],
    [['journey'], 'journey'],
    [['gantt'], 'gantt'],
    [['pie'], 'pie'],
    [['gitgraph', 'git'], 'gitGraph'],
    [['mindmap'], 'mindmap'],
    [['timeline'], 'timeline'],
    [['quadrant', 'quadrantchart'], 'quadrantChart'],
    [['requirement', 'requirementdiagram'], 'requirementDiagram'],
    [['sankey'], 'sankey-beta'],
    [['xy', 'xychart'], 'xychart-beta'],
    [['block'], 'block-beta'],
    [['packet'], 'packet-beta'],
  ];
  const out: Record<string, { header: string; starts: readonly string[] }> = {};
  for (const [fences, header, starts] of table) for (const fence of fences) out[fence] = { header, starts: starts ?? [header] };
  return out;
})();

const PASS_THROUGH = new Set(['mermaid', 'mmd']);

/** Whether a fence's language names a diagram. */
export function isDiagramFence(lang: string | null | undefined): boolean {
  const name = (lang ?? '').toLowerCase();
  return PASS_THROUGH.has(name) || Object.hasOwn(HEADERS, name);
}

/** The diagram code of a fenced block whose language names a diagram. */
export function diagramCode(lang: string, code: string): string {
  const name = lang.toLowerCase();
  if (PASS_THROUGH.has(name)) return code;
  const entry = HEADERS[name];
  if (!entry) return code;
  const start = code.trimStart().toLowerCase();
  return entry.starts.some((header) => start.startsWith(header.toLowerCase())) ? code : `${entry.header}\n${code}`;
}
