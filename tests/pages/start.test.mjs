// The start page: probe, replacement by the service, offline notice, retry.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, pageServer, serviceServer, closedPort } from './harness.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser.close(); });

const NOTICE_HEADING = "Internet yo'q";
const NOTICE_TEXT = "Kavren AI ishlashi uchun internet kerak. Ulanishni tekshirib, qayta urinib ko'ring.";

// Which of spinner and notice is shown, by their hidden attributes and layout.
async function shown(page) {
  return page.evaluate(() => ({
    ring: !document.getElementById('ring').hidden && document.getElementById('ring').offsetParent !== null,
    off: !document.getElementById('off').hidden && document.getElementById('off').offsetParent !== null,
  }));
}

async function withService(answer, fn, opts = {}) {
  const svc = await serviceServer(answer);
  const pages = await pageServer({ app: svc.app });
  const p = await openPage(browser, null, opts);
  try {
    await fn({ svc, pages, ...p });
  } finally {
    await p.close();
    await pages.close();
    await svc.close();
  }
}

test('document, elements and texts as shipped', async () => {
  await withService('hold', async ({ page, pages }) => {
    await page.goto(`${pages.base}/index.html`);
    const doc = await page.evaluate(() => ({
      title: document.title,
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      img: [document.querySelector('.box img').getAttribute('src'), document.querySelector('.box img').alt],
      logoLoaded: document.querySelector('.box img').naturalWidth,
      heading: document.querySelector('#off h1').textContent,
      para: document.querySelector('#off p').textContent,
      button: document.getElementById('retry').textContent,
      offHidden: document.getElementById('off').hasAttribute('hidden'),
      bodyBg: getComputedStyle(document.body).backgroundColor,
      ringAnim: (() => { const s = getComputedStyle(document.getElementById('ring'));
        return [s.animationName, s.animationDuration, s.animationTimingFunction, s.animationIterationCount,
          s.width, s.borderTopColor, s.borderRightColor]; })(),
    }));
    assert.deepEqual(doc, {
      title: 'Kavren AI', lang: 'uz', charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1',
      img: ['logo.png', 'Kavren AI'], logoLoaded: 192,
      heading: NOTICE_HEADING, para: NOTICE_TEXT, button: 'Qayta urinish',
      offHidden: true, bodyBg: 'rgb(11, 13, 16)',
      ringAnim: ['r', '0.9s', 'linear', 'infinite', '34px', 'rgb(255, 106, 31)', 'rgba(255, 106, 31, 0.2)'],
    });
  });
});

test('probe: no-cors, uncached, time-stamped address under the service app', async () => {
  await withService('hold', async ({ page, pages, svc }) => {
    const before = Date.now();
    await page.goto(`${pages.base}/index.html`);
    await svc.waitForProbes(1);
    assert.deepEqual(await shown(page), { ring: true, off: false });
    const probe = svc.probes[0];
    const m = /^\/app\/app\.js\?ping=(\d+)$/.exec(probe.url);
    assert.ok(m, `probe address ${probe.url}`);
    assert.ok(Number(m[1]) >= before - 1000 && Number(m[1]) <= Date.now() + 1000, 'ping is epoch ms');
    assert.equal(probe.headers['sec-fetch-mode'], 'no-cors');
    assert.equal(probe.headers['cache-control'], 'no-cache', 'no-store fetches skip the HTTP cache');
  });
});

for (const status of [200, 404, 500]) {
  test(`an answer with status ${status} replaces the start page with the app`, async () => {
    await withService('hold', async ({ page, pages, svc }) => {
      await page.goto(`${pages.base}/index.html`);
      await svc.waitForProbes(1);
      const lengthBefore = await page.evaluate(() => history.length);
      svc.release(status);
      await page.waitForURL(svc.app, { timeout: 5000 });
      assert.equal(await page.title(), 'service app');
      // Replaced, not pushed: the history did not grow, so Back cannot return to it.
      assert.equal(await page.evaluate(() => history.length), lengthBefore);
      assert.equal(svc.probes.length, 1);
    });
  });
}

test('a refused connection shows the offline notice at once', async () => {
  const dead = await closedPort();
  const pages = await pageServer({ app: `${dead}/app/` });
  const { page, close } = await openPage(browser, null, { clock: Date.now() });
  try {
    await page.goto(`${pages.base}/index.html`);
    // The fake clock stands still, so the 12 s timer cannot be what shows it.
    await page.waitForFunction(() => !document.getElementById('off').hidden, null, { timeout: 5000 });
    assert.deepEqual(await shown(page), { ring: false, off: true });
    const texts = await page.evaluate(() => document.getElementById('off').innerText);
    assert.match(texts, /Internet yo'q/);
    assert.match(texts, /Qayta urinish/);
  } finally {
    await close();
    await pages.close();
  }
});

test('no answer within 12 s: notice at 12,000 ms, and a late answer changes nothing', async () => {
  await withService('hold', async ({ page, pages, svc }) => {
    await page.goto(`${pages.base}/index.html`);
    await svc.waitForProbes(1);
    await page.clock.runFor(11999);
    assert.deepEqual(await shown(page), { ring: true, off: false });
    await page.clock.runFor(1);
    assert.deepEqual(await shown(page), { ring: false, off: true });

    const finished = page.waitForEvent('requestfinished', (r) => r.url().includes('ping='));
    svc.release(200);
    await finished;
    await page.waitForTimeout(300);
    assert.equal(new URL(page.url()).pathname, '/index.html');
    assert.deepEqual(await shown(page), { ring: false, off: true });
  }, { clock: Date.now() });
});

test('"Qayta urinish" shows the spinner at once and probes again with a new address', async () => {
  await withService('hold', async ({ page, pages, svc }) => {
    await page.goto(`${pages.base}/index.html`);
    await svc.waitForProbes(1);
    await page.clock.runFor(12000);
    assert.deepEqual(await shown(page), { ring: false, off: true });

    await page.click('#retry');
    // Before the second probe settles.
    assert.deepEqual(await shown(page), { ring: true, off: false });
    await svc.waitForProbes(2);
    assert.notEqual(svc.probes[0].url, svc.probes[1].url);

    // The first, timed-out run answers first and is ignored; the live one replaces the page.
    svc.release(200);
    await page.waitForTimeout(300);
    assert.equal(new URL(page.url()).pathname, '/index.html');
    svc.release(503);
    await page.waitForURL(svc.app, { timeout: 5000 });
  }, { clock: Date.now() });
});

test('a time-out of one run shows the notice while another run can still replace the page', async () => {
  await withService('hold', async ({ page, pages, svc }) => {
    await page.goto(`${pages.base}/index.html`);
    await svc.waitForProbes(1);
    await page.clock.runFor(6000);
    await page.evaluate(() => window.dispatchEvent(new Event('online')));
    await svc.waitForProbes(2);
    await page.clock.runFor(6000); // first run times out, second is half-way
    assert.deepEqual(await shown(page), { ring: false, off: true });
    svc.release(200); // first run's late answer: ignored
    await page.waitForTimeout(300);
    assert.equal(new URL(page.url()).pathname, '/index.html');
    svc.release(200); // second run is still live
    await page.waitForURL(svc.app, { timeout: 5000 });
  }, { clock: Date.now() });
});

test('the network coming back probes again and reaches the app', async () => {
  await withService((n) => (n === 1 ? 'hold' : 200), async ({ page, pages, svc, context }) => {
    await page.goto(`${pages.base}/index.html`);
    await svc.waitForProbes(1);
    await page.clock.runFor(12000);
    assert.deepEqual(await shown(page), { ring: false, off: true });
    // Going offline and online again fires the window's "online" event.
    await context.setOffline(true);
    await context.setOffline(false);
    await page.waitForURL(svc.app, { timeout: 5000 });
    assert.equal(svc.probes.length, 2);
  }, { clock: Date.now() });
});
