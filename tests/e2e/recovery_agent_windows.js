// In control mode the web processes of the overlay and the control bar end,
// as a crash or the out-of-memory killer ends them: both pages come back by
// themselves in the state control mode gave them (the overlay on, the bar's
// latest status line, a line sent while it was gone included), their stop
// button and Escape work again, and nothing else changes on the way. A page
// whose process dies again and again is reloaded with a growing wait.
const invoke = window.kavren.invoke;
const info = (label) => __test.xInfo(label);
const overlay = () => __test.evalIn("pc-overlay", `return {
  ready: !!window.aiStart, on: document.body.classList.contains("on"),
  text: document.getElementById("txt").textContent };`);
const bar = () => __test.evalIn("pc-panel", `return {
  ready: !!window.setStatus, text: document.getElementById("s").textContent };`);
const processes = async (label) => (await __test.webProcesses(label)).map((p) => p.pid);
const ON_TEXT = "\u{1F916} Kavren AI ishlamoqda";
const STOPPING = "To'xtatilmoqda\u2026";

expect(await invoke("pc_begin") === null, "pc_begin");
expect(await invoke("pc_say", { text: "Fayllar ko'rilmoqda" }) === null, "pc_say");
await settle(overlay, (s) => s.on && s.text === ON_TEXT, "overlay on");
await settle(bar, (s) => s.text === "Fayllar ko'rilmoqda", "bar status");
const before = { overlay: await processes("pc-overlay"), panel: await processes("pc-panel") };
const service = await processes("main");
expect(before.overlay.length === 1 && before.panel.length === 1 &&
       before.overlay[0] !== before.panel[0] && !service.includes(before.overlay[0]) &&
       !service.includes(before.panel[0]),
       "one web process each, not the service's: " + JSON.stringify({ ...before, service }));

// Both processes end; commands go on meanwhile and none fails because of it.
const ended = [await __test.endWebProcess("pc-overlay"), await __test.endWebProcess("pc-panel")];
same(ended, [before.overlay[0], before.panel[0]], "ended processes");
expect(await invoke("pc_say", { text: "Qayta ko'rsatildi" }) === null, "pc_say while the bar is gone");
expect(await invoke("pc_stopped") === false, "the flags stay");

// Both come back, each in a new process of its own, in control mode's state.
await settle(overlay, (s) => s.ready && s.on && s.text === ON_TEXT, "overlay back and on");
await settle(bar, (s) => s.ready && s.text === "Qayta ko'rsatildi", "bar back with the latest line");
const after = { overlay: await processes("pc-overlay"), panel: await processes("pc-panel") };
expect(after.overlay.length === 2 && after.panel.length === 2 &&
       after.overlay[1] !== after.panel[1] && !ended.includes(after.overlay[1]) && !ended.includes(after.panel[1]) &&
       !service.includes(after.overlay[1]) && !service.includes(after.panel[1]),
       "new web processes: " + JSON.stringify(after));
expect((await info("pc-overlay")).mapped && (await info("pc-panel")).mapped, "both still shown");

// pc_say reaches the new bar, and its stop button, clicked for real, stops.
expect(await invoke("pc_say", { text: "Tugmani bosing" }) === null, "pc_say after");
await settle(bar, (s) => s.text === "Tugmani bosing", "pc_say in the new bar");
const scale = (await __test.windowInfo("main")).scale;
const S = (n) => Math.trunc(n * scale);
const corner = await settle(() => info("pc-panel"), (w) => w.mapped, "bar mapped");
const button = await __test.evalIn("pc-panel", `
  const r = document.getElementById("stop").getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`);
await __test.click(corner.x + Math.round(button.x * scale), corner.y + Math.round(button.y * scale));
await settle(() => invoke("pc_stopped"), (v) => v === true, "the new bar's button sets STOP");
await settle(bar, (s) => s.text === STOPPING, "the bar shows the stop");

// Escape in the new bar, once it has the focus, stops as well.
expect(await invoke("pc_begin") === null, "pc_begin again");
expect(await invoke("pc_stopped") === false, "pc_begin clears STOP");
await __test.click(corner.x + S(60), corner.y + S(38));
await settle(() => __test.evalIn("pc-panel", `return document.hasFocus()`), (v) => v,
             "the new bar has the focus");
await __test.key("Escape");
await settle(() => invoke("pc_stopped"), (v) => v === true, "Escape in the new bar sets STOP");

// A stopped bar whose process ends comes back showing the stop; pc_end
// still hides both pages and switches the overlay off.
await __test.endWebProcess("pc-panel");
await settle(bar, (s) => s.ready && s.text === STOPPING, "the stop line after a second end");
expect(await invoke("pc_end") === null, "pc_end");
await settle(overlay, (s) => !s.on, "overlay off");
await settle(() => info("pc-panel"), (w) => w.exists && !w.mapped, "bar hidden");

// A page whose process dies as soon as its page starts: the first three
// reloads come at once, then each waits twice as long as the one before,
// from one second on; once the process lives, the page is back and nothing
// more is reloaded.
await __test.openWindow("crashing", "pc-panel.html");
await until("the page's first process", async () => (await processes("crashing")).length === 1,
            30000);
await __test.endWebProcesses("crashing", 5);
// Six process starts and three seconds of waiting, on a machine that may be busy.
await until("the page back", () => __test.evalIn("crashing", `return !!window.setStatus`), 60000);
const loop = await __test.webProcesses("crashing");
const gaps = loop.slice(1).map((p, i) => p.at - loop[i].at);
expect(loop.length === 6 && new Set(loop.map((p) => p.pid)).size === 6,
       "one process for each try: " + JSON.stringify(loop));
expect(gaps[3] >= 1000 && gaps[4] >= 2000, "waits between the tries: " + JSON.stringify(gaps));
expect((await processes("crashing")).length === 6, "no reload once the page lives");
return { ended, after, gaps: gaps.map(Math.round) };
