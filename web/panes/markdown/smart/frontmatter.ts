// YAML front matter shown as a card of its "key: value" lines.
import type { Detector } from './types';

const FIELD = /^([A-Za-z0-9_-]+)\s*:\s*(.*)$/;
const QUOTE = /["']/;

/** The "key: value" fields of a front matter block, with one surrounding quote removed from each value. */
export function frontmatterFields(raw: string): { key: string; value: string }[] {
  const fields: { key: string; value: string }[] = [];
  for (const line of raw.split(/\r?\n/)) {
    const match = FIELD.exec(line.trim());
    if (!match) continue;
    let value = match[2].trim();
    if (value === '') continue;
    if (QUOTE.test(value[0])) value = value.slice(1);
    if (value !== '' && QUOTE.test(value[value.length - 1])) value = value.slice(0, -1);
    fields.push({ key: match[1], value });
  }
  return fields;
}

export const detectFrontmatter: Detector = (nodes, at) => {
  const node = nodes[at];
  if (node?.type !== 'yaml') return null;
  const fields = frontmatterFields(node.value);
  if (fields.length === 0) return null;
  return { kind: 'frontmatter', confidence: 1, consumed: 1, forced: false, data: { fields, raw: node.value } };
};
