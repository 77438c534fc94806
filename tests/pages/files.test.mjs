// The shipped files themselves: PNG form and artwork spots, the .ico
// directory, and the pages' encoding and line ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { ROOT, OFFLINE } from './harness.mjs';

const ICONS = path.join(ROOT, 'icons');
const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// Parses a PNG strictly and returns its header, chunk names and pixels.
function readPng(buf) {
  assert.ok(buf.subarray(0, 8).equals(SIGNATURE), 'PNG signature');
  const names = [];
  let pos = 8, ihdr, idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const name = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    assert.equal(buf.readUInt32BE(pos + 8 + len), crc32(buf.subarray(pos + 4, pos + 8 + len)), `${name} CRC`);
    names.push(name);
    if (name === 'IHDR') ihdr = body;
    if (name === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  assert.equal(pos, buf.length, 'nothing after IEND');
  const h = {
    width: ihdr.readUInt32BE(0), height: ihdr.readUInt32BE(4), depth: ihdr[8],
    colorType: ihdr[9], compression: ihdr[10], filter: ihdr[11], interlace: ihdr[12],
  };
  const bpp = h.colorType === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = h.width * bpp;
  assert.equal(raw.length, h.height * (stride + 1), 'image data size');
  const px = Buffer.alloc(h.height * stride);
  for (let y = 0; y < h.height; y++) {
    const f = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= bpp ? px[y * stride + i - bpp] : 0;
      const b = y > 0 ? px[(y - 1) * stride + i] : 0;
      const c = i >= bpp && y > 0 ? px[(y - 1) * stride + i - bpp] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      assert.ok(pred !== undefined, `filter type ${f}`);
      px[y * stride + i] = (x + pred) & 0xff;
    }
  }
  const at = (x, y) => [...px.subarray((y * h.width + x) * bpp, (y * h.width + x + 1) * bpp)];
  return { ...h, names, at };
}

const near = (got, want, tol, what) =>
  assert.ok(got.every((v, i) => Math.abs(v - want[i]) <= tol), `${what}: ${got} vs ${want}`);

const DARK = [0x11, 0x11, 0x11, 255], WHITE = [255, 255, 255, 255], ORANGE = [0xff, 0x6a, 0x1a, 255];

// Spots on the 256 grid of the artwork: what each must show at larger sizes.
const SPOTS = [
  [[128, 6], WHITE, 'tile top edge'],
  [[70, 170], DARK, 'K stem'],
  [[146, 85], DARK, 'K arm'],
  [[130, 175], DARK, 'K leg'],
  [[30, 42], DARK, 'upper-left bracket'],
  [[42, 30], DARK, 'upper-left bracket arm'],
  [[225, 213], DARK, 'lower-right bracket'],
  [[213, 225], DARK, 'lower-right bracket arm'],
  [[225, 42], WHITE, 'no upper-right bracket'],
  [[30, 213], WHITE, 'no lower-left bracket'],
  [[200, 62], ORANGE, 'spark'],
  [[119, 75], WHITE, 'between stem and arm'],
  [[157, 145], WHITE, 'between arm and leg'],
];

function checkIcon(buf, side) {
  const png = readPng(buf);
  assert.deepEqual(png.names, ['IHDR', 'IDAT', 'IEND']);
  assert.deepEqual(
    [png.width, png.height, png.depth, png.colorType, png.compression, png.filter, png.interlace],
    [side, side, 8, 6, 0, 0, 0]);
  assert.equal(png.at(0, 0)[3], 0, 'rounded corner is transparent');
  assert.equal(png.at(side - 1, side - 1)[3], 0, 'rounded corner is transparent');
  near(png.at(side >> 1, side - 1 - Math.floor(side / 64)), WHITE, 0, 'tile bottom');
  if (side >= 48) {
    for (const [[x, y], want, what] of SPOTS) {
      near(png.at(Math.floor(x * side / 256), Math.floor(y * side / 256)), want, side >= 128 ? 24 : 70, `${side}px ${what}`);
    }
  } else {
    // Small sizes: the spark still shows as an orange pixel near its place.
    const c = Math.floor(200 * side / 256), r = Math.floor(62 * side / 256);
    const around = [];
    for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) around.push(png.at(c + dx, r + dy));
    assert.ok(around.some(([R, G, B]) => R > 230 && G < 170 && B < 120), `${side}px spark`);
  }
}

const GROUP = [16, 24, 32, 48, 64, 256];

test('icon images: RGBA PNGs of their size with only IHDR, IDAT, IEND, showing the artwork', () => {
  for (const side of GROUP) checkIcon(fs.readFileSync(path.join(ICONS, `${side}x${side}.png`)), side);
  for (const [name, side] of [['32x32.png', 32], ['128x128.png', 128], ['128x128@2x.png', 256]]) {
    checkIcon(fs.readFileSync(path.join(ICONS, name)), side);
  }
});

test('icon.ico holds the six images as PNGs, 16 to 256, in order', () => {
  const ico = fs.readFileSync(path.join(ICONS, 'icon.ico'));
  assert.deepEqual([ico.readUInt16LE(0), ico.readUInt16LE(2), ico.readUInt16LE(4)], [0, 1, 6]);
  let end = 6 + 16 * 6;
  GROUP.forEach((side, i) => {
    const e = 6 + 16 * i;
    const [w, h, colors, reserved] = [ico[e], ico[e + 1], ico[e + 2], ico[e + 3]];
    const planes = ico.readUInt16LE(e + 4), bits = ico.readUInt16LE(e + 6);
    const size = ico.readUInt32LE(e + 8), offset = ico.readUInt32LE(e + 12);
    const dim = side === 256 ? 0 : side;
    assert.deepEqual([w, h, colors, reserved, planes, bits], [dim, dim, 0, 0, 1, 32], `entry ${i + 1}`);
    assert.equal(offset, end, `entry ${i + 1} follows the one before`);
    const image = ico.subarray(offset, offset + size);
    checkIcon(image, side);
    assert.ok(image.equals(fs.readFileSync(path.join(ICONS, `${side}x${side}.png`))), `entry ${i + 1} file`);
    end = offset + size;
  });
  assert.equal(end, ico.length, 'nothing after the last image');
});

test('logo.png: 192 x 192 RGB with only IHDR, IDAT, IEND, on plain white', () => {
  const png = readPng(fs.readFileSync(path.join(OFFLINE, 'logo.png')));
  assert.deepEqual(png.names, ['IHDR', 'IDAT', 'IEND']);
  assert.deepEqual(
    [png.width, png.height, png.depth, png.colorType, png.compression, png.filter, png.interlace],
    [192, 192, 8, 2, 0, 0, 0]);
  for (const [x, y] of [[0, 0], [191, 0], [0, 191], [191, 191], [96, 2]]) near(png.at(x, y), [255, 255, 255], 0, `white at ${x},${y}`);
  for (const [[x, y], want, what] of SPOTS) {
    near(png.at(Math.floor(x * 0.75), Math.floor(y * 0.75)), want.slice(0, 3), 24, `logo ${what}`);
  }
});

test('pages: UTF-8 with CRLF line ends only', () => {
  for (const name of ['index.html', 'pc-overlay.html', 'pc-panel.html']) {
    const buf = fs.readFileSync(path.join(OFFLINE, name));
    const text = new TextDecoder('utf-8', { fatal: true }).decode(buf);
    assert.ok(!text.startsWith('\uFEFF'), `${name}: no byte-order mark`);
    assert.match(text, /^<!DOCTYPE html>\r\n/, name);
    assert.ok(text.endsWith('\r\n'), `${name} ends with CRLF`);
    assert.equal(text.split('\r\n').length, text.split('\n').length, `${name}: every LF follows a CR`);
    assert.equal(text.split('\r\n').length, text.split('\r').length, `${name}: no lone CR`);
  }
});
