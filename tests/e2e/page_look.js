// How the built-in pages look in WebKit with the fonts the setup installs:
// the designed lines hold (the bar's bold line on one line, the pill's
// height, the start page's notice), the emoji are drawn as glyphs and not as
// the box a missing glyph gets, and the bar's card shadow fades out inside its
// window, so that nothing is cut off at the window's edge.
// Lines of text in an element of the page the code runs in.
const LINES = `const lines = (element) => {
  const range = document.createRange();
  range.selectNodeContents(element);
  return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
};`;
const evalIn = (label, code) => __test.evalIn(label, LINES + code);
// A window's picture as RGBA rows.
const picture = async (label) => {
  const image = new Image();
  image.src = "data:image/png;base64," + (await __test.snapshot(label));
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d");
  context.drawImage(image, 0, 0);
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  return { width: canvas.width, height: canvas.height, data,
           at: (x, y) => Array.from(data.slice((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 4)) };
};
// Pixels of a rectangle that differ between two pictures, and whether the
// first has any strongly coloured pixel there.
const compare = (a, b, { x, y, width, height }) => {
  let differing = 0, coloured = false;
  for (let j = y; j < y + height; ++j) {
    for (let i = x; i < x + width; ++i) {
      const p = a.at(i, j), q = b.at(i, j);
      if (p.some((v, k) => Math.abs(v - q[k]) > 24)) ++differing;
      if (p[3] > 128 && Math.max(p[0], p[1], p[2]) - Math.min(p[0], p[1], p[2]) > 60) coloured = true;
    }
  }
  return { differing, coloured };
};
// Renders a window with its animations stopped, and again with `swap` run,
// which puts a code point no font has where a glyph was.
const FROZEN = `const frozen = document.createElement("style");
  frozen.textContent = "*, *::before, *::after { animation: none !important; transition: none !important; }";
  document.head.append(frozen);`;
const nextFrames = `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`;
const glyphAgainstBox = async (label, region, swap, undo) => {
  await __test.evalIn(label, nextFrames);
  const glyph = await picture(label);
  await __test.evalIn(label, swap + nextFrames);
  const box = await picture(label);
  await __test.evalIn(label, undo + nextFrames);
  return compare(glyph, box, await __test.evalIn(label, region));
};

// The start page's offline notice: heading, two lines of text, the button.
const notice = await evalIn("main", `
  const off = document.getElementById("off"), ring = document.getElementById("ring");
  const was = [off.hidden, ring.hidden];
  off.hidden = false; ring.hidden = true;
  const got = { heading: lines(off.querySelector("h1")), text: lines(off.querySelector("p")),
                button: lines(document.getElementById("retry")) };
  [off.hidden, ring.hidden] = was;
  return got;`);
expect(notice.heading === 1 && notice.text === 2 && notice.button === 1,
       "start page lines " + JSON.stringify(notice));

expect(await window.kavren.invoke("pc_begin") === null, "pc_begin");
for (const [label, fn] of [["pc-panel", "setStatus"], ["pc-overlay", "aiStart"]]) {
  await until(label + " loaded", () => __test.evalIn(label,
    `return document.readyState === "complete" && !!window.${fn}`));
  await __test.evalIn(label, FROZEN);
}
await __test.settled();

// The bar: the bold line and the status line, one line each.
const bar = await evalIn("pc-panel", `return { bold: lines(document.querySelector(".t b")),
  status: lines(document.getElementById("s")), text: document.querySelector(".t b").textContent };`);
expect(bar.bold === 1 && bar.status === 1, "bar lines " + JSON.stringify(bar));

// The pill: one line, its designed height (9 + 18 + 9 and the border).
await __test.evalIn("pc-overlay", "aiStart()");
const pill = await evalIn("pc-overlay", `return { lines: lines(document.getElementById("txt")),
  height: document.getElementById("pill").getBoundingClientRect().height };`);
expect(pill.lines === 1 && pill.height === 38, "pill " + JSON.stringify(pill));

// The robot face in the ring and the stop button's sign, against the box.
const NO_GLYPH = "\\u0378";
const face = await glyphAgainstBox("pc-panel",
  // The square inside the ring's dark disc.
  `const r = document.querySelector(".dot").getBoundingClientRect();
   return { x: Math.round(r.left) + 8, y: Math.round(r.top) + 8, width: 18, height: 18 };`,
  `window.__swap = document.createElement("style");
   __swap.textContent = '.dot::after { content: "${NO_GLYPH}" !important; }';
   document.head.append(__swap);`,
  `__swap.remove();`);
expect(face.differing > 20 && face.coloured, "robot face in the ring " + JSON.stringify(face));
const stop = await glyphAgainstBox("pc-panel",
  `const r = document.getElementById("stop").getBoundingClientRect();
   return { x: Math.round(r.left) + 8, y: Math.round(r.top), width: 22, height: Math.round(r.height) };`,
  `const stop = document.getElementById("stop");
   window.__was = stop.textContent;
   stop.textContent = "${NO_GLYPH}" + __was.slice(1);`,
  `document.getElementById("stop").textContent = __was;`);
expect(stop.differing > 10, "stop sign " + JSON.stringify(stop));
const robot = await glyphAgainstBox("pc-overlay",
  `const r = document.getElementById("txt").getBoundingClientRect();
   return { x: Math.round(r.left), y: Math.round(r.top), width: 20, height: Math.round(r.height) };`,
  `const txt = document.getElementById("txt");
   window.__was = txt.textContent;
   txt.textContent = "${NO_GLYPH}" + __was.slice(2);`,
  `document.getElementById("txt").textContent = __was;`);
expect(robot.differing > 20 && robot.coloured, "robot face in the pill " + JSON.stringify(robot));

// The card's shadow: there below the card and around its rounded corners,
// and nothing left of it on the window's outermost pixels.
const panel = await picture("pc-panel");
expect(panel.width === 440 && panel.height === 76, "bar size " + panel.width + "x" + panel.height);
let edge = 0;
for (let x = 0; x < panel.width; ++x) edge = Math.max(edge, panel.at(x, 0)[3], panel.at(x, panel.height - 1)[3]);
for (let y = 0; y < panel.height; ++y) edge = Math.max(edge, panel.at(0, y)[3], panel.at(panel.width - 1, y)[3]);
expect(edge === 0, "shadow at the window's edge: alpha " + edge);
const below = panel.at(220, 70)[3];  // the row under the card
const corner = panel.at(8, 8)[3];     // inside the card's box, outside its rounded corner
const inside = panel.at(220, 38)[3];
expect(below > 0 && below < inside, "no shadow under the card: " + below + " / " + inside);
expect(corner < inside / 2, "square corner: " + corner + " / " + inside);

// The glow's edge strips draw what inset box shadows of the whole screen
// draw, at full brightness. A compositor shows the overlay whole, so the page
// paints all of each strip.
await __test.compositor(true);
await until("the overlay's strips whole", () => __test.evalIn("pc-overlay",
  `return !document.documentElement.classList.contains("cut")`));
await __test.evalIn("pc-overlay", `
  const style = document.createElement("style");
  style.textContent = \`#ref { position: fixed; inset: 0; }
    #ref::before, #ref::after { content: ""; position: absolute; inset: 0; border-radius: 12px; }
    #ref::before { box-shadow: inset 0 0 0 2px rgba(255, 138, 61, 0.85),
      inset 0 0 60px 12px rgba(255, 106, 31, 0.38), inset 0 0 160px 30px rgba(168, 85, 247, 0.22); }
    #ref::after { box-shadow: inset 0 0 0 2px rgba(168, 85, 247, 0.85),
      inset 0 0 70px 14px rgba(168, 85, 247, 0.38), inset 0 0 180px 34px rgba(255, 106, 31, 0.2); }
    #pill { display: none; }\`;
  document.head.append(style);
  const ref = document.createElement("div");
  ref.id = "ref";
  ref.style.visibility = "hidden";
  document.body.append(ref);` + nextFrames);
const strips = await picture("pc-overlay");
await __test.evalIn("pc-overlay", `document.getElementById("ref").style.visibility = "";
  document.getElementById("glow").style.visibility = "hidden";` + nextFrames);
const shadows = await picture("pc-overlay");
// Premultiplied, as the glow shows over any desktop; the rounded corners'
// anti-aliasing may differ by a few pixels.
const value = (p, i, k) => (k === 3 ? p.data[i + 3] : p.data[i + k] * p.data[i + 3] / 255);
const glow = { worst: 0, corners: 0, lit: 0 };
for (let i = 0; i < strips.data.length; i += 4) {
  const x = (i / 4) % strips.width, y = Math.floor(i / 4 / strips.width);
  let d = 0;
  for (let k = 0; k < 4; ++k) d = Math.max(d, Math.abs(value(strips, i, k) - value(shadows, i, k)));
  if (shadows.data[i + 3] > 0) ++glow.lit;
  if ((x < 24 || x >= strips.width - 24) && (y < 24 || y >= strips.height - 24)) {
    if (d > 8) ++glow.corners;
  } else {
    glow.worst = Math.max(glow.worst, Math.round(d));
  }
}
expect(glow.lit > strips.width * strips.height / 2 && glow.worst <= 6 && glow.corners <= 200,
       "the glow's strips against the shadows " + JSON.stringify(glow));
await __test.compositor(false);

expect(await window.kavren.invoke("pc_end") === null, "pc_end");
return { notice, bar, pill, face, stop, robot, edge, below, corner, inside, glow };
