// The control bar's page in WebKit, in the window pc_begin builds: setStatus
// sets text and tooltip as plain text; the stop button and Escape reach
// pc_stop through the real bridge (STOP is set, and the command's answer sets
// the status line); a refused call leaves the page silent.
const STOPPING = "To'xtatilmoqda\u2026";
// Runs calls in a bar window, then reads its status line.
const bar = (label, calls) => __test.evalIn(label, (calls || "") + `;
  const line = document.getElementById("s");
  return { text: line.textContent, title: line.title, markup: line.children.length,
           cut: line.scrollWidth > line.clientWidth && getComputedStyle(line).textOverflow,
           problems: window.__problems || [] };`);
const loaded = (label) => until(label + " loaded", () =>
  __test.evalIn(label, `return document.readyState === "complete" && !!window.setStatus`));

// pc_begin builds the bar; its status line waits for the first text.
const invoke = window.kavren.invoke;
expect(await invoke("pc_begin") === null, "pc_begin");
await loaded("pc-panel");
let s = await bar("pc-panel");
expect(s.text === "Tayyorlanmoqda\u2026" && s.title === "", "at load " + JSON.stringify(s));
// The ring and the face are held by the page and moved on at its own pace,
// both alike: paused, yet their time keeps up with the clock.
const times = () => __test.evalIn("pc-panel", `return document.getAnimations()
  .map((a) => [a.playState, a.currentTime])`);
const held = await times();
await sleep(500);
const moved = await times();
expect(moved.length === 2 && Math.abs(moved[0][1] - moved[1][1]) < 1 &&
       moved.every(([state, t], i) => state === "paused" && t - held[i][1] >= 400),
       "the ring's animations " + JSON.stringify([held, moved]));

// Plain text: markup shows as written; a long line is cut with an ellipsis
// and the tooltip holds all of it.
const markup = `<b onclick="x()">bold</b> & <i>&amp;</i>`;
s = await bar("pc-panel", `window.setStatus && setStatus(${JSON.stringify(markup)})`);
expect(s.text === markup && s.title === markup && s.markup === 0, "markup " + JSON.stringify(s));
const long = "Fayllarni ko'rib chiqmoqda ".repeat(10);
s = await bar("pc-panel", `setStatus(${JSON.stringify(long)})`);
expect(s.text === long && s.title === long && s.cut === "ellipsis", "long line " + JSON.stringify(s));

// pc_say from the main window reaches the bar through the program.
await invoke("pc_say", { text: "Brauzer ochilmoqda" });
await until("pc_say's line", async () => (await bar("pc-panel")).text === "Brauzer ochilmoqda");

// Other keys do nothing; Escape and the button call pc_stop, whose answer sets the line.
await bar("pc-panel", `
  for (const key of ["Enter", " ", "Esc", "escape", "q"]) {
    document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
  }`);
await sleep(500);
expect((await bar("pc-panel")).text === "Brauzer ochilmoqda", "another key stopped");
expect(await invoke("pc_stopped") === false, "another key set STOP");
await bar("pc-panel", `document.getElementById("stop").focus();
  document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
await until("Escape's pc_stop", async () => (await bar("pc-panel")).text === STOPPING);
expect(await invoke("pc_stopped") === true, "STOP after Escape");
expect(await invoke("pc_begin") === null, "pc_begin again");
expect(await invoke("pc_stopped") === false, "pc_begin clears STOP");
await bar("pc-panel", `setStatus("again")`);
await bar("pc-panel", `document.getElementById("stop").click()`);
await until("the button's pc_stop", async () => (await bar("pc-panel")).text === STOPPING);
expect(await invoke("pc_stopped") === true, "STOP after the button");
expect(await invoke("pc_begin") === null, "pc_begin once more");

// A bar page under a label the access table does not name: pc_stop is refused,
// and the page shows nothing of it and raises nothing.
await __test.openWindow("stray-panel", "pc-panel.html");
await loaded("stray-panel");
await bar("stray-panel", `
  window.__problems = [];
  window.addEventListener("error", (e) => __problems.push("error " + e.message));
  window.addEventListener("unhandledrejection", (e) => __problems.push("rejection " + e.reason));
  setStatus("stray");
  document.getElementById("stop").click();
  document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
const refused = await __test.evalIn("stray-panel", `
  try { await window.kavren.invoke("pc_stop", {}); return "allowed"; } catch (text) { return text; }`);
expect(refused === "Command pc_stop not allowed by ACL", "stray pc_stop " + JSON.stringify(refused));
await sleep(500);
s = await bar("stray-panel");
expect(s.text === "stray" && s.problems.length === 0, "silent on refusal " + JSON.stringify(s));
expect(await invoke("pc_stopped") === false, "a refused pc_stop set STOP");
expect(await invoke("pc_end") === null, "pc_end");
return refused;
