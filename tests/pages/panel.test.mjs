// The control bar: status line as plain text, stop by button and Escape,
// silent when the command bridge fails or is missing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, pageServer, RECORDING_BRIDGE } from './harness.mjs';

let browser;
let pages;
before(async () => { browser = await launch(); pages = await pageServer(); });
after(async () => { await browser.close(); await pages.close(); });

const WINDOW = { width: 440, height: 76 };

function panel(bridge = RECORDING_BRIDGE) {
  return openPage(browser, `${pages.base}/pc-panel.html`, { viewport: WINDOW, bridge });
}

const calls = (page) => page.evaluate(() => window.__calls);

test('at load: texts, layout of the card in a 440 x 76 window', async () => {
  const { page, problems, close } = await panel();
  try {
    const s = await page.evaluate(() => {
      const card = document.querySelector('.p').getBoundingClientRect();
      const dot = document.querySelector('.dot'); // turning: its box, not its rotated bounds
      return {
        title: document.title, lang: document.documentElement.lang,
        bold: document.querySelector('.t b').textContent,
        status: document.getElementById('s').textContent,
        statusTag: document.getElementById('s').tagName,
        button: document.getElementById('stop').textContent,
        card: [card.left, card.top, card.width, card.height],
        dot: [dot.offsetWidth, dot.offsetHeight],
        face: getComputedStyle(document.querySelector('.dot'), '::after').content,
        select: getComputedStyle(document.body).userSelect,
      };
    });
    assert.deepEqual(s, {
      title: 'Kavren AI \u2014 boshqaruv', lang: 'uz',
      bold: 'Kavren AI kompyuterni boshqarmoqda',
      status: 'Tayyorlanmoqda\u2026', statusTag: 'SMALL',
      button: "\u23F9 To'xtatish",
      card: [6, 6, 428, 64], dot: [34, 34], face: '"\u{1F916}"', select: 'none',
    });
    assert.deepEqual(await calls(page), []);
    assert.deepEqual(problems, []);
  } finally { await close(); }
});

test('setStatus sets text and tooltip as plain text', async () => {
  const { page, close } = await panel();
  try {
    for (const text of ['<b>bold</b> & <img src=x onerror="window.__x=1">', "To'xtatilmoqda\u2026", '']) {
      const got = await page.evaluate((t) => {
        window.setStatus && setStatus(t);
        const s = document.getElementById('s');
        return [s.textContent, s.title, s.children.length, window.__x];
      }, text);
      assert.deepEqual(got, [text, text, 0, undefined]);
    }
  } finally { await close(); }
});

test('a long status is cut with an ellipsis and the card keeps its size', async () => {
  const { page, close } = await panel();
  try {
    const long = 'Fayllar papkasida hisobot.docx faylini qidirmoqda va ochmoqda '.repeat(3);
    const m = await page.evaluate((t) => {
      setStatus(t);
      const s = document.getElementById('s');
      const stop = document.getElementById('stop').getBoundingClientRect();
      const card = document.querySelector('.p').getBoundingClientRect();
      return {
        cut: s.scrollWidth > s.clientWidth, overflow: getComputedStyle(s).textOverflow,
        title: s.title, stopInside: stop.right <= card.right, cardWidth: card.width,
      };
    }, long);
    assert.deepEqual(m, { cut: true, overflow: 'ellipsis', title: long, stopInside: true, cardWidth: 428 });
  } finally { await close(); }
});

test('the button and Escape call pc_stop; other keys do not; the page changes nothing itself', async () => {
  const { page, problems, close } = await panel();
  try {
    await page.click('#stop');
    assert.deepEqual(await calls(page), [['pc_stop', {}]]);

    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Escape');
    assert.equal((await calls(page)).length, 2);

    // Escape with the button focused stops once, not twice.
    await page.focus('#stop');
    await page.keyboard.press('Escape');
    assert.equal((await calls(page)).length, 3);

    await page.evaluate(() => document.activeElement.blur());
    for (const key of ['Enter', 'a', 'Backspace', 'F4']) await page.keyboard.press(key);
    assert.equal((await calls(page)).length, 3);

    assert.ok((await calls(page)).every(([c, a]) => c === 'pc_stop' && JSON.stringify(a) === '{}'));
    assert.equal(await page.textContent('#s'), 'Tayyorlanmoqda\u2026');
    assert.deepEqual(problems, []);
  } finally { await close(); }
});

for (const [name, bridge] of [
  ['a refused call', '{ invoke(c, a) { window.__calls.push([c, a]); return Promise.reject(new Error("not allowed")); } }'],
  ['a bridge that throws', '{ invoke(c, a) { window.__calls.push([c, a]); throw new Error("broken"); } }'],
  ['a bridge that returns no promise', '{ invoke(c, a) { window.__calls.push([c, a]); return undefined; } }'],
]) {
  test(`${name} leaves the bar silent and usable`, async () => {
    const { page, problems, close } = await panel(bridge);
    try {
      await page.click('#stop');
      await page.keyboard.press('Escape');
      await page.click('#stop');
      await page.waitForTimeout(200);
      assert.equal((await calls(page)).length, 3);
      assert.equal(await page.textContent('#s'), 'Tayyorlanmoqda\u2026');
      assert.deepEqual(problems, []);
    } finally { await close(); }
  });
}

test('opened outside the program (no bridge): button and Escape raise nothing', async () => {
  const { page, problems, close } = await openPage(browser, `${pages.base}/pc-panel.html`, { viewport: WINDOW });
  try {
    assert.equal(await page.evaluate(() => typeof window.kavren), 'undefined');
    await page.click('#stop');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(200);
    assert.deepEqual(problems, []);
  } finally { await close(); }
});

test('the ring turns every 1.4 s and the face turns back at the same pace', async () => {
  const { page, close } = await panel();
  try {
    const a = await page.evaluate(() => {
      const pick = (s) => [s.animationName, s.animationDuration, s.animationTimingFunction,
        s.animationIterationCount, s.animationDirection];
      const dot = document.querySelector('.dot');
      return [pick(getComputedStyle(dot)), pick(getComputedStyle(dot, '::after'))];
    });
    assert.deepEqual(a, [
      ['spin', '1.4s', 'linear', 'infinite', 'normal'],
      ['spin', '1.4s', 'linear', 'infinite', 'reverse'],
    ]);
  } finally { await close(); }
});

// What each host gives the page to name what it draws: WebKitGTK a message
// handler of its own, WebView2 its one message channel, where the parts come
// as a message that names them.
const DRAWN_HOSTS = {
  webkit: `window.__drawn = [];
    window.webkit = { messageHandlers: { kavren_drawn: {
      postMessage: (parts) => window.__drawn.push(JSON.parse(JSON.stringify(parts))) } } };`,
  webview2: `window.__drawn = [];
    window.chrome = { webview: { addEventListener() {}, postMessage: (message) => {
      const copy = JSON.parse(JSON.stringify(message));
      window.__drawn.push(Object.keys(copy).join() === 'drawn' ? copy.drawn : copy);
    } } };`,
};

for (const [host, init] of Object.entries(DRAWN_HOSTS)) {
  test(`the page names its card as what it draws (${host})`, async () => {
    const { page, problems, close } = await openPage(browser, null, { viewport: WINDOW });
    try {
      await page.addInitScript(init);
      await page.goto(`${pages.base}/pc-panel.html`);
      await page.waitForFunction(() => window.__drawn.length > 0);
      assert.deepEqual(await page.evaluate(() => window.__drawn.at(-1)),
                       [{ x: 6, y: 6, width: 428, height: 64, radius: 18 }]);
      assert.deepEqual(problems, []);
    } finally { await close(); }
  });
}
