// The first pc_begin of a run builds the overlay and the control bar, and
// what it and a pc_say right after it send them arrives although their pages
// are still loading: the overlay turns on and the bar shows the line.
const invoke = window.kavren.invoke;
const expect = (ok, what) => {
  if (!ok) throw new Error(what);
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The windows may not be there yet either: an unknown label reads as nothing.
const until = async (what, check, ms = 10000) => {
  const deadline = Date.now() + ms;
  let value;
  for (;;) {
    try {
      value = await check();
      if (value && value.done) return value;
    } catch (e) {
      value = String(e);
    }
    if (Date.now() > deadline) throw new Error("timed out waiting for " + what + ": " + JSON.stringify(value));
    await sleep(50);
  }
};
const LINE = "Brauzer ochilmoqda \u2014 <b>birinchi</b>";

expect(!(await __test.xInfo("pc-overlay")).exists, "no overlay before the first pc_begin");
expect(await invoke("pc_begin") === null, "first pc_begin");
expect(await invoke("pc_say", { text: LINE }) === null, "pc_say");

const overlay = await until("the overlay on", async () => {
  const s = await __test.evalIn("pc-overlay", `return { classes: document.body.className,
    text: document.getElementById("txt").textContent }`);
  return { ...s, done: s.classes === "on" && s.text === "\u{1F916} Kavren AI ishlamoqda" };
});
const bar = await until("pc_say's line in the bar", async () => {
  const s = await __test.evalIn("pc-panel", `const line = document.getElementById("s");
    return { text: line.textContent, title: line.title }`);
  return { ...s, done: s.text === LINE };
});
expect(bar.title === LINE, "the bar's tooltip " + JSON.stringify(bar));

expect(await invoke("pc_end") === null, "pc_end");
await until("pc_end's aiStop", async () => {
  const classes = await __test.evalIn("pc-overlay", `return document.body.className`);
  return { classes, done: classes === "" };
});
return { overlay: overlay.text, bar: bar.text };
