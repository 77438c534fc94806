// Run by bench/e2e: the pace of the main window's page before pc_begin and
// in control mode, where the window is minimised (hidden to WebKit): chained
// setTimeout(…, 10) and requestAnimationFrame callbacks over 5 s each, as
// callbacks a second and the mean gap between two.
const SECONDS = 5;
const chain = (schedule) => new Promise((resolve) => {
  const start = performance.now();
  let count = 0, last = start;
  const step = () => {
    ++count;
    last = performance.now();
    if (last - start < SECONDS * 1000) schedule(step);
    else resolve({ perSecond: Math.round((count / (last - start)) * 10000) / 10,
                   meanGapMs: Math.round((last - start) / count) });
  };
  schedule(step);
});
const pace = async () => ({
  setTimeout10: await chain((f) => setTimeout(f, 10)),
  requestAnimationFrame: await Promise.race([
    chain((f) => requestAnimationFrame(f)),
    // A page that draws no frames at all never calls back.
    sleep(SECONDS * 1000 + 2000).then(() => ({ perSecond: 0, meanGapMs: null })),
  ]),
});
const before = await pace();
expect(await window.kavren.invoke("pc_begin") === null, "pc_begin");
await window.kavren.invoke("pc_wait", { ms: 1000 });
const during = await pace();
expect(await window.kavren.invoke("pc_end") === null, "pc_end");
for (const [what, p] of Object.entries({ "before pc_begin": before, "in control mode": during })) {
  console.log(`main page ${what}: setTimeout(10) chained ${p.setTimeout10.perSecond}/s ` +
              `(every ${p.setTimeout10.meanGapMs} ms), requestAnimationFrame ` +
              `${p.requestAnimationFrame.perSecond}/s` +
              (p.requestAnimationFrame.meanGapMs === null ? "" : ` (every ${p.requestAnimationFrame.meanGapMs} ms)`));
}
return { before, during };
