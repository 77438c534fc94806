// The program on a Wayland session, its X server Xwayland: captures and input
// answer that they cannot instead of a black picture and a silent success;
// control mode, finding and listing work as anywhere.
const invoke = window.kavren.invoke;
const NO_CAPTURE = "Wayland seansida ekran suratini olib bo'lmaydi";
const NO_INPUT = "Wayland seansida sichqoncha va klaviatura amallarini bajarib bo'lmaydi";

const home = await __test.home();
await __test.writeFile("Documents/kvwayland notes.txt", btoa("notes"));

expect(await invoke("pc_begin") === null, "pc_begin");
// The agent windows are X11 windows, shown and placed by the program itself.
const main = await __test.windowInfo("main");
const S = (n) => Math.trunc(n * main.scale);
const bar = await settle(() => __test.xInfo("pc-panel"), (w) => w.mapped, "the bar shown");
same({ x: bar.x, y: bar.y },
     { x: screen.width * main.scale - (S(16) + S(440)), y: screen.height * main.scale - (S(72) + S(76)) },
     "the bar in its corner");
await settle(() => __test.xInfo("pc-overlay"), (w) => w.mapped, "the overlay shown");

same(await failure(invoke("pc_screenshot")), NO_CAPTURE, "pc_screenshot");
same(await failure(invoke("pc_shot_full")), NO_CAPTURE, "pc_shot_full");
// Every kind of action, and one that would do nothing at all elsewhere.
for (const action of [
  { type: "click", x: 10, y: 10 }, { type: "double_click" }, { type: "right_click" },
  { type: "click_restore", x: 5, y: 5 }, { type: "move" }, { type: "scroll", dy: 2 },
  { type: "drag", points: [[0, 0], [9, 9]] }, { type: "type", text: "a" }, { type: "key", keys: "enter" },
]) {
  same(await failure(invoke("pc_act", { action })), NO_INPUT, "pc_act " + action.type);
}
expect(await invoke("pc_stopped") === false, "control mode still on");

same(await invoke("pc_find", { query: "kvwayland" }),
     [{ kind: "file", name: "kvwayland notes", path: home + "/Documents/kvwayland notes.txt" }],
     "pc_find");
same(await invoke("pc_list", { path: "documents" }), {
  entries: [{ kind: "file", name: "kvwayland notes.txt", path: home + "/Documents/kvwayland notes.txt", size: 5 }],
  path: home + "/Documents",
  total: 1,
}, "pc_list");
expect(await invoke("pc_wait", { ms: 1 }) === null, "pc_wait");

expect(await invoke("pc_end") === null, "pc_end");
await settle(() => __test.xInfo("pc-panel"), (w) => !w.mapped, "the bar hidden");
return "ok";
