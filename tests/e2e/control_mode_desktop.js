// Control mode on a desktop of one colour, first without a compositing
// manager, then with one started in the middle of control mode, then without
// again: the screen keeps showing the desktop between the glowing edge, the
// pill and the control bar (without a compositor the windows are cut down to
// those; with one they stay whole and transparent, so the glow's haze shows),
// the glow dims on the screen as it breathes, both screenshots show the
// desktop alone, the bar's stop button works and pc_end leaves the bare
// desktop where the agent windows were.
const invoke = window.kavren.invoke;
const info = (label) => __test.xInfo(label);
const DESKTOP = [40, 120, 90];
const GREY = Math.round(0.212639 * DESKTOP[0] + 0.7151688 * DESKTOP[1] + 0.0721923 * DESKTOP[2]);
const isDesktop = (rgb, tolerance = 0) => rgb.every((v, i) => Math.abs(v - DESKTOP[i]) <= tolerance);
await __test.desktopColour(...DESKTOP);

const scale = (await __test.windowInfo("main")).scale;
const W = Math.round(screen.width * scale), H = Math.round(screen.height * scale);
const S = (n) => Math.trunc(n * scale);
const bar = { x: W - (S(16) + S(440)), y: H - (S(72) + S(76)) };
// Screen points: the middle; a little inside the glowing edge, where only the
// glow's haze reaches; on the edge; inside the pill; inside the bar's card.
const MIDDLE = [W >> 1, H >> 1], HAZE = [S(24), H >> 1], EDGE = [0, H >> 1];
const PILL = [W >> 1, S(18) + S(8)], CARD = [bar.x + S(24), bar.y + S(38)];
const look = async () => {
  const [middle, haze, edge, pill, card] =
      await __test.pixels([MIDDLE, HAZE, EDGE, PILL, CARD]);
  return { middle, haze, edge, pill, card };
};
const drawn = (s) => isDesktop(s.middle) && !isDesktop(s.edge, 8) && !isDesktop(s.pill, 8) &&
                     !isDesktop(s.card, 8);

// Every pixel of the picture (a JPEG: near) or of the saved file (a PNG:
// exactly) is the desktop's.
const onlyDesktop = (picture, tolerance, what) => {
  for (let i = 0; i < picture.data.length; i += 4) {
    const rgb = [picture.data[i], picture.data[i + 1], picture.data[i + 2]];
    if (!isDesktop(rgb, tolerance)) {
      const at = i / 4;
      throw new Error(`${what}: ${JSON.stringify(rgb)} at ${at % picture.width},` +
                      `${Math.floor(at / picture.width)}`);
    }
  }
};
const timings = {};
const shots = async (config) => {
  const started = performance.now();
  const shot = await invoke("pc_screenshot");
  timings[config] = Math.round(performance.now() - started);
  expect(shot.w === W && shot.h === H, `${config}: size ${shot.w}x${shot.h}`);
  expect(shot.sig.length === 576 && shot.sig.every((v) => Math.abs(v - GREY) <= 1),
         `${config}: signature ${JSON.stringify(shot.sig)}, expected ${GREY} everywhere`);
  onlyDesktop(await decodeImage("image/jpeg", shot.image), 3, `${config}: pc_screenshot`);
  const full = await invoke("pc_shot_full");
  onlyDesktop(await decodeImage("image/jpeg", full.image), 3, `${config}: pc_shot_full`);
  const png = await __test.readFile(full.saved);
  expect(png !== null, `${config}: no file at ${full.saved}`);
  const saved = await decodeImage("image/png", png);
  expect(saved.width === W && saved.height === H, `${config}: saved ${saved.width}x${saved.height}`);
  onlyDesktop(saved, 0, `${config}: the saved screenshot`);
  // The windows come back once the picture is taken.
  await settle(look, drawn, `${config}: agent windows back after the screenshots`);
};

// Without a compositor: the windows are cut down to what they draw.
expect(await invoke("pc_begin") === null, "pc_begin");
await settle(() => info("pc-overlay"), (w) => w.mapped, "overlay mapped");
await settle(() => info("pc-panel"), (w) => w.mapped, "bar mapped");
const plain = await settle(look, (s) => drawn(s) && isDesktop(s.haze),
                           "no compositor: desktop between the edge, the pill and the bar");
// The page is told that only its edge shows, and paints no more than that.
const strips = () => __test.evalIn("pc-overlay", `return {
  cut: document.documentElement.classList.contains("cut"),
  depth: Math.max(...[...document.querySelectorAll("#glow canvas")].map((c) => {
    const r = c.getBoundingClientRect();
    return Math.min(r.width, r.height);
  })) }`);
await settle(strips, (s) => s.cut && s.depth < 13, "no compositor: the glow's strips cut down");
const breathing = { plain: await glowBreathes(EDGE, "no compositor") };
await shots("no compositor");

// A compositor comes: the windows stay whole, their transparency shows.
await __test.compositor(true);
const composited = await settle(look, (s) => drawn(s) && !isDesktop(s.haze, 2),
                                "compositor: the whole overlay shows its haze over the desktop");
await settle(strips, (s) => !s.cut && s.depth > 100, "compositor: the glow's strips whole");
breathing.composited = await glowBreathes(EDGE, "compositor");
await shots("compositor");

// The bar's stop button, clicked for real.
const button = await __test.evalIn("pc-panel", `
  const r = document.getElementById("stop").getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`);
const placed = await info("pc-panel");
await __test.click(placed.x + Math.round(button.x * scale), placed.y + Math.round(button.y * scale));
await settle(() => invoke("pc_stopped"), (v) => v === true, "the stop button sets STOP");

expect(await invoke("pc_end") === null, "pc_end");
await settle(() => info("pc-overlay"), (w) => w.exists && !w.mapped, "overlay hidden");
await settle(() => info("pc-panel"), (w) => w.exists && !w.mapped, "bar hidden");
await settle(look, (s) => [s.haze, s.edge, s.pill, s.card].every((rgb) => isDesktop(rgb)),
             "compositor: the bare desktop after pc_end");

// The compositor goes: the next control mode is cut down again.
await __test.compositor(false);
expect(await invoke("pc_begin") === null, "pc_begin without the compositor again");
await settle(look, (s) => drawn(s) && isDesktop(s.haze), "no compositor again: cut down again");
await settle(strips, (s) => s.cut && s.depth < 13, "no compositor again: the strips cut down");
breathing.again = await glowBreathes(EDGE, "no compositor again");
await shots("no compositor again");
expect(await invoke("pc_end") === null, "second pc_end");
await settle(() => info("pc-panel"), (w) => w.exists && !w.mapped, "bar hidden again");
await settle(look, (s) => [s.haze, s.edge, s.pill, s.card].every((rgb) => isDesktop(rgb)),
             "no compositor: the bare desktop after pc_end");
return { plain, composited, breathing, screenshotMs: timings };
