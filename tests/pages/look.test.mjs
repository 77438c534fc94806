// How the pages look with the fonts the setup installs: the designed lines
// hold, the emoji are glyphs and not the box a missing glyph gets, and the
// bar's card shadow fades out inside its window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, pageServer } from './harness.mjs';

let browser;
let pages;
before(async () => { browser = await launch(); pages = await pageServer(); });
after(async () => { await browser.close(); await pages.close(); });

const FROZEN = '*, *::before, *::after { animation: none !important; transition: none !important; }';
// A code point that no font has.
const NO_GLYPH = '\u0378';

async function open(name, viewport) {
  const opened = await openPage(browser, `${pages.base}/${name}`, { viewport });
  await opened.page.addStyleTag({ content: FROZEN });
  return opened;
}

const lines = (page, selector) => page.evaluate((s) => {
  const range = document.createRange();
  range.selectNodeContents(document.querySelector(s));
  return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
}, selector);

// The page's picture over a transparent background, as RGBA rows.
async function picture(page, clip) {
  const png = await page.screenshot({ clip, omitBackground: true });
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return { width: canvas.width, height: canvas.height,
             data: Array.from(context.getImageData(0, 0, canvas.width, canvas.height).data) };
  }, png.toString('base64'));
}

// Pixels that differ between the glyph and the box drawn in its place.
async function againstBox(page, clip, swap, undo) {
  const glyph = await picture(page, clip);
  await page.evaluate(swap, NO_GLYPH);
  const box = await picture(page, clip);
  await page.evaluate(undo);
  let differing = 0;
  for (let i = 0; i < glyph.data.length; i += 4) {
    if ([0, 1, 2, 3].some((k) => Math.abs(glyph.data[i + k] - box.data[i + k]) > 24)) ++differing;
  }
  return differing;
}

const rect = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { x: Math.round(r.left), y: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
}, selector);

test('the start page notice: one-line heading and button, two lines of text', async () => {
  const { page, close } = await open('index.html', { width: 1180, height: 800 });
  try {
    await page.evaluate(() => { document.getElementById('off').hidden = false; });
    assert.deepEqual([await lines(page, '#off h1'), await lines(page, '#off p'), await lines(page, '#retry')],
                     [1, 2, 1]);
  } finally { await close(); }
});

test('the pill: one line at its designed height, the robot face a glyph', async () => {
  const { page, close } = await open('pc-overlay.html', { width: 1280, height: 720 });
  try {
    await page.evaluate(() => aiStart());
    assert.equal(await lines(page, '#txt'), 1);
    assert.equal((await rect(page, '#pill')).height, 38);
    const txt = await rect(page, '#txt');
    const differing = await againstBox(page, { ...txt, width: 20 },
      (box) => { const t = document.getElementById('txt'); window.__was = t.textContent; t.textContent = box + window.__was.slice(2); },
      () => { document.getElementById('txt').textContent = window.__was; });
    assert.ok(differing > 20, `robot face drawn like the box: ${differing} pixels differ`);
  } finally { await close(); }
});

test('the bar: its bold line on one line, the face and the stop sign glyphs', async () => {
  const { page, close } = await open('pc-panel.html', { width: 440, height: 76 });
  try {
    assert.deepEqual([await lines(page, '.t b'), await lines(page, '#s')], [1, 1]);
    const dot = await rect(page, '.dot');
    const face = await againstBox(page, { x: dot.x + 8, y: dot.y + 8, width: 18, height: 18 },
      (box) => {
        window.__swap = document.createElement('style');
        window.__swap.textContent = `.dot::after { content: "${box}" !important; }`;
        document.head.append(window.__swap);
      },
      () => window.__swap.remove());
    assert.ok(face > 20, `robot face drawn like the box: ${face} pixels differ`);
    const stop = await rect(page, '#stop');
    const sign = await againstBox(page, { x: stop.x + 8, y: stop.y, width: 22, height: stop.height },
      (box) => { const b = document.getElementById('stop'); window.__was = b.textContent; b.textContent = box + window.__was.slice(1); },
      () => { document.getElementById('stop').textContent = window.__was; });
    assert.ok(sign > 10, `stop sign drawn like the box: ${sign} pixels differ`);
  } finally { await close(); }
});

test("the bar's shadow: under the card and round its corners, nothing at the window's edge", async () => {
  const { page, close } = await open('pc-panel.html', { width: 440, height: 76 });
  try {
    const { width, height, data } = await picture(page, { x: 0, y: 0, width: 440, height: 76 });
    const alpha = (x, y) => data[(y * width + x) * 4 + 3];
    let edge = 0;
    for (let x = 0; x < width; ++x) edge = Math.max(edge, alpha(x, 0), alpha(x, height - 1));
    for (let y = 0; y < height; ++y) edge = Math.max(edge, alpha(0, y), alpha(width - 1, y));
    assert.equal(edge, 0, 'alpha at the window edge');
    const inside = alpha(220, 38);
    assert.ok(alpha(220, 70) > 0 && alpha(220, 70) < inside, `under the card: ${alpha(220, 70)}`);
    assert.ok(alpha(8, 8) < inside / 2, `outside the rounded corner: ${alpha(8, 8)}`);
  } finally { await close(); }
});

// The glow's layers as the page once drew them: inset box shadows of the
// whole viewport, breathing the same way.
const SHADOW_LAYERS = `#ref { position: fixed; inset: 0; }
#ref::before, #ref::after { content: ""; position: absolute; inset: 0; border-radius: 12px;
  animation: breathe 3.2s ease-in-out infinite; }
#ref::before { box-shadow: inset 0 0 0 2px rgba(255, 138, 61, 0.85),
  inset 0 0 60px 12px rgba(255, 106, 31, 0.38), inset 0 0 160px 30px rgba(168, 85, 247, 0.22); }
#ref::after { box-shadow: inset 0 0 0 2px rgba(168, 85, 247, 0.85),
  inset 0 0 70px 14px rgba(168, 85, 247, 0.38), inset 0 0 180px 34px rgba(255, 106, 31, 0.2);
  animation-direction: reverse; }
#pill { display: none; } #glow { transition: none; }`;

// Cut (a screen without a compositor shows only the outer BAND pixels), the
// strips still cover that band at every phase.
test('the glow: its edge strips draw the inset shadows of the whole screen, at every phase, whole and cut', async () => {
  const W = 1280, H = 720;
  const { page, close } = await openPage(browser, `${pages.base}/pc-overlay.html`, { viewport: { width: W, height: H } });
  try {
    await page.addStyleTag({ content: SHADOW_LAYERS });
    await page.evaluate(() => {
      const ref = document.createElement('div');
      ref.id = 'ref';
      document.body.append(ref);
      aiStart();
    });
    const shot = async (hide) => {
      await page.evaluate((h) => {
        document.getElementById('ref').style.visibility = h === 'ref' ? 'hidden' : '';
        document.getElementById('glow').style.visibility = h === 'glow' ? 'hidden' : '';
      }, hide);
      return picture(page, { x: 0, y: 0, width: W, height: H });
    };
    const BAND = 4;
    // The faintest phase (the layers scaled up), half way, and the brightest.
    for (const [cut, at] of [[false, 0], [false, 800], [false, 1600], [true, 0], [true, 800], [true, 1600]]) {
      await page.evaluate((c) => document.documentElement.classList.toggle('cut', c), cut);
      await page.evaluate((t) => document.getAnimations().forEach((a) => {
        if (a.animationName) { a.pause(); a.currentTime = t; }
      }), at);
      const strips = await shot('ref'), shadows = await shot('glow');
      // Premultiplied, as the glow shows over any desktop.
      const value = (p, i, k) => (k === 3 ? p.data[i + 3] : p.data[i + k] * p.data[i + 3] / 255);
      let edge = 0, cornerOff = 0, cornerWorst = 0, lit = 0;
      for (let i = 0; i < strips.data.length; i += 4) {
        const x = (i / 4) % W, y = Math.floor(i / 4 / W);
        if (cut && x >= BAND && y >= BAND && x < W - BAND && y < H - BAND) continue;
        let d = 0;
        for (let k = 0; k < 4; ++k) d = Math.max(d, Math.abs(value(strips, i, k) - value(shadows, i, k)));
        if (shadows.data[i + 3] > 0) ++lit;
        // The rounded corners' anti-aliasing differs by a few pixels.
        if ((x < 24 || x >= W - 24) && (y < 24 || y >= H - 24)) {
          if (d > 8) ++cornerOff;
          cornerWorst = Math.max(cornerWorst, d);
          continue;
        }
        // So does a scaled layer's outermost line.
        if (at !== 1600 && (x < 2 || y < 2 || x >= W - 2 || y >= H - 2)) continue;
        edge = Math.max(edge, d);
      }
      const when = `${cut ? 'cut, ' : ''}at ${at} ms`;
      assert.ok(lit > (cut ? 1.9 * BAND * (W + H) : W * H / 2), `${when} the glow reaches ${lit} pixels`);
      assert.ok(edge <= 6, `${when} a pixel differs by ${edge.toFixed(1)}`);
      assert.ok(cornerOff <= 200 && cornerWorst <= 80,
                `${when} the corners differ: ${cornerOff} pixels, up to ${cornerWorst.toFixed(1)}`);
    }
  } finally { await close(); }
});
