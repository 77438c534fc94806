// Run by bench/e2e: memory of the idle program after control mode has built
// its two extra windows (where pc_begin can build them), in kB: this process,
// and this process with every process it started (the web views' own).
const begun = await window.kavren.invoke("pc_begin").then(() => "ok", (e) => String(e));
await new Promise((resolve) => setTimeout(resolve, 3000));
const windows = [];
for (const label of ["main", "pc-overlay", "pc-panel"]) {
  const info = await __test.windowInfo(label).catch(() => null);
  if (info) windows.push(label);
}
const stats = await __test.procStats();
return { pcBegin: begun, windows, rssKb: stats.rssKb, tree: stats.tree };
