// Control mode on a desktop of one colour while a compositing manager
// starts, stops and starts again, with the screen read every 20 ms: the
// desktop shows throughout between the glowing edge, the pill and the bar.
// Switching between cut and composited painting must never show the windows'
// transparent parts as black over the screen. The run script puts
// `const SCREEN = "WxH"` first.
const invoke = window.kavren.invoke;
const info = (label) => __test.xInfo(label);
const DESKTOP = [40, 120, 90];
const isDesktop = (rgb, tolerance = 0) => rgb.every((v, i) => Math.abs(v - DESKTOP[i]) <= tolerance);
await __test.desktopColour(...DESKTOP);

const scale = (await __test.windowInfo("main")).scale;
const W = Math.round(screen.width * scale), H = Math.round(screen.height * scale);
same(`${W}x${H}`, SCREEN, "the screen");
const S = (n) => Math.trunc(n * scale);
const bar = { x: W - (S(16) + S(440)), y: H - (S(72) + S(76)), width: S(440), height: S(76) };
// A grid over the screen away from what the cut windows draw: the edge, the
// pill at the top and the bar.
const inside = ([x, y], r, margin) =>
  x >= r.x - margin && x < r.x + r.width + margin && y >= r.y - margin && y < r.y + r.height + margin;
const pill = { x: Math.round(W * 0.15), y: 0, width: Math.round(W * 0.7), height: S(80) };
const points = [];
for (let i = 1; i < 24; ++i) {
  for (let j = 1; j < 14; ++j) {
    const p = [Math.round((W * i) / 24), Math.round((H * j) / 14)];
    if (p[0] < S(40) || p[1] < S(40) || p[0] >= W - S(40) || p[1] >= H - S(40)) continue;
    if (inside(p, pill, 0) || inside(p, bar, S(8))) continue;
    points.push(p);
  }
}
// Screen points: the middle; a little inside the glowing edge, where only the
// glow's haze reaches; on the edge.
const MIDDLE = [W >> 1, H >> 1], HAZE = [S(24), H >> 1], EDGE = [0, H >> 1];
const look = async () => {
  const [middle, haze, edge] = await __test.pixels([MIDDLE, HAZE, EDGE]);
  return { middle, haze, edge };
};
const cut = (s) => isDesktop(s.middle) && isDesktop(s.haze) && !isDesktop(s.edge, 8);
const whole = (s) => isDesktop(s.middle, 2) && !isDesktop(s.haze, 2) && !isDesktop(s.edge, 8);

expect(await invoke("pc_begin") === null, "pc_begin");
await settle(() => info("pc-overlay"), (w) => w.mapped, "overlay mapped");
await settle(() => info("pc-panel"), (w) => w.mapped, "bar mapped");
await settle(look, cut, "no compositor: the windows cut down");

await __test.watchRoot(points);
const watching = performance.now();
const steps = [];
// When each switch began and how long until the screen showed its outcome,
// in ms of the reads' clock (near enough).
const switched = async (on, shape, what) => {
  const started = performance.now();
  await __test.compositor(on);
  const changed = performance.now();
  await settle(look, shape, what);
  steps.push({ what, at: Math.round(started - watching), changed: Math.round(changed - watching),
               ms: Math.round(performance.now() - started) });
};
try {
  await switched(true, whole, "a compositor starts: the whole overlay over the desktop");
  await switched(false, cut, "the compositor stops: the windows cut down again");
  await switched(true, whole, "a compositor starts again: the whole overlay again");
  await invoke("pc_wait", { ms: 500 });
} finally {
  var watched = await __test.watchRoot(null);
}
await __test.compositor(false);
expect(await invoke("pc_end") === null, "pc_end");

// How long most of the screen was black (from each such read to the next),
// and the reads that found any black.
const { samples } = watched;
let blackMs = 0;
for (let i = 0; i + 1 < samples.length; ++i) {
  if (samples[i][1].length * 2 > points.length) blackMs += samples[i + 1][0] - samples[i][0];
}
const dark = samples.map(([ms, places], i) => ({ i, ms: Math.round(ms), black: places.length,
                                                 at: places.slice(0, 3).map((p) => points[p]) }))
  .filter((read) => read.black > 0);
const report = { screen: SCREEN, scale, points: points.length, reads: samples.length,
                 blackMs: Math.round(blackMs), dark, steps };
console.log(JSON.stringify(report));
// Black that stays from one read to the next (20 ms) is black the user
// sees. A lone read may catch an instant: the X server shows the windows'
// pixels as they are from a compositor's end until the cut that follows at
// once, later on a loaded machine; such reads are reported above.
const lasting = dark.filter((read, k) => dark[k + 1]?.i === read.i + 1);
expect(lasting.length === 0, `black on the screen for ${Math.round(blackMs)} ms: ` +
       JSON.stringify(lasting.slice(0, 6)));
return report;
