// Reading the files the game writes, to compare the page's with the native program's:
// PNG pictures (palette and pixels, or RGB), WAV sound (samples) and text as the page shows it.
import { deflateSync, inflateSync } from 'node:zlib';

// A PNG's size, colour type, palette and unfiltered rows (non-interlaced, 8 bits or fewer a sample).
function pngRows(bytes) {
  if (bytes.toString('latin1', 1, 4) !== 'PNG') throw new Error('not a PNG file');
  let at = 8, width = 0, height = 0, depth = 0, type = 0;
  const palette = [];
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      if (body[12] !== 0) throw new Error('interlaced PNG');
    } else if (kind === 'PLTE') {
      for (let i = 0; i + 2 < body.length; i += 3) palette.push([body[i], body[i + 1], body[i + 2]]);
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width * depth * channels / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rows.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    const bpp = Math.max(1, depth * channels / 8);
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? out[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = p & 0xFF;
    }
  }
  return { width, height, depth, type, palette, rows, stride };
}

// An indexed PNG's size, palette ([r, g, b] each) and pixels (palette indices, row-major).
export function decodeIndexedPng(bytes) {
  const { width, height, depth, type, palette, rows, stride } = pngRows(bytes);
  if (type !== 3) throw new Error('PNG colour type ' + type + ', not indexed');
  const pixels = new Uint8Array(width * height);
  const perByte = 8 / depth, mask = (1 << depth) - 1;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const byte = rows[y * stride + Math.floor(x / perByte)];
      pixels[y * width + x] = depth === 8 ? byte : (byte >> (8 - depth * (x % perByte + 1))) & mask;
    }
  return { width, height, palette, pixels };
}

// An 8-bit RGB PNG's size and pixels (r, g, b each, row-major).
export function decodeRgbPng(bytes) {
  const { width, height, depth, type, rows } = pngRows(bytes);
  if (type !== 2 || depth !== 8) throw new Error(`PNG colour type ${type}, depth ${depth}, not 8-bit RGB`);
  return { width, height, rgb: rows };
}

// The samples of a WAV file: its data chunk, and the format chunk that says what they are.
export function wavSamples(bytes) {
  if (bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'WAVE') throw new Error('not a WAV file');
  let at = 12, format = null, data = null;
  while (at + 8 <= bytes.length) {
    const kind = bytes.toString('latin1', at, at + 4);
    const length = bytes.readUInt32LE(at + 4);
    if (kind === 'fmt ') format = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'data') data = bytes.subarray(at + 8, at + 8 + length);
    at += 8 + length + (length & 1);
  }
  if (!format || !data) throw new Error('WAV file without format or data');
  return { format, data };
}

// Code page 437 as Unicode, for bytes 128-255.
const HIGH = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

// What the page's #output shows for these bytes of standard output.
export function shownOutput(bytes) {
  let text = '';
  for (const b of bytes) text += b < 128 ? String.fromCharCode(b) : HIGH[b - 128];
  return text.replace(/\r\n/g, '\n');
}

// The tones in 16-bit samples: stretches that reach above threshold with no quiet gap of
// more than maxGap samples inside, as [first, end) sample positions.
export function findTones(data, threshold = 2000, maxGap = 12) {
  const samples = new Int16Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.length));
  const tones = [];
  let first = -1, last = -1;
  for (let i = 0; i < samples.length; i++) {
    if (Math.abs(samples[i]) <= threshold) continue;
    if (first >= 0 && i - last > maxGap) {
      tones.push([first, last + 1]);
      first = -1;
    }
    if (first < 0) first = i;
    last = i;
  }
  if (first >= 0) tones.push([first, last + 1]);
  return tones;
}

// An 8-bit indexed PNG of these palette indices, for pictures the tests make.
export function encodeIndexedPng(width, height, palette, pixels) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 3;
  const rows = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) rows[y * (width + 1) + 1 + x] = pixels[y * width + x];
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                        chunk('PLTE', Buffer.from(palette.flat())), chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xFFFFFFFF) >>> 0;
}
