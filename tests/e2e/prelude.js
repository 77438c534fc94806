// Runs before every test script, in the same function body, in the main
// window's top frame: the runner's helpers as __test (console.log lines come
// back over the same channel), and the small helpers every script shares.
(() => {
  const post = (message) => window.webkit.messageHandlers.kavren_test.postMessage(message);
  const text = (value) => {
    if (typeof value === "string") return value;
    try { const json = JSON.stringify(value); return json === undefined ? String(value) : json; }
    catch (e) { return String(value); }
  };
  const log = console.log;
  console.log = (...values) => { post({ log: values.map(text).join(" ") }); log.apply(console, values); };
  const ask = async (message) => JSON.parse(await post(message));
  window.__test = Object.freeze({
    evalIn: (label, code) => ask({ evalIn: String(label), code: String(code) }),
    opened: () => ask({ opened: true }),
    openWindow: (label, page) => ask({ openWindow: String(label), page: String(page) }),
    openStartWindow: (label) => ask({ openStartWindow: String(label) }),
    service: (settings) => ask({ service: JSON.stringify(settings || {}) }),
    windowInfo: (label) => ask({ windowInfo: String(label) }),
    started: () => ask({ started: true }),
    home: () => ask({ home: true }),
    writeFile: (path, base64) => ask({ writeFile: String(path), base64: String(base64) }),
    makeDir: (path) => ask({ makeDir: String(path) }),
    symlink: (path, target) => ask({ symlink: String(path), target: String(target) }),
    readFile: (path) => ask({ readFile: String(path) }),
    listDir: (path) => ask({ listDir: String(path) }),
    settled: () => ask({ settled: true }),
    xInfo: (label) => ask({ xInfo: String(label) }),
    moveWindow: (label, x, y) => ask({ moveWindow: String(label), x: String(x), y: String(y) }),
    click: (x, y) => ask({ click: true, x: String(x), y: String(y) }),
    key: (name) => ask({ key: String(name) }),
    clickTarget: (x, y, width, height) => ask({ clickTarget: true, x: String(x), y: String(y),
                                                width: String(width), height: String(height) }),
    targetClicks: () => ask({ targetClicks: true }),
    userWindow: () => ask({ userWindow: true }),
    focus: () => ask({ focus: true }),
    procStats: () => ask({ procStats: true }),
    makeTree: (count) => ask({ makeTree: String(count) }),
    startedAt: () => ask({ startedAt: true }),
    snapshot: (label) => ask({ snapshot: String(label) }),
    webProcesses: (label) => ask({ webProcesses: String(label) }),
    endWebProcess: (label) => ask({ endWebProcess: String(label) }),
    endWebProcesses: (label, count) => ask({ endWebProcesses: String(label), count: String(count) }),
    restarts: () => ask({ restarts: true }),
    showColour: (x, y, width, height, r, g, b) =>
      ask({ showColour: true, x: String(x), y: String(y), width: String(width),
            height: String(height), r: String(r), g: String(g), b: String(b) }),
    desktopColour: (r, g, b) => ask({ desktopColour: true, r: String(r), g: String(g), b: String(b) }),
    pixels: (points) => ask({ pixels: JSON.stringify(points) }),
    compositor: (on) => ask({ compositor: on ? "on" : "off" }),
    processes: () => ask({ processes: true }),
    desktopScene: () => ask({ desktopScene: true }),
    hideWindow: (label) => ask({ hideWindow: String(label) }),
    env: (name) => ask({ env: String(name) }),
    pauseManager: (ms) => ask({ pauseManager: String(ms) }),
    watchRoot: (points) => ask({ watchRoot: JSON.stringify(points) }),
  });
})();

// Throws `what` unless `ok`.
const expect = (ok, what) => {
  if (!ok) throw new Error(what);
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `check` until it gives a truthy value and returns that value. Window
// managers and page loads take their own time; `ms` bounds the wait for a
// busy machine. A check that throws counts as not yet.
const until = async (what, check, ms = 10000) => {
  const deadline = Date.now() + ms;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = String(e);
    }
    if (Date.now() > deadline) {
      throw new Error("timed out waiting for " + what + ": " + JSON.stringify(last));
    }
    await sleep(50);
  }
};

// Polls `read` until `holds` accepts its value, and returns the value.
const settle = async (read, holds, what, ms = 20000) => {
  let value;
  await until(what, async () => holds((value = await read())), ms).catch(() => {
    throw new Error(what + ": " + JSON.stringify(value));
  });
  return value;
};

// What a call came to: {resolved: value}, or the text it was rejected with.
const failure = async (promise) => {
  try {
    return { resolved: await promise };
  } catch (text) {
    return text;
  }
};

// Throws unless the two have the same JSON text, showing both.
const same = (actual, expected, what) =>
  expect(JSON.stringify(actual) === JSON.stringify(expected),
         what + ":\n  got      " + JSON.stringify(actual) + "\n  expected " + JSON.stringify(expected));

const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

// Decodes a PNG or JPEG given in Base64 and reads its RGBA pixels back.
const decodeImage = async (mime, base64) => {
  const image = new Image();
  image.src = URL.createObjectURL(new Blob([bytesOf(base64)], { type: mime }));
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(image, 0, 0);
  URL.revokeObjectURL(image.src);
  const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
  return {
    width: canvas.width,
    height: canvas.height,
    data,
    pixel: (x, y) => Array.from(data.subarray((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 4)),
  };
};

// Throws unless the overlay's glow dims on the screen at `edge` (a root
// point on the glowing edge) from its brightest phase to its faintest, with
// the animations held at each; they run on afterwards. A window painted
// over a transparent backdrop without being composited blends each frame
// over the last, and its edge stays lit.
const glowBreathes = async (edge, what) => {
  const hold = (at) => __test.evalIn("pc-overlay", `document.getAnimations().forEach((a) => {
    if (a.animationName) { a.pause(); a.currentTime = ${at}; } }); return null;`);
  const blue = async () => (await __test.pixels([edge]))[0][2];
  await hold(1600);
  const bright = await settle(blue, (b) => b >= 200, `${what}: the glow at its brightest`);
  await hold(0);
  const faint = await settle(blue, (b) => b <= bright - 80,
                             `${what}: the glow dims from ${bright} at its faintest`);
  await __test.evalIn("pc-overlay", `document.getAnimations().forEach((a) => {
    if (a.animationName) a.play(); }); return null;`);
  return { bright, faint };
};
