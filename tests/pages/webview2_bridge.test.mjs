// The Windows host's bridge script in Chromium, WebView2's engine, over a
// stand-in for window.chrome.webview: calls go out as web messages with the
// key and a number, answers come back by that number, and a sub-frame gets
// no bridge. The script is wrapped as the host wraps every document script.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, openPage, pageServer, ROOT } from './harness.mjs';

const KEY = 'k'.repeat(20);
const BRIDGE = fs.readFileSync(path.join(ROOT, 'src/platform/windows/webview2_bridge.js'), 'utf8')
  .replace('@KAVREN_BRIDGE_KEY@', KEY);
const TOP_FRAME_ONLY = (script) => `if (window === window.top) {\n${script}\n}\n`;

// What WebView2 gives every frame: postMessage hands a JSON copy to the host,
// and the host's web messages arrive as message events.
const WEBVIEW = `(function () {
  var listeners = [];
  window.__posted = [];
  window.chrome = { webview: {
    postMessage: function (m) { window.__posted.push(JSON.parse(JSON.stringify(m))); },
    addEventListener: function (type, fn) { if (type === 'message') listeners.push(fn); },
  } };
  window.__answer = function (data) { listeners.forEach(function (fn) { fn({ data: data }); }); };
})();`;

let browser;
let pages;
before(async () => {
  browser = await launch();
  pages = await pageServer({
    extra: {
      '/host.html': ['text/html', '<!DOCTYPE html><p>host</p><iframe src="/frame.html"></iframe>'],
      '/frame.html': ['text/html', '<!DOCTYPE html><p>frame</p>'],
    },
  });
});
after(async () => { await browser.close(); await pages.close(); });

async function hostPage() {
  const opened = await openPage(browser, null);
  await opened.page.addInitScript(WEBVIEW);
  await opened.page.addInitScript(TOP_FRAME_ONLY(BRIDGE));
  await opened.page.goto(`${pages.base}/host.html`);
  await opened.page.waitForFunction(() => document.querySelector('iframe').contentDocument
    && document.querySelector('iframe').contentDocument.readyState === 'complete');
  return opened;
}

test('a call is a web message with the key and a number; its answer settles it', async () => {
  const { page, problems, close } = await hostPage();
  try {
    const result = await page.evaluate(async () => {
      const first = window.kavren.invoke('pc_stopped', { a: 1 });
      const second = window.kavren.invoke('pc_find', { query: 'x' }).catch((e) => `rejected: ${e}`);
      const posted = window.__posted.slice();
      // Answers in another order, one of them for no call, one malformed.
      window.__answer({ id: 999, reply: '{"value":"stray"}' });
      window.__answer({ id: posted[1].id, reply: '{"error":"stopped"}' });
      window.__answer({ id: posted[0].id, reply: '{"value":true}' });
      const third = window.kavren.invoke('pc_say', { text: 's' }).catch((e) => `rejected: ${e}`);
      window.__answer({ id: window.__posted[2].id, reply: 'not json' });
      return { posted, first: await first, second: await second, third: await third };
    });
    assert.deepEqual(result.posted.map((m) => Object.keys(m).sort()),
      [['args', 'command', 'id', 'key'], ['args', 'command', 'id', 'key']]);
    assert.deepEqual(result.posted.map((m) => [m.key, m.command, m.args]),
      [[KEY, '"pc_stopped"', '{"a":1}'], [KEY, '"pc_find"', '{"query":"x"}']]);
    assert.notEqual(result.posted[0].id, result.posted[1].id);
    assert.equal(result.first, true);
    assert.equal(result.second, 'rejected: stopped');
    assert.equal(result.third, 'rejected: malformed reply from the host');
    assert.deepEqual(problems, []);
  } finally { await close(); }
});

test('the name travels as JSON text, U+0000 and lone surrogates as escapes', async () => {
  const { page, close } = await hostPage();
  try {
    const posted = await page.evaluate(() => {
      for (const name of ['pc_wait\u0000x', 'pc_wait\uD800', '\uDC00pc_wait', 'pc_wait\uD83D\uDE00', 7]) {
        window.kavren.invoke(name, { ms: 1 });
      }
      return window.__posted.map((m) => m.command);
    });
    assert.deepEqual(posted, ['"pc_wait\\u0000x"', '"pc_wait\\ud800"', '"\\udc00pc_wait"',
      '"pc_wait\u{1F600}"', '"7"']);
  } finally { await close(); }
});

test('bytes travel as Base64; arguments that do not serialise reject at once', async () => {
  const { page, close } = await hostPage();
  try {
    const result = await page.evaluate(async () => {
      window.kavren.invoke('pc_paint_image', new Uint8Array([137, 80, 78, 71]));
      const cyclic = {};
      cyclic.self = cyclic;
      const refused = await window.kavren.invoke('pc_say', cyclic).then(() => 'resolved', () => 'rejected');
      return { posted: window.__posted, refused };
    });
    assert.equal(result.posted.length, 1);
    assert.equal(result.posted[0].bytes, 'iVBORw==');
    assert.equal(result.posted[0].args, undefined);
    assert.equal(result.refused, 'rejected');
  } finally { await close(); }
});

test('a sub-frame gets no bridge, and a page cannot take the key afterwards', async () => {
  const { page, close } = await hostPage();
  try {
    const result = await page.evaluate(async () => {
      const frame = document.querySelector('iframe').contentWindow;
      const seen = [];
      window.chrome.webview.postMessage = (m) => seen.push(m);
      await Promise.race([window.kavren.invoke('pc_stopped'), new Promise((r) => setTimeout(r, 50))]);
      return {
        frameBridge: typeof frame.kavren,
        frameWebview: typeof frame.chrome.webview,
        seen: seen.length,
        posted: window.__posted.length,
        replaced: (() => { try { window.kavren = null; } catch (e) { /* strict */ } return typeof window.kavren; })(),
      };
    });
    assert.deepEqual(result, {
      frameBridge: 'undefined', frameWebview: 'object', seen: 0, posted: 1, replaced: 'object',
    });
  } finally { await close(); }
});
