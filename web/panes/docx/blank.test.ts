import { describe, expect, it } from 'vitest';
import { blankDocx, blankDocxBase64, crc32, dosDateTime } from './blank';

interface Entry {
  name: string;
  method: number;
  crc: number;
  size: number;
  text: string;
  time: number;
  date: number;
  offset: number;
}

/** Reads a ZIP from its central directory, checking each local header against it. */
function readZip(bytes: Uint8Array): Entry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = bytes.length - 22;
  expect(view.getUint32(end, true)).toBe(0x06054b50);
  expect(view.getUint16(end + 20, true)).toBe(0);
  const count = view.getUint16(end + 10, true);
  const dirSize = view.getUint32(end + 12, true);
  let at = view.getUint32(end + 16, true);
  expect(at + dirSize).toBe(end);
  const decoder = new TextDecoder();
  const entries: Entry[] = [];
  for (let i = 0; i < count; i += 1) {
    expect(view.getUint32(at, true)).toBe(0x02014b50);
    const nameLength = view.getUint16(at + 28, true);
    const entry = {
      name: decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
      method: view.getUint16(at + 10, true),
      time: view.getUint16(at + 12, true),
      date: view.getUint16(at + 14, true),
      crc: view.getUint32(at + 16, true),
      size: view.getUint32(at + 24, true),
      offset: view.getUint32(at + 42, true),
      text: '',
    };
    const local = entry.offset;
    expect(view.getUint32(local, true)).toBe(0x04034b50);
    expect(view.getUint16(local + 4, true)).toBe(20);
    expect(view.getUint16(local + 6, true)).toBe(0);
    expect(view.getUint32(local + 14, true)).toBe(entry.crc);
    expect(view.getUint16(local + 28, true)).toBe(0);
    const dataStart = local + 30 + view.getUint16(local + 26, true);
    entry.text = decoder.decode(bytes.subarray(dataStart, dataStart + entry.size));
    entries.push(entry);
    at += 46 + nameLength;
  }
  return entries;
}

describe('blank Word document', () => {
  const now = new Date(2026, 11, 16, 14, 30, 59);

  it('crc32 matches the standard check value', () => {
    expect(crc32(new TextEncoder().encode('123456789'))).toBe(0xcbf43926);
  });

  it.each([
    [new Date(2026, 11, 16, 14, 30, 59), { time: (14 << 11) | (30 << 5) | 29, date: (46 << 9) | (12 << 5) | 16 }],
    [new Date(1975, 0, 2, 0, 0, 1), { time: 0, date: (0 << 9) | (1 << 5) | 2 }],
  ])('DOS time of %s', (date, expected) => {
    expect(dosDateTime(date)).toEqual(expected);
  });

  it('is a stored ZIP of the seven parts in order, each with a matching checksum', () => {
    const entries = readZip(blankDocx(now));
    expect(entries.map((e) => e.name)).toEqual([
      '[Content_Types].xml',
      '_rels/.rels',
      'word/_rels/document.xml.rels',
      'word/document.xml',
      'word/styles.xml',
      'docProps/core.xml',
      'docProps/app.xml',
    ]);
    const stamp = dosDateTime(now);
    for (const entry of entries) {
      expect(entry.method).toBe(0);
      expect(entry.crc).toBe(crc32(new TextEncoder().encode(entry.text)));
      expect([entry.time, entry.date]).toEqual([stamp.time, stamp.date]);
    }
  });

  it('parts parse as XML and carry the page, style and property values', () => {
    const parts = new Map(readZip(blankDocx(now)).map((e) => [e.name, new DOMParser().parseFromString(e.text, 'application/xml')]));
    for (const [name, xml] of parts) expect(xml.getElementsByTagName('parsererror'), name).toHaveLength(0);
    const document = parts.get('word/document.xml')!;
    expect(document.getElementsByTagName('w:t')).toHaveLength(1);
    expect(document.getElementsByTagName('w:pgSz')[0]!.getAttribute('w:w')).toBe('12240');
    expect(document.getElementsByTagName('w:pgMar')[0]!.getAttribute('w:gutter')).toBe('0');
    expect(parts.get('word/styles.xml')!.getElementsByTagName('w:sz')[0]!.getAttribute('w:val')).toBe('22');
    const core = parts.get('docProps/core.xml')!;
    expect(core.getElementsByTagName('dc:creator')[0]!.textContent).toBe('Tessel');
    expect(core.getElementsByTagName('dcterms:created')[0]!.textContent).toBe(now.toISOString().slice(0, 19) + 'Z');
    expect(parts.get('docProps/app.xml')!.getElementsByTagName('AppVersion')[0]!.textContent).toBe('1.0.0');
    const rels = parts.get('_rels/.rels')!.getElementsByTagName('Relationship');
    expect([...rels].map((r) => [r.getAttribute('Id'), r.getAttribute('Target')])).toEqual([
      ['rId1', 'word/document.xml'],
      ['rId2', 'docProps/core.xml'],
      ['rId3', 'docProps/app.xml'],
    ]);
  });

  it('Base64 decodes to the same package', () => {
    const bytes = Uint8Array.from(atob(blankDocxBase64(now)), (c) => c.charCodeAt(0));
    expect(bytes).toEqual(blankDocx(now));
  });
});
