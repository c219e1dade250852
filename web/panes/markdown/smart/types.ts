// Smart blocks: patterns in the syntax tree that render as something richer than their nodes
// (a front matter card, a callout, steps, a comparison, questions and answers, a sortable
// table). Each detector looks at one position of a node list and answers a hit or nothing.
import type { RootContent } from 'mdast';

export type SmartKind = 'frontmatter' | 'callout' | 'stepper' | 'comparison' | 'faq' | 'richTable';

export const SMART_KINDS: readonly SmartKind[] = ['frontmatter', 'callout', 'stepper', 'comparison', 'faq', 'richTable'];

export type CalloutType = 'NOTE' | 'TIP' | 'IMPORTANT' | 'WARNING' | 'CAUTION';
export type Alignment = 'left' | 'right' | 'center' | null;

export interface SmartData {
  frontmatter: { fields: { key: string; value: string }[]; raw: string };
  callout: { type: CalloutType; title: string | null; body: RootContent[] };
  stepper: { title: string | null; steps: string[] };
  comparison: { left: { title: string; items: string[] }; right: { title: string; items: string[] }; tone: 'neutral' | 'pro-con' };
  faq: { items: { question: string; answer: RootContent[] }[] };
  richTable: { headers: string[]; rows: string[][]; numericColumns: boolean[]; align: Alignment[] };
}

/** A detector's answer: what it found, how sure it is, how many nodes it covers. */
export type SmartHit = {
  [K in SmartKind]: { kind: K; confidence: number; consumed: number; data: SmartData[K]; forced: boolean };
}[SmartKind];

/** Looks at `nodes[at]` (and what follows) under the hint comment in force, if any. */
export type Detector = (nodes: readonly RootContent[], at: number, hint: SmartKind | null) => SmartHit | null;

/** Top-level nodes grouped for rendering: runs of plain nodes and smart blocks. */
export type Group = { kind: 'plain'; nodes: RootContent[] } | { kind: 'semantic'; hit: SmartHit };
