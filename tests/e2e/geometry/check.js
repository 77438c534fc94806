// The agent windows and the screenshot on one screen layout. The run script
// puts `const LAYOUT = {monitor: [x, y, width, height], scale, composited}`
// first: the primary monitor's rectangle in physical pixels, the web views'
// scale and whether a compositing manager runs.
const invoke = window.kavren.invoke;
const [mx, my, mw, mh] = LAYOUT.monitor;
const S = (n) => Math.trunc(n * LAYOUT.scale);
const info = (label) => __test.xInfo(label);
const DESKTOP = [40, 120, 90];
await __test.desktopColour(...DESKTOP);
if (LAYOUT.composited) await __test.compositor(true);

// The main window is centred on the primary monitor.
await __test.settled();
// (Where it does not fit, the window manager makes it smaller and places it.)
const main = await info("main");
const designed = main.width === S(1180) && main.height === S(800);
expect(!designed || Math.abs(main.x + main.width / 2 - (mx + mw / 2)) <= 1,
       "main window centred across the monitor: " + JSON.stringify(main));

expect(await invoke("pc_begin") === null, "pc_begin");
await __test.settled();
const overlay = await settle(() => info("pc-overlay"),
                             (w) => w.mapped && w.width === mw && w.height === mh,
                             "overlay over the primary monitor");
expect(overlay.x === mx && overlay.y === my, "overlay at the monitor: " + JSON.stringify(overlay));
const corner = { x: mx + mw - (S(16) + S(440)), y: my + mh - (S(72) + S(76)) };
const panel = await settle(() => info("pc-panel"),
                           (w) => w.mapped && w.x === corner.x && w.y === corner.y,
                           "bar at its corner " + JSON.stringify(corner));
expect(panel.width === S(440) && panel.height === S(76), "bar size: " + JSON.stringify(panel));

// The pages lay out in CSS pixels across their whole windows.
const viewport = `return [innerWidth, innerHeight, document.readyState]`;
const bar = await settle(() => __test.evalIn("pc-panel", viewport), (v) => v[2] === "complete",
                         "bar page loaded");
expect(bar[0] === 440 && bar[1] === 76, "bar page " + JSON.stringify(bar));
const page = await settle(() => __test.evalIn("pc-overlay", `
  const pill = document.getElementById("pill").getBoundingClientRect();
  return { size: [innerWidth, innerHeight], ready: document.readyState,
           pill: [pill.left, pill.top, pill.right, pill.bottom] };`),
  (v) => v.ready === "complete", "overlay page loaded");
expect(Math.abs(page.size[0] * LAYOUT.scale - mw) < LAYOUT.scale &&
       Math.abs(page.size[1] * LAYOUT.scale - mh) < LAYOUT.scale,
       "overlay page covers the monitor: " + JSON.stringify(page));
expect(page.pill[0] >= 0 && page.pill[2] <= page.size[0] && page.pill[1] >= 0 &&
       page.pill[3] <= page.size[1], "pill inside the overlay: " + JSON.stringify(page));

// The glow, the pill and the bar's card show on the screen: the middle of
// the left edge, the pill and the card are not the desktop (without a
// compositor the overlay shows nothing else, so the screen's middle is).
const [edge, pill, card, middle] = await settle(
  () => __test.pixels([[mx, my + (mh >> 1)], [mx + (mw >> 1), my + S(18) + S(19)],
                       [corner.x + S(24), corner.y + S(38)], [mx + (mw >> 1), my + (mh >> 1)]]),
  ([e, p, c, m]) => [e, p, c].every((rgb) => rgb.some((v, i) => Math.abs(v - DESKTOP[i]) > 8)) &&
                    (LAYOUT.composited || m.every((v, i) => v === DESKTOP[i])),
  "the glowing edge, the pill and the card on the screen");
const breathing = await glowBreathes([mx, my + (mh >> 1)], "the glowing edge");

// The screenshot is of the same monitor, with the same scale.
const shot = await invoke("pc_screenshot");
expect(shot.w === mw && shot.h === mh && shot.scale === LAYOUT.scale,
       "screenshot " + JSON.stringify({ w: shot.w, h: shot.h, scale: shot.scale }));
expect(await invoke("pc_end") === null, "pc_end");
return { overlay, panel, bar, page, shot: { w: shot.w, h: shot.h, scale: shot.scale },
         screen: { edge, pill, card, middle }, breathing };
