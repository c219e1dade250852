// The check a Word document's pane registers: what writing given bytes over
// the file as it was read would lose. Drops are found by comparing the two
// packages (fidelity.ts); the first drop found also has the library write the
// untouched document back once, so that drops it makes unaided can be told
// from the user's own edits. A document restored after a restart comes back as
// the bytes it was to be saved with, so its check compares against the file
// on disk, read when the first write is checked.
import { parseDocx, repackDocx } from '@eigenpal/docx-editor-core/docx';
import { fromProseDoc, toProseDoc } from '@eigenpal/docx-editor-core/prosemirror/conversion';
import { compare, libraryLosses, lossLines, summarise, type Loss, type PackageSummary } from './fidelity';
import type { LossCheck } from './guard';
import { unzip } from './unzip';

const summaryOf = async (bytes: Uint8Array) => summarise(await unzip(bytes));

/** The library's reading of `original` written straight back, as a full rewrite. */
export async function writtenBack(original: Uint8Array): Promise<Uint8Array> {
  const doc = await parseDocx(original.slice(), { preloadFonts: false });
  const back = fromProseDoc(toProseDoc(doc, { styles: doc.package.styles }), doc);
  return new Uint8Array(await repackDocx(back));
}

export function lossCheck(original: Uint8Array | (() => Promise<Uint8Array>)): LossCheck {
  let source: Promise<Uint8Array> | null = null;
  let before: Promise<PackageSummary> | null = null;
  let unaided: Promise<Loss[]> | null = null;
  return async (bytes) => {
    source ??= typeof original === 'function' ? original() : Promise.resolve(original);
    before ??= source.then(summaryOf);
    const read = await before;
    const actual = compare(read, await summaryOf(bytes));
    if (actual.length === 0) return [];
    unaided ??= source.then(writtenBack).then(async (written) => compare(read, await summaryOf(written)));
    return lossLines(libraryLosses(actual, await unaided));
  };
}
