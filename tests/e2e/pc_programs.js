// pc_launch and pc_paint_image through the bridge, in control mode, against
// the run's own home folder and system folder of desktop entries; process
// starts and the opener only record.
const invoke = window.kavren.invoke;
const pixelsOf = async (base64) => {
  const { width, height, data } = await decodeImage("image/png", base64);
  return { width, height, data: Array.from(data) };
};
// A picture of w x h in a few known colours, as PNG or JPEG in Base64.
const picture = (w, h, type = "image/png") => {
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext("2d");
  context.fillStyle = "rgb(200,30,40)";
  context.fillRect(0, 0, w, h);
  context.fillStyle = "rgb(20,60,210)";
  context.fillRect(Math.floor(w / 2), 0, w - Math.floor(w / 2), h);
  context.fillStyle = "rgb(0,255,0)";
  context.fillRect(0, 0, 1, 1);
  const url = canvas.toDataURL(type);
  return { url, base64: url.split(",")[1] };
};

const home = await __test.home();
await __test.writeFile(".local/share/applications/kvtestapp.desktop",
                       btoa("[Desktop Entry]\nType=Application\nName=kvtestapp\nExec=true\n"));
// A reverse-DNS name keeps its capitals; the name asked for is matched without case.
await __test.writeFile(".local/share/applications/org.Kavren.TestTool.desktop",
                       btoa("[Desktop Entry]\nType=Application\nName=TestTool\nExec=true\n"));

// Desktop entries of the user and of the system (the run's own first folder
// of XDG_DATA_DIRS): the user's come first, the first entry of an ID counts
// even when it hides the program or cannot start, and IDs are made from
// subfolders.
const app = "[Desktop Entry]\nType=Application\nName=kv\nExec=true\n";
const user = ".local/share/applications/";
const system = "system-data/applications/";
const entries = [
  // Overrides the system's own entry where xterm is installed.
  [user + "debian-uxterm.desktop", app],
  [user + "kvsame.desktop", app],
  [system + "kvsame.desktop", app],
  [system + "kvsystem.desktop", app],
  [system + "kvvendor/sub/thing.desktop", app],
  [system + "kvhidden.desktop", app],
  [user + "kvhidden.desktop", "[Desktop Entry]\nType=Application\nExec=true\nHidden=true\n"],
  [system + "kvgarbage.desktop", "\u0000\u0001 not a desktop entry \u00ff\n"],
  [user + "kvempty.desktop", ""],
  [system + "kvempty.desktop", app],
  [user + "kvnoprogram.desktop", "[Desktop Entry]\nType=Application\nName=kv\nExec=kavren-yoq-dastur %U\n"],
  [user + "kvtryexec.desktop",
   "[Desktop Entry]\nType=Application\nName=kv\nExec=true\nTryExec=/nonexistent/kavren-yoq\n"],
  [user + "kvlink.desktop", "[Desktop Entry]\nType=Link\nName=kv\nURL=https://example.org/\n"],
];
for (const [path, text] of entries) await __test.writeFile(path, btoa(text));

expect(await invoke("pc_begin") === null, "pc_begin");
try {
  // pc_launch: shell words open known places; installed names start.
  for (const name of ["ENV.exe ", "kvtestapp", "org.kavren.testtool", "Pictures", "recyclebin",
                      "thispc"]) {
    same(await invoke("pc_launch", { name }), null, "pc_launch " + name);
  }
  same(await __test.started(), [
    { args: [], noWindow: false, program: "/usr/bin/env" },
    { desktopEntry: home + "/.local/share/applications/kvtestapp.desktop" },
    { desktopEntry: home + "/.local/share/applications/org.Kavren.TestTool.desktop" },
  ], "programs started");
  same(await __test.opened(), [home + "/Pictures", "trash:///", "/"], "places opened");
  const missing = " topilmadi \u2014 bu kompyuterda o'rnatilmagan";
  for (const [name, text] of [
    ["kavren-yoq-dastur", "kavren-yoq-dastur" + missing],
    ["Home.EXE", "home" + missing],
    ["my app", "Dastur nomi noto'g'ri"],
    ["/usr/bin/env", "Dastur nomi noto'g'ri"],
    ["  ", "Dastur nomi noto'g'ri"],
    ["x".repeat(41), "Dastur nomi noto'g'ri"],
  ]) {
    same(await failure(invoke("pc_launch", { name })), text, "pc_launch " + name);
  }
  same((await __test.started()).length, 3, "no start after the refusals");

  for (const name of ["debian-uxterm", "kvsame", "KVSystem", "kvvendor-sub-thing.exe"]) {
    same(await invoke("pc_launch", { name }), null, "pc_launch " + name);
  }
  same((await __test.started()).slice(3), [
    { desktopEntry: home + "/" + user + "debian-uxterm.desktop" },
    { desktopEntry: home + "/" + user + "kvsame.desktop" },
    { desktopEntry: home + "/" + system + "kvsystem.desktop" },
    { desktopEntry: home + "/" + system + "kvvendor/sub/thing.desktop" },
  ], "desktop entries started");
  const cannot = " ishga tushmaydi";
  for (const [name, text] of [
    ["kvhidden", "kvhidden" + missing],
    ["thing", "thing" + missing],
    ["kvgarbage", "kvgarbage.desktop" + cannot + " (yorliq noto'g'ri)"],
    ["kvempty", "kvempty.desktop" + cannot + " (yorliq noto'g'ri)"],
    ["kvnoprogram", "kvnoprogram.desktop" + cannot + " (dastur topilmadi)"],
    ["kvtryexec", "kvtryexec.desktop" + cannot + " (dastur topilmadi)"],
    ["kvlink", "kvlink.desktop" + cannot + " (dastur emas)"],
  ]) {
    same(await failure(invoke("pc_launch", { name })), text, "pc_launch " + name);
  }
  same((await __test.started()).length, 7, "no start of an entry that cannot start");
  // The search walks the same folders in the same order: of two entries of
  // one name it answers the user's.
  for (const query of ["debian-uxterm", "kvsame"]) {
    same((await invoke("pc_find", { query })).map((item) => item.path),
         [home + "/" + user + query + ".desktop"], "pc_find " + query);
  }
  same((await invoke("pc_find", { query: "kvsystem" })).map((item) => item.path),
       [home + "/" + system + "kvsystem.desktop"], "pc_find kvsystem");

  // pc_paint_image: saved as an RGB PNG under Pictures/Kavren with the same
  // pixels, and handed to the Paint stand-in.
  const { base64 } = picture(10, 8);
  const answer = await invoke("pc_paint_image", { png: "  " + base64 + "\r\n" });
  same(Object.keys(answer), ["h", "saved", "w"], "pc_paint_image keys");
  expect(answer.w === 10 && answer.h === 8, "size " + JSON.stringify(answer));
  const folder = home + "/Pictures/Kavren/";
  expect(answer.saved.startsWith(folder) &&
         /^Kavren-rasm-\d{8}-\d{6}\.png$/.test(answer.saved.slice(folder.length)),
         "saved " + answer.saved);
  same((await __test.opened()).slice(3), [answer.saved], "opened in the Paint stand-in");
  const file = await __test.readFile(answer.saved);
  expect(typeof file === "string", "no file at " + answer.saved);
  expect(bytesOf(file)[25] === 2, "colour type " + bytesOf(file)[25] + ", expected RGB");
  const [sent, saved] = [await pixelsOf(base64), await pixelsOf(file)];
  expect(saved.width === 10 && saved.height === 8, `saved ${saved.width}x${saved.height}`);
  same(saved.data, sent.data, "saved pixels");

  const { url } = picture(8, 8);
  for (const [png, text] of [
    [url, "Rasm noto'g'ri"],
    [base64.slice(0, 20) + "\n" + base64.slice(20), "Rasm noto'g'ri"],
    [picture(8, 8, "image/jpeg").base64, "Rasm noto'g'ri (PNG emas)"],
    ["", "Rasm noto'g'ri (PNG emas)"],
    [picture(7, 100).base64, "Rasm o'lchami noto'g'ri"],
  ]) {
    same(await failure(invoke("pc_paint_image", { png })), text, "pc_paint_image " + png.slice(0, 30));
  }
  same((await __test.opened()).length, 4, "nothing opened after the refusals");
  same(await __test.listDir("Pictures/Kavren"), [answer.saved.slice(folder.length)], "Kavren folder");
  return { saved: answer.saved };
} finally {
  await invoke("pc_end");
}
