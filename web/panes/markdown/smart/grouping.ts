// Groups the top-level nodes of a source into runs of plain nodes and smart blocks. Every
// detector looks at each position; the surest hit wins, and a hint comment
// ("<!-- tessel: stepper -->") forces its kind for the node after it.
import type { RootContent } from 'mdast';
import { detectCallout } from './callout';
import { detectComparison } from './comparison';
import { detectFaq } from './faq';
import { detectFrontmatter } from './frontmatter';
import { detectRichTable } from './richTable';
import { detectStepper } from './stepper';
import { SMART_KINDS, type Detector, type Group, type SmartHit, type SmartKind } from './types';

/** In this order; a tie keeps the earlier one. */
const DETECTORS: readonly Detector[] = [detectFrontmatter, detectCallout, detectRichTable, detectFaq, detectComparison, detectStepper];

/** A hit this sure becomes a smart block. */
export const SMART_THRESHOLD = 0.6;

const HINT = /<!--\s*tessel\s*:\s*([a-z]+)\s*-->/i;

/** The kind a hint comment names, or null when the node is no hint. */
export function hintOf(node: RootContent): SmartKind | null {
  if (node.type !== 'html') return null;
  const name = HINT.exec(node.value)?.[1].toLowerCase();
  return SMART_KINDS.find((kind) => kind.toLowerCase() === name) ?? null;
}

function strongest(nodes: readonly RootContent[], at: number, hint: SmartKind | null): SmartHit | null {
  let candidate: SmartHit | null = null;
  for (const detect of DETECTORS) {
    const hit = detect(nodes, at, hint);
    if (!hit) continue;
    if (!candidate || hit.confidence > candidate.confidence || hit.forced) candidate = hit;
    if (hit.forced) break;
  }
  return candidate;
}

export function groupNodes(nodes: readonly RootContent[]): Group[] {
  const groups: Group[] = [];
  let plain: RootContent[] = [];
  const close = () => {
    if (plain.length > 0) groups.push({ kind: 'plain', nodes: plain });
    plain = [];
  };
  let hint: SmartKind | null = null;
  let at = 0;
  while (at < nodes.length) {
    const named = hintOf(nodes[at]);
    if (named) {
      hint = named;
      at += 1;
      continue;
    }
    const hit = strongest(nodes, at, hint);
    if (hit && (hit.forced || hit.confidence >= SMART_THRESHOLD)) {
      close();
      groups.push({ kind: 'semantic', hit });
      at += hit.consumed;
    } else if (hit) {
      plain.push(...nodes.slice(at, at + hit.consumed));
      at += hit.consumed;
    } else {
      plain.push(nodes[at]);
      at += 1;
    }
    hint = null;
  }
  close();
  return groups;
}
