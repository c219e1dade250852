// GitHub-style callouts: a quote whose first line reads "[!NOTE]", "[!TIP]", "[!IMPORTANT]",
// "[!WARNING]" or "[!CAUTION]", with an optional title after it.
import type { Blockquote, Paragraph, RootContent } from 'mdast';
import { plainText } from '../parser';
import type { CalloutType, Detector, SmartData } from './types';

const MARKER = /^\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\](.*)$/;

/** The callout a quote stands for, or null when it is a plain quote. */
export function calloutOf(quote: Blockquote): SmartData['callout'] | null {
  const first = quote.children[0];
  if (first?.type !== 'paragraph') return null;
  const [head, ...rest] = plainText(first).replace(/^\s+/, '').split('\n');
  const match = MARKER.exec(head);
  if (!match) return null;
  const title = match[2].trim();
  const remainder = rest.join('\n').trim();
  const body: RootContent[] = [];
  if (remainder !== '') body.push({ type: 'paragraph', children: [{ type: 'text', value: remainder }] } satisfies Paragraph);
  body.push(...(quote.children.slice(1) as RootContent[]));
  return { type: match[1] as CalloutType, title: title === '' ? null : title, body };
}

export function isCallout(quote: Blockquote): boolean {
  return calloutOf(quote) !== null;
}

export const detectCallout: Detector = (nodes, at) => {
  const node = nodes[at];
  if (node?.type !== 'blockquote') return null;
  const data = calloutOf(node);
  return data ? { kind: 'callout', confidence: 1, consumed: 1, forced: false, data } : null;
};
