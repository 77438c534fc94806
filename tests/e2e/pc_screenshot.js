// pc_screenshot in control mode: the real screen as a preview that fits into
// 1600 x 1000, a 32 x 18 grey signature of it and the monitor's scale; it
// does not wait for pauses running beside it, and refuses once control ends.
const invoke = window.kavren.invoke;
// 32-bit float arithmetic, halves away from zero, at least 1.
const fitted = (w, h) => {
  const f = Math.fround;
  const s = Math.min(f(1600 / w), f(1000 / h), 1);
  const side = (n) => Math.max(1, Math.round(f(n * s)));
  return [side(w), side(h)];
};

const { scale } = await __test.windowInfo("main");
const W = Math.round(screen.width * scale), H = Math.round(screen.height * scale);
const [iw, ih] = fitted(W, H);

expect(await failure(invoke("pc_screenshot")) === "stopped", "pc_screenshot before pc_begin");
expect(await invoke("pc_begin") === null, "pc_begin");
let shot;
try {
  // The screen's left half in one colour, over the agent windows.
  const COLOUR = [200, 30, 40];
  const GREY = Math.round(0.212639 * COLOUR[0] + 0.7151688 * COLOUR[1] + 0.0721923 * COLOUR[2]);
  await __test.showColour(0, 0, screen.width / 2, screen.height, ...COLOUR);
  const deadline = Date.now() + 20000;
  for (;;) {
    shot = await invoke("pc_screenshot");
    if (Math.abs(shot.sig[0] - GREY) <= 1) break;
    expect(Date.now() < deadline, "the colour never showed: " + JSON.stringify(shot.sig.slice(0, 32)));
    await new Promise((resolve) => setTimeout(resolve, 100));
  }

  expect(JSON.stringify(Object.keys(shot)) === '["h","ih","image","iw","scale","sig","w"]',
         "keys " + JSON.stringify(Object.keys(shot)));
  expect(shot.w === W && shot.h === H, `size ${shot.w}x${shot.h}, screen ${W}x${H}`);
  expect(shot.iw === iw && shot.ih === ih, `preview size ${shot.iw}x${shot.ih}, expected ${iw}x${ih}`);
  expect(shot.scale === scale, `scale ${shot.scale}, expected ${scale}`);
  const preview = await decodeImage("image/jpeg", shot.image);
  expect(preview.width === iw && preview.height === ih, `JPEG ${preview.width}x${preview.height}`);

  // The signature is the preview in small and grey: each value is near the
  // mean grey of its cell of the decoded preview.
  expect(Array.isArray(shot.sig) && shot.sig.length === 576 &&
         shot.sig.every((v) => Number.isInteger(v) && v >= 0 && v <= 255), "signature values");
  let difference = 0;
  for (let row = 0; row < 18; ++row) {
    for (let column = 0; column < 32; ++column) {
      let sum = 0, count = 0;
      for (let y = Math.floor(row * ih / 18); y < Math.floor((row + 1) * ih / 18); ++y) {
        for (let x = Math.floor(column * iw / 32); x < Math.floor((column + 1) * iw / 32); ++x) {
          const i = (y * iw + x) * 4;
          sum += 0.2126 * preview.data[i] + 0.7152 * preview.data[i + 1] + 0.0722 * preview.data[i + 2];
          ++count;
        }
      }
      difference += Math.abs(sum / count - shot.sig[row * 32 + column]);
    }
  }
  expect(difference / 576 < 8, "signature differs from the preview by " + difference / 576);
  // Cells wholly inside the coloured half, beyond the filter's reach.
  for (let row = 0; row < 18; ++row) {
    for (let column = 0; column < 14; ++column) {
      const value = shot.sig[row * 32 + column];
      expect(Math.abs(value - GREY) <= 1, `signature ${value} at ${column},${row}, expected ${GREY}`);
    }
  }

  // Pauses on the blocking pool hold up no capture.
  const waits = [1, 2, 3, 4, 5].map(() => invoke("pc_wait", { ms: 4000 }).then(() => "wait"));
  const first = await Promise.race([invoke("pc_screenshot").then(() => "shot"), ...waits]);
  expect(first === "shot", "a pc_wait answered before pc_screenshot");
  await Promise.all(waits);
} finally {
  await invoke("pc_end");
}
expect(await failure(invoke("pc_screenshot")) === "stopped", "pc_screenshot after pc_end");
return { w: shot.w, h: shot.h, iw: shot.iw, ih: shot.ih, scale: shot.scale };
