// The overlay: body classes, pill text, labels, the 48-unit cut, busy timer.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, pageServer } from './harness.mjs';

let browser;
let pages;
before(async () => { browser = await launch(); pages = await pageServer(); });
after(async () => { await browser.close(); await pages.close(); });

const ROBOT = '\u{1F916} ';

async function overlay(opts = {}) {
  return openPage(browser, `${pages.base}/pc-overlay.html`, { viewport: { width: 1280, height: 720 }, ...opts });
}

const state = (page) => page.evaluate(() => ({
  classes: [...document.body.classList].sort().join(' '),
  text: document.getElementById('txt').textContent,
}));

test('at load: no state, "Kavren AI" in the pill, glow and pill invisible', async () => {
  const { page, problems, close } = await overlay();
  try {
    const s = await page.evaluate(() => ({
      title: document.title,
      lang: document.documentElement.lang,
      classes: document.body.className,
      text: document.getElementById('txt').textContent,
      glow: getComputedStyle(document.getElementById('glow')).opacity,
      pill: getComputedStyle(document.getElementById('pill')).opacity,
      pillShift: new DOMMatrix(getComputedStyle(document.getElementById('pill')).transform).m42,
      viewportMeta: document.querySelector('meta[name=viewport]'),
      bg: getComputedStyle(document.body).backgroundColor,
    }));
    assert.deepEqual(s, {
      title: 'Kavren AI', lang: 'uz', classes: '', text: 'Kavren AI', glow: '0', pill: '0',
      pillShift: -12, viewportMeta: null, bg: 'rgba(0, 0, 0, 0)',
    });
    assert.deepEqual(problems, []);
  } finally { await close(); }
});

test('aiStart shows the glow and pill; aiStop hides them', async () => {
  const { page, close } = await overlay();
  try {
    await page.evaluate(() => window.aiStart && aiStart());
    assert.deepEqual(await state(page), { classes: 'on', text: `${ROBOT}Kavren AI ishlamoqda` });
    // After the 0.6 s fade.
    await page.waitForFunction(() =>
      getComputedStyle(document.getElementById('glow')).opacity === '1' &&
      getComputedStyle(document.getElementById('pill')).opacity === '1' &&
      new DOMMatrix(getComputedStyle(document.getElementById('pill')).transform).m42 === 0,
    null, { timeout: 3000 });
    await page.evaluate(() => aiStop());
    assert.deepEqual(await state(page), { classes: '', text: `${ROBOT}Kavren AI ishlamoqda` });
    await page.waitForFunction(() =>
      getComputedStyle(document.getElementById('glow')).opacity === '0' &&
      getComputedStyle(document.getElementById('pill')).opacity === '0', null, { timeout: 3000 });
  } finally { await close(); }
});

test('aiAct labels every kind, with the general label for the rest', async () => {
  const { page, close } = await overlay();
  try {
    const cases = [
      ['type', 'salom', 'Yozmoqda: salom'],
      ['key', 'ctrl+s', 'Tugma: ctrl+s'],
      ['launch', 'notepad', 'Ochmoqda: notepad'],
      ['open', 'C:\\Users', 'Ochmoqda: C:\\Users'],
      ['find', 'hisobot', 'Qidirmoqda: hisobot'],
      ['list', 'desktop', "Papkani ko'rmoqda: desktop"],
      ['scroll', '', 'Aylantirmoqda'],
      ['click', '', 'Ishlamoqda'],
      ['double_click', 'x', 'Ishlamoqda: x'],
      ['drag', '', 'Ishlamoqda'],
      ['constructor', '', 'Ishlamoqda'],
      ['toString', 'a', 'Ishlamoqda: a'],
      ['TYPE', '', 'Ishlamoqda'],
      [undefined, undefined, 'Ishlamoqda'],
      ['find', '<b>a</b> & b', 'Qidirmoqda: <b>a</b> & b'],
    ];
    for (const [kind, text, shown] of cases) {
      const got = await page.evaluate(([k, t]) => {
        aiAct(-1, -1, k, t);
        return [document.getElementById('txt').textContent, document.getElementById('txt').children.length];
      }, [kind, text]);
      assert.deepEqual(got, [ROBOT + shown, 0], `kind ${kind}, text ${text}`);
    }
  } finally { await close(); }
});

test('the text is cut at 48 UTF-16 code units, inside an emoji if need be', async () => {
  const { page, close } = await overlay();
  try {
    const letters = 'abcdefghij'.repeat(6);
    const emoji = 'x'.repeat(47) + '\u{1F600}end';
    const exact = 'y'.repeat(48);
    const got = await page.evaluate(([a, b, c]) => {
      const out = [];
      for (const t of [a, b, c]) { aiAct(5, 5, 'type', t); out.push(document.getElementById('txt').textContent); }
      return out;
    }, [letters, emoji, exact]);
    assert.equal(got[0], `${ROBOT}Yozmoqda: ${letters.slice(0, 48)}`);
    assert.equal(got[1], `${ROBOT}Yozmoqda: ${'x'.repeat(47)}\uD83D`);
    assert.equal(got[2], `${ROBOT}Yozmoqda: ${exact}`);
  } finally { await close(); }
});

test('busy lasts until 1,400 ms after the last aiAct; aiStart keeps it, aiStop ends it', async () => {
  const { page, close } = await overlay({ clock: Date.now() });
  try {
    // aiAct before any aiStart still shows the overlay.
    await page.evaluate(() => aiAct(1, 2, 'click', ''));
    assert.equal((await state(page)).classes, 'busy on');
    for (let i = 0; i < 4; i++) {
      await page.clock.runFor(500);
      assert.equal((await state(page)).classes, 'busy on', `after ${(i + 1) * 500} ms`);
      await page.evaluate(() => aiAct(-1, -1, 'type', 'a'));
    }
    await page.evaluate(() => aiStart());
    assert.equal((await state(page)).classes, 'busy on', 'aiStart leaves busy alone');
    await page.clock.runFor(1399);
    assert.equal((await state(page)).classes, 'busy on');
    await page.clock.runFor(1);
    assert.equal((await state(page)).classes, 'on');

    // aiStop while busy: everything goes, and the pending timer changes nothing later.
    await page.evaluate(() => aiAct(-1, -1, 'scroll', ''));
    await page.evaluate(() => aiStop());
    assert.equal((await state(page)).classes, '');
    await page.clock.runFor(2000);
    assert.equal((await state(page)).classes, '');
  } finally { await close(); }
});

test('breathing pace: 3.2 s on, 1.1 s busy; the violet layer runs reversed', async () => {
  const { page, close } = await overlay();
  try {
    // Each layer of the glow is drawn as four strips along the screen's edges.
    const anim = () => page.evaluate(() => {
      const pick = (s) => [s.animationName, s.animationDuration, s.animationDirection, s.animationIterationCount].join(' ');
      const layers = [...document.querySelectorAll('#glow canvas')].map((c) => pick(getComputedStyle(c)));
      return {
        first: [...new Set(layers.slice(0, 4))],
        second: [...new Set(layers.slice(4))],
        count: layers.length,
        orb: pick(getComputedStyle(document.querySelector('.orb'))),
      };
    });
    await page.evaluate(() => aiStart());
    assert.deepEqual(await anim(), {
      first: ['breathe 3.2s normal infinite'],
      second: ['breathe 3.2s reverse infinite'],
      count: 8,
      orb: 'orb 3.2s normal infinite',
    });
    await page.evaluate(() => aiAct(-1, -1, 'key', 'enter'));
    assert.deepEqual(await anim(), {
      first: ['breathe 1.1s normal infinite'],
      second: ['breathe 1.1s reverse infinite'],
      count: 8,
      orb: 'orb 1.1s normal infinite',
    });
  } finally { await close(); }
});

test('a long status is cut at the pill edge, the pill at most 70% wide', async () => {
  const { page, close } = await overlay();
  try {
    await page.evaluate(() => aiAct(-1, -1, 'type', 'W'.repeat(48)));
    await page.evaluate(() => { document.getElementById('txt').textContent += ' and much more text '.repeat(20); });
    const m = await page.evaluate(() => {
      const pill = document.getElementById('pill').getBoundingClientRect();
      const txt = document.getElementById('txt');
      const cs = getComputedStyle(document.getElementById('pill'));
      return {
        // The 70% bounds the content box, as max-width does.
        contentWidth: parseFloat(cs.width),
        pillWidth: pill.width, centre: pill.left + pill.width / 2, vw: innerWidth,
        cut: txt.scrollWidth > txt.clientWidth,
        overflow: getComputedStyle(txt).textOverflow,
        txtRight: txt.getBoundingClientRect().right, pillRight: pill.right,
      };
    });
    assert.ok(Math.abs(m.contentWidth - 0.7 * m.vw) < 1, `pill ${m.contentWidth} of ${m.vw}`);
    assert.ok(Math.abs(m.centre - m.vw / 2) < 1, 'centred');
    assert.ok(m.cut);
    assert.equal(m.overflow, 'ellipsis');
    assert.ok(m.txtRight <= m.pillRight);
  } finally { await close(); }
});

test('the overlay takes no pointer events', async () => {
  const { page, close } = await overlay();
  try {
    await page.evaluate(() => aiStart());
    const hits = await page.evaluate(() => {
      const r = document.getElementById('pill').getBoundingClientRect();
      return [
        getComputedStyle(document.body).pointerEvents,
        getComputedStyle(document.getElementById('pill')).pointerEvents,
        document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.id ?? null,
        document.elementFromPoint(640, 360)?.id ?? null,
      ];
    });
    assert.equal(hits[0], 'none');
    assert.equal(hits[1], 'none');
    assert.notEqual(hits[2], 'pill');
    assert.notEqual(hits[2], 'txt');
    assert.notEqual(hits[3], 'glow');
  } finally { await close(); }
});

// The host cuts the window down to what the page names when the screen
// cannot show transparency: the glow's edge and the pill where it rests.
const DRAWN_HOST = `window.__drawn = [];
  window.webkit = { messageHandlers: { kavren_drawn: {
    postMessage: (parts) => window.__drawn.push(JSON.parse(JSON.stringify(parts))) } } };`;
// WebView2 has one message channel for the bridge and the parts alike.
const WEBVIEW2_HOST = `window.__posted = [];
  window.chrome = { webview: { addEventListener() {},
    postMessage: (message) => window.__posted.push(JSON.parse(JSON.stringify(message))) } };`;

test('on WebView2 the page names its parts as a message of their own', async () => {
  const { page, problems, close } = await overlay();
  try {
    await page.addInitScript(WEBVIEW2_HOST);
    await page.goto(`${pages.base}/pc-overlay.html`);
    await page.waitForFunction(() => window.__posted.length > 0);
    const [message] = await page.evaluate(() => window.__posted);
    assert.deepEqual(Object.keys(message), ['drawn']);
    assert.deepEqual(message.drawn[0], { x: 0, y: 0, width: 1280, height: 720, radius: 12, band: 4 });
    assert.equal(message.drawn.length, 2);
    assert.deepEqual(problems, []);
  } finally { await close(); }
});

// A page the host hides: its timers may not be held back (WebView2 runs
// without background throttling), so its loop stops until it shows again.
const HIDDEN = `window.__hidden = true;
  Object.defineProperty(document, 'hidden', { get: () => window.__hidden });
  Object.defineProperty(document, 'visibilityState',
                        { get: () => (window.__hidden ? 'hidden' : 'visible') });
  window.__timers = 0;
  const setTimer = window.setTimeout;
  window.setTimeout = function () { window.__timers++; return setTimer.apply(window, arguments); };`;

for (const file of ['pc-overlay.html', 'pc-panel.html']) {
  test(`hidden, ${file} wakes for nothing until it is shown`, async () => {
    const { page, problems, close } = await overlay();
    try {
      await page.addInitScript(HIDDEN);
      await page.goto(`${pages.base}/${file}`);
      await page.waitForTimeout(300);
      const hidden = await page.evaluate(() => window.__timers);
      await page.waitForTimeout(500);
      assert.equal(await page.evaluate(() => window.__timers), hidden);
      await page.evaluate(() => {
        window.__hidden = false;
        document.dispatchEvent(new Event('visibilitychange'));
      });
      await page.waitForFunction((n) => window.__timers > n + 5, hidden, { timeout: 2000 });
      assert.deepEqual(problems, []);
    } finally { await close(); }
  });
}

test('the page names the edge and the pill where it rests, and follows both', async () => {
  const { page, problems, close } = await openPage(browser, null, { viewport: { width: 1280, height: 720 } });
  try {
    await page.addInitScript(DRAWN_HOST);
    await page.goto(`${pages.base}/pc-overlay.html`);
    const pillNow = () => page.evaluate(() => {
      const r = document.getElementById('pill').getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height, radius: r.height / 2 };
    });
    const last = () => page.evaluate(() => window.__drawn.at(-1));
    const near = (a, b) => Object.keys(b).every((k) => Math.abs(a[k] - b[k]) < 0.01);
    await page.waitForFunction(() => window.__drawn.length > 0);
    let [edge, pill] = await last();
    assert.deepEqual(edge, { x: 0, y: 0, width: 1280, height: 720, radius: 12, band: 4 });

    // Where the pill comes to rest once shown.
    await page.evaluate(() => aiStart());
    await page.waitForFunction(() =>
      new DOMMatrix(getComputedStyle(document.getElementById('pill')).transform).m42 === 0);
    await page.waitForFunction(() => window.__drawn.at(-1)[1].width > 150);
    [edge, pill] = await last();
    assert.ok(near(pill, await pillNow()), JSON.stringify([pill, await pillNow()]));

    // A longer caption widens it.
    await page.evaluate(() => aiAct(-1, -1, 'type', 'x'.repeat(40)));
    await page.waitForFunction((w) => window.__drawn.at(-1)[1].width > w, pill.width);
    [edge, pill] = await last();
    assert.ok(near(pill, await pillNow()), JSON.stringify([pill, await pillNow()]));

    // A new viewport moves the edge and the pill's centre.
    await page.setViewportSize({ width: 1000, height: 600 });
    await page.waitForFunction(() => window.__drawn.at(-1)[0].width === 1000);
    [edge, pill] = await last();
    assert.deepEqual(edge, { x: 0, y: 0, width: 1000, height: 600, radius: 12, band: 4 });
    assert.ok(near(pill, await pillNow()), JSON.stringify([pill, await pillNow()]));
    assert.deepEqual(problems, []);
  } finally { await close(); }
});
