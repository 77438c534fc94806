// Screenshots of the built-in pages for a person to look at:
//   node tests/pages/screenshots.mjs OUT_DIR
// The overlay and the control bar are transparent, so they are framed over a
// stand-in desktop.
import fs from 'node:fs';
import path from 'node:path';
import { launch, openPage, pageServer, serviceServer } from './harness.mjs';

const out = path.resolve(process.argv[2] || 'screenshots');
fs.mkdirSync(out, { recursive: true });

const DESKTOP = (page, w, h) => `<!DOCTYPE html><meta charset="utf-8">
<style>
html,body{margin:0;height:100%;overflow:hidden;font:14px sans-serif}
body{background:linear-gradient(135deg,#1d4e89,#3a7bd5 45%,#7fb2e5)}
.win{position:absolute;left:8%;top:14%;width:52%;height:62%;background:#f4f4f4;border-radius:8px;
  box-shadow:0 8px 30px rgba(0,0,0,.35);padding:40px 24px;box-sizing:border-box;color:#333}
.win:before{content:"Hujjat.txt - Bloknot";position:absolute;left:0;right:0;top:0;height:30px;
  background:#dde3ea;border-radius:8px 8px 0 0;padding:6px 12px;box-sizing:border-box}
iframe{position:fixed;right:0;bottom:0;border:0;width:${w};height:${h}}
</style>
<div class="win">Lorem ipsum dolor sit amet. Bugun soat 15:00 da uchrashuv.</div>
<iframe id="f" src="${page}"></iframe>`;

const browser = await launch();
const svc = await serviceServer('hold');
const pages = await pageServer({
  app: svc.app,
  extra: {
    '/desk-overlay.html': ['text/html', DESKTOP('pc-overlay.html', '100%', '100%')],
    '/desk-panel.html': ['text/html', DESKTOP('pc-panel.html', '440px', '76px')],
  },
});
const shot = async (page, name) => {
  await page.screenshot({ path: path.join(out, name) });
  console.log(path.join(out, name));
};

try {
  {
    const { page, close } = await openPage(browser, `${pages.base}/index.html`, { viewport: { width: 900, height: 640 } });
    await svc.waitForProbes(1);
    await page.waitForTimeout(400);
    await shot(page, 'start-checking.png');
    await close();
  }
  {
    const { page, close } = await openPage(browser, null, { viewport: { width: 900, height: 640 }, clock: Date.now() });
    await page.goto(`${pages.base}/index.html`);
    await svc.waitForProbes(2);
    await page.clock.runFor(12000);
    await shot(page, 'start-offline.png');
    await close();
  }
  {
    const { page, close } = await openPage(browser, `${pages.base}/desk-overlay.html`, { viewport: { width: 1280, height: 720 } });
    const f = page.frame({ url: /pc-overlay/ });
    await f.waitForFunction(() => window.aiStart);
    await f.evaluate(() => aiStart());
    await page.waitForTimeout(1700); // fade in, then near the bright phase of the 3.2 s breath
    await shot(page, 'overlay-on.png');
    await f.evaluate(() => aiAct(300, 200, 'find', 'hisobot.docx'));
    await page.waitForTimeout(550);
    await shot(page, 'overlay-busy.png');
    await f.evaluate(() => aiAct(-1, -1, 'type', 'Assalomu alaykum! Ertangi uchrashuv soat 15:00 da bo\'ladi, iltimos kechikmang.'));
    await page.waitForTimeout(550);
    await shot(page, 'overlay-busy-long.png');
    await close();
  }
  {
    const { page, close } = await openPage(browser, `${pages.base}/desk-panel.html`, { viewport: { width: 760, height: 200 } });
    const f = page.frame({ url: /pc-panel/ });
    await f.waitForFunction(() => window.setStatus);
    await page.waitForTimeout(300);
    await shot(page, 'panel-ready.png');
    await f.evaluate(() => setStatus("Bloknotni ochib, matnni yozmoqdaman va faylni Hujjatlar papkasiga saqlayman <tez orada> & tayyor"));
    await page.hover('iframe', { position: { x: 390, y: 38 } });
    await page.waitForTimeout(200);
    await shot(page, 'panel-status-hover.png');
    await close();
  }
} finally {
  await browser.close();
  await pages.close();
  await svc.close();
}
