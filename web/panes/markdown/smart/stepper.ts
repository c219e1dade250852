// Numbered steps: an ordered list, perhaps under a heading, that reads like instructions.
import type { List } from 'mdast';
import { plainText } from '../parser';
import { itemTexts } from './comparison';
import type { Detector } from './types';

const HOW_TO = /\b(?:steps?|how\s+to|guide|recipe|instructions?|setup|set\s+up|process|walkthrough|tutorial|procedure|getting\s+started)\b/i;

const VERBS =
  'add allow apply build call change check choose click clone close configure connect copy create define delete deploy disable download edit enable enter export extract fill find fix fold get go import init insert install launch load lock make mark merge move navigate open paste pick place press pull push read register reload remove rename repeat replace restart run save select set ship start stop switch tap test toggle turn type update upload use verify visit wait write';
const IMPERATIVE = new RegExp(`^(?:${VERBS.split(' ').join('|')})\\b`, 'i');

/** Whether a step starts with an imperative verb. */
export function isImperative(step: string): boolean {
  return IMPERATIVE.test(step);
}

/** How sure a list of steps under `title` is a stepper, before hints. */
export function stepperConfidence(title: string | null, steps: readonly string[]): number {
  let confidence = 0.2;
  if (title !== null) confidence += HOW_TO.test(title) ? 0.45 : 0.12;
  const share = steps.filter(isImperative).length / steps.length;
  if (share >= 0.6) confidence += 0.4;
  else if (share >= 0.3) confidence += 0.2;
  if (steps.length >= 3) confidence += 0.1;
  return Math.min(0.95, confidence);
}

const ordered = (node: unknown): node is List => (node as List | undefined)?.type === 'list' && (node as List).ordered === true;

export const detectStepper: Detector = (nodes, at, hint) => {
  const node = nodes[at];
  let title: string | null = null;
  let list: List;
  let consumed = 1;
  if (node?.type === 'heading' && ordered(nodes[at + 1])) {
    title = plainText(node).trim();
    list = nodes[at + 1] as List;
    consumed = 2;
  } else if (ordered(node)) {
    list = node;
  } else {
    return null;
  }
  const steps = itemTexts(list);
  if (steps.length < 2) return null;
  const data = { title, steps };
  if (hint === 'stepper') return { kind: 'stepper', confidence: 1, consumed, forced: true, data };
  return { kind: 'stepper', confidence: stepperConfidence(title, steps), consumed, forced: false, data };
};
