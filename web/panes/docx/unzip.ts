// Reads the parts of a ZIP package (a .docx file) by its central directory,
// and writes a package again with one part replaced, every other part copied
// as it was stored. Stored parts are copied, deflated ones inflated and
// deflated by the webview's own compression streams; nothing else (no
// encryption, no ZIP64) occurs in Word files.
import { crc32 } from './blank';

const END_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const STORED = 0;
const DEFLATED = 8;
/** General-purpose flag: sizes and checksum follow the data instead of the local header. */
const TRAILING_SIZES = 0x0008;

/** One part as the central directory lists it. */
export interface ZipPart {
  name: string;
  method: number;
  flags: number;
  time: number;
  date: number;
  crc: number;
  /** The part's bytes as stored, compressed or not. */
  raw: Uint8Array;
  size: number;
}

async function through(data: Uint8Array, transform: ReadableWritablePair<Uint8Array, BufferSource>): Promise<Uint8Array> {
  const source = new ReadableStream<BufferSource>({
    start(controller) {
      controller.enqueue(data as Uint8Array<ArrayBuffer>);
      controller.close();
    },
  });
  return new Uint8Array(await new Response(source.pipeThrough(transform)).arrayBuffer());
}

function endRecord(view: DataView): number {
  // The end record is 22 bytes, followed by a comment of up to 65535 bytes.
  for (let at = view.byteLength - 22; at >= Math.max(0, view.byteLength - 22 - 0xffff); at -= 1) {
    if (view.getUint32(at, true) === END_SIGNATURE) return at;
  }
  throw new Error('not a ZIP package');
}

/** The package's parts in the order of its directory, not yet decompressed. */
export function zipParts(bytes: Uint8Array): ZipPart[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = endRecord(view);
  const count = view.getUint16(end + 10, true);
  let at = view.getUint32(end + 16, true);
  const decoder = new TextDecoder();
  const parts: ZipPart[] = [];
  for (let i = 0; i < count; i += 1) {
    if (view.getUint32(at, true) !== CENTRAL_SIGNATURE) throw new Error('damaged ZIP directory');
    const nameLength = view.getUint16(at + 28, true);
    const name = decoder.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    const compressed = view.getUint32(at + 20, true);
    const local = view.getUint32(at + 42, true);
    const part = {
      name,
      flags: view.getUint16(at + 8, true),
      method: view.getUint16(at + 10, true),
      time: view.getUint16(at + 12, true),
      date: view.getUint16(at + 14, true),
      crc: view.getUint32(at + 16, true),
      size: view.getUint32(at + 24, true),
    };
    at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (name.endsWith('/')) continue;
    if (view.getUint32(local, true) !== LOCAL_SIGNATURE) throw new Error(`damaged ZIP entry ${name}`);
    const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
    parts.push({ ...part, raw: bytes.subarray(start, start + compressed) });
  }
  return parts;
}

/** A part's bytes, decompressed. */
export async function partBytes(part: ZipPart): Promise<Uint8Array> {
  if (part.method === STORED) return part.raw;
  if (part.method === DEFLATED) return through(part.raw, new DecompressionStream('deflate-raw'));
  throw new Error(`ZIP entry ${part.name} uses compression method ${part.method}`);
}

/** The package's parts, name → bytes, in the order of its directory. */
export async function unzip(bytes: Uint8Array): Promise<Map<string, Uint8Array>> {
  const parts = new Map<string, Uint8Array>();
  for (const part of zipParts(bytes)) parts.set(part.name, await partBytes(part));
  return parts;
}

/** The package with the part `name` holding `data` (deflated), every other part copied as it was stored. */
export async function replacePart(bytes: Uint8Array, name: string, data: Uint8Array): Promise<Uint8Array> {
  const encoder = new TextEncoder();
  const replaced = await through(data, new CompressionStream('deflate-raw'));
  const out: Uint8Array[] = [];
  const central: Uint8Array[] = [];
  let offset = 0;
  const parts = zipParts(bytes);
  for (const original of parts) {
    const part = original.name === name ? { ...original, method: DEFLATED, crc: crc32(data), raw: replaced, size: data.length } : original;
    const fileName = encoder.encode(part.name);
    // Sizes go in the headers, so no data descriptor follows; the file name is taken as UTF-8.
    const flags = (part.flags & ~TRAILING_SIZES) | 0x0800;
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, LOCAL_SIGNATURE, true);
    local.setUint16(4, 20, true);
    local.setUint16(6, flags, true);
    local.setUint16(8, part.method, true);
    local.setUint16(10, part.time, true);
    local.setUint16(12, part.date, true);
    local.setUint32(14, part.crc, true);
    local.setUint32(18, part.raw.length, true);
    local.setUint32(22, part.size, true);
    local.setUint16(26, fileName.length, true);
    local.setUint16(28, 0, true);
    out.push(new Uint8Array(local.buffer), fileName, part.raw);

    const header = new DataView(new ArrayBuffer(46));
    header.setUint32(0, CENTRAL_SIGNATURE, true);
    header.setUint16(4, 20, true);
    header.setUint16(6, 20, true);
    header.setUint16(8, flags, true);
    header.setUint16(10, part.method, true);
    header.setUint16(12, part.time, true);
    header.setUint16(14, part.date, true);
    header.setUint32(16, part.crc, true);
    header.setUint32(20, part.raw.length, true);
    header.setUint32(24, part.size, true);
    header.setUint16(28, fileName.length, true);
    header.setUint32(42, offset, true);
    central.push(new Uint8Array(header.buffer), fileName);
    offset += 30 + fileName.length + part.raw.length;
  }
  const directorySize = central.reduce((sum, piece) => sum + piece.length, 0);
  const end = new DataView(new ArrayBuffer(22));
  end.setUint32(0, END_SIGNATURE, true);
  end.setUint16(8, parts.length, true);
  end.setUint16(10, parts.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  const pieces = [...out, ...central, new Uint8Array(end.buffer)];
  const result = new Uint8Array(pieces.reduce((sum, piece) => sum + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    result.set(piece, at);
    at += piece.length;
  }
  return result;
}
