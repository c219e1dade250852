// Questions and answers: two or more headings of one depth that start "Q:", "Q." or "Q)".
import type { Heading, RootContent } from 'mdast';
import { plainText } from '../parser';
import type { Detector, SmartData } from './types';

const QUESTION = /^Q[:.)]\s*/i;

/** The question of a heading without its "Q:" marker, or null when the heading asks nothing. */
export function questionOf(node: RootContent | undefined, depth?: number): string | null {
  if (node?.type !== 'heading' || (depth !== undefined && node.depth !== depth)) return null;
  const text = plainText(node).trim();
  const match = QUESTION.exec(text);
  return match ? text.slice(match[0].length) : null;
}

export const detectFaq: Detector = (nodes, at, hint) => {
  const first = questionOf(nodes[at]);
  if (first === null) return null;
  const depth = (nodes[at] as Heading).depth;
  const items: SmartData['faq']['items'] = [];
  let i = at;
  while (i < nodes.length) {
    const question = questionOf(nodes[i], depth);
    if (question === null) break;
    const answer: RootContent[] = [];
    i += 1;
    while (i < nodes.length) {
      const node = nodes[i];
      if (node.type === 'heading' && (node.depth < depth || questionOf(node, depth) !== null)) break;
      answer.push(node);
      i += 1;
    }
    items.push({ question, answer });
    const next = nodes[i];
    if (next?.type === 'heading' && next.depth < depth) break;
  }
  if (items.length < 2) return null;
  const forced = hint === 'faq';
  return { kind: 'faq', confidence: forced ? 1 : 0.9, consumed: i - at, forced, data: { items } };
};
