import { describe, expect, it } from 'vitest';
import { storedZip } from './blank';
import { fixture } from './testFixtures';
import { replacePart, unzip, zipParts } from './unzip';

const text = (bytes: Uint8Array | undefined) => new TextDecoder().decode(bytes);

describe('reading a package', () => {
  it('reads stored parts in directory order', async () => {
    const zip = storedZip([{ name: 'a.xml', text: '<a/>' }, { name: 'dir/b.txt', text: 'béta' }], new Date(2024, 0, 1));
    const parts = await unzip(zip);
    expect([...parts.keys()]).toEqual(['a.xml', 'dir/b.txt']);
    expect(text(parts.get('dir/b.txt'))).toBe('béta');
  });

  it('inflates the deflated parts of a Word file', async () => {
    const parts = await unzip(fixture('report.docx'));
    expect(parts.has('word/media/image1.png')).toBe(true);
    expect(text(parts.get('word/media/image1.png')!.subarray(1, 4))).toBe('PNG');
    expect(text(parts.get('word/footer1.xml'))).toContain('PAGE');
    expect(text(parts.get('word/document.xml'))).toContain('Quarterly report');
  });

  it('refuses what is not a ZIP package', async () => {
    await expect(unzip(new TextEncoder().encode('just some text, long enough to hold an end record'))).rejects.toThrow('not a ZIP package');
  });
});

describe('replacing one part of a package', () => {
  it('writes the new part and copies every other part as it was', async () => {
    const original = fixture('report.docx');
    const replaced = await replacePart(original, 'word/document.xml', new TextEncoder().encode('<w:document>é</w:document>'));
    const [before, after] = [await unzip(original), await unzip(replaced)];
    expect([...after.keys()]).toEqual([...before.keys()]);
    expect(text(after.get('word/document.xml'))).toBe('<w:document>é</w:document>');
    for (const [name, bytes] of before) if (name !== 'word/document.xml') expect(after.get(name), name).toEqual(bytes);
    // The other parts' stored bytes are copied, not compressed again.
    const raw = (bytes: Uint8Array) => new Map(zipParts(bytes).map((part) => [part.name, part.raw]));
    expect(raw(replaced).get('word/styles.xml')).toEqual(raw(original).get('word/styles.xml'));
  });
});
