// Run by bench/e2e: pc_screenshot round trips through the real bridge, at
// the screen's size, over a desktop picture like a real one (so that the
// JPEG is as large), one after another: the median and the range of 40,
// with the overlay and the bar shown (each capture hides them while it
// copies) and with them hidden.
const ROUNDS = 40;
const invoke = window.kavren.invoke;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
await __test.desktopScene();
expect(await invoke("pc_begin") === null, "pc_begin");
await sleep(1500);
const rounds = async () => {
  for (let i = 0; i < 3; i++) await invoke("pc_screenshot");
  const times = [];
  let bytes = 0;
  for (let i = 0; i < ROUNDS; i++) {
    const start = performance.now();
    const shot = await invoke("pc_screenshot");
    times.push(performance.now() - start);
    bytes = shot.image.length;
  }
  return { medianMs: median(times), minMs: Math.min(...times), maxMs: Math.max(...times),
           base64Bytes: bytes };
};
const shown = await rounds();
await __test.hideWindow("pc-overlay");
await __test.hideWindow("pc-panel");
await until("the agent windows hidden", async () =>
  !(await __test.xInfo("pc-overlay")).mapped && !(await __test.xInfo("pc-panel")).mapped);
const hidden = await rounds();
expect(await invoke("pc_end") === null, "pc_end");
const size = [screen.width * devicePixelRatio, screen.height * devicePixelRatio];
for (const [m, what] of [[shown, "agent windows shown (hidden during each capture)"],
                         [hidden, "agent windows hidden"]]) {
  console.log(`pc_screenshot round trip at ${size[0]}x${size[1]}, ${what}, median of ${ROUNDS}: ` +
              `${m.medianMs.toFixed(1)} ms (${Math.round(m.minMs)} to ${Math.round(m.maxMs)}, ` +
              `${m.base64Bytes} characters of Base64)`);
}
return { size, shown, hidden };
