// The first pc_begin of a run builds the overlay and the control bar, and
// what it and a pc_say right after it send them arrives although their pages
// are still loading: the overlay turns on and the bar shows the line.
const invoke = window.kavren.invoke;
const LINE = "Brauzer ochilmoqda \u2014 <b>birinchi</b>";

expect(!(await __test.xInfo("pc-overlay")).exists, "no overlay before the first pc_begin");
expect(await invoke("pc_begin") === null, "first pc_begin");
expect(await invoke("pc_say", { text: LINE }) === null, "pc_say");

// The windows may not be there yet either: an unknown label reads as nothing.
const overlay = await settle(() => __test.evalIn("pc-overlay", `return { classes: document.body.className,
    text: document.getElementById("txt").textContent }`),
  (s) => s.classes === "on" && s.text === "\u{1F916} Kavren AI ishlamoqda", "the overlay on");
const bar = await settle(() => __test.evalIn("pc-panel", `const line = document.getElementById("s");
    return { text: line.textContent, title: line.title }`),
  (s) => s.text === LINE, "pc_say's line in the bar");
expect(bar.title === LINE, "the bar's tooltip " + JSON.stringify(bar));

expect(await invoke("pc_end") === null, "pc_end");
await settle(() => __test.evalIn("pc-overlay", `return document.body.className`),
             (classes) => classes === "", "pc_end's aiStop");
return { overlay: overlay.text, bar: bar.text };
