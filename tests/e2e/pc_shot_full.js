// pc_shot_full captures the real screen with control mode off: its answer
// carries a JPEG preview of the fitted size, and the full capture lands as a
// PNG in the home folder's Pictures/Screenshots, holding what the screen shows.
const invoke = window.kavren.invoke;
const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
// The preview's size: 32-bit float arithmetic, halves away from zero, at least 1.
const fitted = (w, h) => {
  const f = Math.fround;
  const s = Math.min(f(1600 / w), 1);
  const side = (n) => Math.max(1, Math.round(f(n * s)));
  return [side(w), side(h)];
};

const home = await __test.home();
const info = await __test.windowInfo("main");
const W = Math.round(screen.width * info.scale), H = Math.round(screen.height * info.scale);
const [iw, ih] = fitted(W, H);

// The start page turns one known colour, so that the capture can be checked
// at the window's middle.
const COLOUR = [24, 176, 72, 255];
const cover = document.createElement("div");
cover.style.cssText = "position:fixed;inset:0;z-index:2147483647;background:rgb(24,176,72)";
document.body.append(cover);
const middle = [Math.round((info.x + info.width / 2) * info.scale),
                Math.round((info.y + info.height / 2) * info.scale)];

const saved = [];
let shot, png, preview;
const deadline = Date.now() + 20000;
for (;;) {
  const before = Date.now();
  shot = await invoke("pc_shot_full");
  const after = Date.now();
  expect(JSON.stringify(Object.keys(shot)) === '["h","image","saved","w"]',
         "keys: " + JSON.stringify(Object.keys(shot)));
  expect(shot.w === W && shot.h === H, `size ${shot.w}x${shot.h}, screen ${W}x${H}`);
  saved.push(shot.saved);

  // Kavren-YYYYMMDD-HHMMSS.png in local time, UTC+5, of the moment of the call.
  const match = /^Kavren-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.png$/.exec(
    shot.saved.slice((home + "/Pictures/Screenshots/").length));
  expect(shot.saved.startsWith(home + "/Pictures/Screenshots/") && match, "saved " + shot.saved);
  const [, y, mo, d, hh, mi, ss] = match.map(Number);
  const stamp = Date.UTC(y, mo - 1, d, hh, mi, ss) - 5 * 3600 * 1000;
  expect(stamp >= Math.floor(before / 1000) * 1000 - 1000 && stamp <= after + 1000,
         `time stamp ${shot.saved} for a call between ${before} and ${after}`);

  preview = await decodeImage("image/jpeg", shot.image);
  expect(preview.width === iw && preview.height === ih,
         `preview ${preview.width}x${preview.height}, expected ${iw}x${ih}`);
  const file = await __test.readFile(shot.saved);
  expect(typeof file === "string", "no file at " + shot.saved);
  expect(file.startsWith("iVBORw0KGgo"), "not a PNG: " + file.slice(0, 16));
  png = await decodeImage("image/png", file);
  expect(png.width === W && png.height === H, `PNG ${png.width}x${png.height}`);
  if (near(png.pixel(...middle), COLOUR, 0)) break;
  expect(Date.now() < deadline, "the capture never showed the page's colour: " +
         JSON.stringify(png.pixel(...middle)));
  await sleep(100);
}

// The PNG holds the exact pixels; the preview, scaled and lossy, about them.
const previewMiddle = [Math.min(iw - 1, Math.round(middle[0] * iw / W)),
                       Math.min(ih - 1, Math.round(middle[1] * ih / H))];
expect(near(preview.pixel(...previewMiddle), COLOUR, 12),
       "preview colour " + JSON.stringify(preview.pixel(...previewMiddle)));

// Every call's file is there, and nothing else.
const names = await __test.listDir("Pictures/Screenshots");
const expected = [...new Set(saved.map((path) => path.split("/").pop()))].sort();
expect(JSON.stringify(names) === JSON.stringify(expected),
       "Screenshots holds " + JSON.stringify(names) + ", calls saved " + JSON.stringify(expected));
cover.remove();
return { w: shot.w, h: shot.h, preview: [preview.width, preview.height], calls: saved.length };
