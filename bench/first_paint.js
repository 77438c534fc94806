// Run by bench/e2e: milliseconds from the process's start (KAVREN_E2E_T0) to
// the start page's navigation, its load, and the end of the first frame drawn
// after the load. The page keeps no paint timing entries, so the last figure
// is an upper bound of the first paint.
const t0 = await __test.startedAt();
if (t0 === null) throw new Error("KAVREN_E2E_T0 is not set");
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
const framed = performance.timeOrigin + performance.now();
const navigation = performance.getEntriesByType("navigation")[0];
return {
  navigation: performance.timeOrigin - t0,
  load: performance.timeOrigin + navigation.loadEventEnd - t0,
  firstFrame: framed - t0,
};
