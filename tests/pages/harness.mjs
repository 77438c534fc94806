// Shared pieces of the page tests: headless Chromium, a loopback server for
// the built-in pages and a loopback stand-in for the service.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const OFFLINE = path.join(ROOT, 'offline');
// The address the start page is built with; tests point it at a loopback host.
export const SERVICE_APP = 'https://www.kavren.uz/app/';

const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// One browser per test file; Playwright gives it a fresh temporary profile
// (its own --user-data-dir). Each test takes a new context, so a fake clock
// installed by one test never reaches another.
export async function launch() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
  });
  return browser;
}

// A fresh page with the command bridge replaced by `bridge` (source text of an
// expression, evaluated before any page script), or no bridge at all.
export async function openPage(browser, url, { bridge, viewport, clock } = {}) {
  const context = await browser.newContext({ viewport: viewport || { width: 800, height: 600 } });
  const page = await context.newPage();
  if (clock) {
    // Fake timers that stand still until a test moves them with runFor.
    await page.clock.install({ time: clock });
    await page.clock.pauseAt(clock + 1000);
  }
  const problems = [];
  page.on('pageerror', (e) => problems.push(`pageerror: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  if (bridge) {
    await page.addInitScript(`window.__calls = []; window.kavren = ${bridge};`);
  }
  if (url) await page.goto(url);
  return { page, problems, context, close: () => context.close() };
}

export const RECORDING_BRIDGE =
  '{ invoke(command, args) { window.__calls.push([command, args]); return Promise.resolve(null); } }';

function listen(handler) {
  return new Promise((resolve) => {
    const server = http.createServer(handler);
    server.listen(0, '127.0.0.1', () => {
      const base = `http://127.0.0.1:${server.address().port}`;
      resolve({
        server, base,
        close: () => new Promise((r) => { server.closeAllConnections(); server.close(() => r()); }),
      });
    });
  });
}

// Serves offline/ as the shell would, with the start page's service address
// replaced by `app` when given. Extra routes map a path to [type, body].
export async function pageServer({ app, extra = {} } = {}) {
  return listen((req, res) => {
    const p = new URL(req.url, 'http://x').pathname;
    if (extra[p]) {
      res.writeHead(200, { 'content-type': extra[p][0] });
      res.end(extra[p][1]);
      return;
    }
    // The browser's own favicon request is no page's doing.
    if (p === '/favicon.ico') { res.writeHead(204); res.end(); return; }
    const name = p === '/' ? 'index.html' : p.slice(1);
    const file = path.join(OFFLINE, path.basename(name));
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    let body = fs.readFileSync(file);
    if (name === 'index.html' && app) {
      const text = body.toString('utf8');
      if (!text.includes(SERVICE_APP)) throw new Error('start page lacks the service address');
      body = Buffer.from(text.split(SERVICE_APP).join(app), 'utf8');
    }
    res.writeHead(200, { 'content-type': name.endsWith('.png') ? 'image/png' : 'text/html' });
    res.end(body);
  });
}

// The service: records every probe and answers it as `answer` says: a status
// number, or 'hold' to keep it open until release() is called.
export async function serviceServer(answer = 200) {
  const probes = [];
  const held = [];
  const svc = await listen((req, res) => {
    const url = new URL(req.url, 'http://x');
    if (url.pathname === '/app/') {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!DOCTYPE html><title>service app</title><p>app');
      return;
    }
    if (url.pathname !== '/app/app.js') { res.writeHead(404); res.end(); return; }
    probes.push({ url: req.url, headers: req.headers, at: Date.now() });
    const mode = typeof svc.answer === 'function' ? svc.answer(probes.length) : svc.answer;
    if (mode === 'hold') { held.push(res); return; }
    res.writeHead(mode, { 'content-type': 'text/javascript' });
    res.end('// ok');
  });
  svc.answer = answer;
  svc.probes = probes;
  svc.app = `${svc.base}/app/`;
  // Answers the oldest held probe with `status`.
  svc.release = (status = 200) => {
    const res = held.shift();
    res.writeHead(status, { 'content-type': 'text/javascript' });
    res.end('// late');
  };
  svc.waitForProbes = async (n, ms = 5000) => {
    const end = Date.now() + ms;
    while (probes.length < n) {
      if (Date.now() > end) throw new Error(`expected ${n} probes, saw ${probes.length}`);
      await new Promise((r) => setTimeout(r, 10));
    }
  };
  return svc;
}

// A port that nothing listens on: connections to it are refused at once.
export async function closedPort() {
  const s = await listen(() => {});
  const { base } = s;
  await s.close();
  return base;
}
