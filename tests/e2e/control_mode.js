// Control mode with real windows: pc_begin builds the overlay over the whole
// primary screen and the control bar in its bottom-right corner, both above
// the minimised main window; the overlay lets clicks through; the bar's stop
// button and Escape stop the assistant; pc_end hides both and brings the main
// window back.
const invoke = window.kavren.invoke;
const info = (label) => __test.xInfo(label);

// Before any pc_begin there is nothing to hide, and the main window stays.
expect(await invoke("pc_end") === null, "pc_end before pc_begin");
expect(!(await info("pc-overlay")).exists && !(await info("pc-panel")).exists,
       "no agent windows before pc_begin");
expect((await info("main")).mapped, "main window shown");

const scale = (await __test.windowInfo("main")).scale;
const screenW = screen.width * scale, screenH = screen.height * scale;
const S = (n) => Math.trunc(n * scale);
const corner = { x: screenW - (S(16) + S(440)), y: screenH - (S(72) + S(76)) };

expect(await invoke("pc_begin") === null, "pc_begin");
const overlay = await settle(() => info("pc-overlay"), (w) => w.mapped, "overlay mapped");
const panel = await settle(() => info("pc-panel"), (w) => w.mapped && w.x === corner.x,
                           "bar at its corner");
const main = await settle(() => info("main"), (w) => w.iconified && !w.mapped, "main iconified");
expect(overlay.x === 0 && overlay.y === 0 && overlay.width === screenW &&
       overlay.height === screenH, "overlay covers the screen: " + JSON.stringify(overlay));
expect(panel.y === corner.y && panel.width === S(440) && panel.height === S(76),
       "bar " + JSON.stringify(panel) + " expected at " + JSON.stringify(corner));
expect(overlay.stack > main.stack && panel.stack > main.stack,
       "agent windows above the main window: " + JSON.stringify({ overlay, panel, main }));
expect(await invoke("pc_stopped") === false, "control mode on");

// A second pc_begin builds nothing new and puts a moved bar back.
await __test.moveWindow("pc-panel", 40, 50);
await settle(() => info("pc-panel"), (w) => w.x === 40 && w.y === 50, "bar moved away");
expect(await invoke("pc_begin") === null, "second pc_begin");
const back = await settle(() => info("pc-panel"), (w) => w.x === corner.x && w.y === corner.y,
                          "bar back in its corner");
const overlayAgain = await info("pc-overlay");
expect(back.xid === panel.xid && overlayAgain.xid === overlay.xid,
       "the same windows: " + JSON.stringify({ panel, back, overlay, overlayAgain }));
expect(overlayAgain.mapped && overlayAgain.width === screenW, "overlay still over the screen");

// A click over the overlay reaches the window beneath it.
await __test.clickTarget(200, 200, 300, 200);
const target = await settle(() => __test.clickTarget(200, 200, 300, 200), (w) => w.mapped,
                            "click target mapped");
const topOverlay = await info("pc-overlay");
expect(topOverlay.stack > target.stack, "overlay above the target: " +
       JSON.stringify({ topOverlay, target }));
await __test.click(300, 300);
await settle(() => __test.targetClicks(), (n) => n === 1, "click through the overlay");

// The bar's stop button, clicked for real once its page has loaded.
const button = await settle(() => __test.evalIn("pc-panel", `
  const stop = document.readyState === "complete" && document.getElementById("stop");
  if (!stop) return null;
  const r = stop.getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`), (b) => b !== null, "bar page loaded");
await __test.click(back.x + Math.round(button.x * scale), back.y + Math.round(button.y * scale));
await settle(() => invoke("pc_stopped"), (v) => v === true, "stop button sets STOP");
const guarded = await failure(invoke("pc_screenshot"));
expect(guarded === "stopped", "guarded command after stop: " + JSON.stringify(guarded));
const status = await __test.evalIn("pc-panel", `return document.getElementById("s").textContent;`);
expect(status === "To'xtatilmoqda…", "bar status after stop: " + JSON.stringify(status));

// Escape in the bar stops as the button does, once the bar has the focus.
expect(await invoke("pc_begin") === null, "third pc_begin");
expect(await invoke("pc_stopped") === false, "pc_begin clears STOP");
await __test.click(back.x + S(60), back.y + S(38));
await sleep(300);
expect(await invoke("pc_stopped") === false, "a click on the bar's text stops nothing");
await __test.key("Escape");
await settle(() => invoke("pc_stopped"), (v) => v === true, "Escape sets STOP");
expect(await failure(invoke("pc_screenshot")) === "stopped", "guarded after Escape");
expect((await info("pc-overlay")).mapped && (await info("pc-panel")).mapped,
       "stopping hides nothing");

// pc_end hides both and restores the main window.
expect(await invoke("pc_end") === null, "pc_end");
await settle(() => info("pc-overlay"), (w) => w.exists && !w.mapped, "overlay hidden");
await settle(() => info("pc-panel"), (w) => w.exists && !w.mapped, "bar hidden");
await settle(() => info("main"), (w) => w.mapped && !w.iconified, "main window restored");
expect(await invoke("pc_stopped") === true, "control mode off");
return { overlay, panel: back, corner };
