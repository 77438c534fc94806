// Control mode under one window manager. The run script puts
// `const MANAGER = { name, compositor }` first; compositor: whether the
// runner starts a compositing manager of its own.
const invoke = window.kavren.invoke;
const info = (label) => __test.xInfo(label);
const seen = [];
const step = (what) => seen.push(what);

if (MANAGER.compositor) await __test.compositor(true);
const scale = (await __test.windowInfo("main")).scale;
const S = (n) => Math.trunc(n * scale);
const corner = { x: screen.width * scale - (S(16) + S(440)), y: screen.height * scale - (S(72) + S(76)) };
const agents = ["pc-panel", "pc-overlay"];

// Another program's window has the keyboard focus, clicked as a user would.
let user = await settle(() => __test.userWindow(), (w) => w.mapped, "the user's window mapped");
await __test.settled();
user = await __test.userWindow();
await __test.click(user.x + 40, user.y + 40);
await settle(() => __test.focus(), (f) => f === "user", "the user's window focused");

// pc_begin leaves the focus where it was and hides the main window.
expect(await invoke("pc_begin") === null, "pc_begin");
const panel = await settle(() => info("pc-panel"), (w) => w.mapped, "the bar shown");
same({ x: panel.x, y: panel.y }, corner, "the bar where it was first shown");
await __test.settled();
const overlay = await settle(() => info("pc-overlay"), (w) => w.mapped, "the overlay shown");
const placed = await info("pc-panel");
same({ x: placed.x, y: placed.y, width: placed.width, height: placed.height },
     { ...corner, width: S(440), height: S(76) }, "the bar once everything settled");
expect(placed.stack > overlay.stack, "the bar above the overlay: " + JSON.stringify({ placed, overlay }));
await settle(() => info("main"), (w) => w.iconified || !w.mapped, "the main window out of sight");
same(await __test.focus(), "user", "the focus after pc_begin");
step("pc_begin");

// Escape meant for the user's window reaches it and stops nothing.
await __test.key("Escape");
await settle(() => __test.userWindow(), (w) => w.keys.includes("Escape"), "Escape in the user's window");
expect(await invoke("pc_stopped") === false, "control mode still on after the user's Escape");
step("Escape to the user's window");

// A click on the bar gives it the keys: its Escape stops. (The bar takes
// clicks once its page is there and, without a compositor, has cut the
// window down to its card.)
await settle(() => __test.evalIn("pc-panel", `return document.readyState`), (r) => r === "complete",
             "the bar's page loaded");
await settle(() => info("pc-panel"), (w) => w.shape === null || w.shape[2] > S(400),
             "the bar cut to its card");
await __test.click(placed.x + S(60), placed.y + S(38));
await settle(() => __test.focus(), (f) => f === "pc-panel", "the bar focused by a click");
// Screenshots hide the bar under the pointer for a moment: that is no leave,
// and the bar keeps the keys.
for (let i = 0; i < 3; ++i) {
  await invoke("pc_screenshot");
  await __test.settled();
  same(await __test.focus(), "pc-panel", `the focus after screenshot ${i + 1}`);
}
await __test.key("Escape");
await settle(() => invoke("pc_stopped"), (v) => v === true, "the bar's Escape stops");
step("Escape in the bar");

// Back in their own window, the user has clicked last when pc_end comes: it
// gives the main window the focus all the same. The window the manager
// raised on that click stays under the overlay.
await __test.click(user.x + 40, user.y + 40);
await settle(() => __test.focus(), (f) => f === "user", "the user's window focused again");
await __test.settled();
const stack = { user: (await __test.userWindow()).stack, overlay: (await info("pc-overlay")).stack,
                bar: (await info("pc-panel")).stack };
expect(stack.user < stack.overlay && stack.overlay < stack.bar, "stacking " + JSON.stringify(stack));
expect(await invoke("pc_end") === null, "pc_end");
await settle(() => info("main"), (w) => w.mapped && !w.iconified, "the main window back");
await settle(() => __test.focus(), (f) => f === "main", "the main window focused after pc_end");
await settle(() => info("pc-panel"), (w) => !w.mapped, "the bar hidden");
step("pc_end");

// From the main window, as when the user asked for it there: the next
// window to get the focus is never an agent window.
expect(await invoke("pc_begin") === null, "second pc_begin");
await settle(() => info("main"), (w) => w.iconified || !w.mapped, "the main window out of sight again");
await settle(() => info("pc-panel"), (w) => w.mapped, "the bar shown again");
await __test.settled();
const after = await __test.focus();
expect(!agents.includes(after), "an agent window took the focus: " + after);
await __test.key("Escape");
await __test.settled();
expect(await invoke("pc_stopped") === false, "control mode still on after Escape");
expect(await invoke("pc_end") === null, "second pc_end");
await settle(() => __test.focus(), (f) => f === "main", "the main window focused after the second pc_end");
step("from the main window");

// A click on the user's window and then on the bar leaves the keys in the
// bar when pc_end comes; the main window gets them all the same, from a
// manager too busy to keep up (paused while pc_end runs), and keeps them
// when the user's window answers late what the manager asked of it meanwhile
// (it takes the focus only when it reads the manager's WM_TAKE_FOCUS, as a
// busy program does).
expect(await invoke("pc_begin") === null, "pc_begin after the bar");
await settle(() => info("pc-panel"), (w) => w.mapped, "the bar shown after the bar");
await __test.settled();
await __test.click(user.x + 40, user.y + 40);
await settle(() => __test.focus(), (f) => f === "user", "the user's window focused before the bar");
// The manager is done with that click before the bar takes the keys, so that
// it sees the bar take them.
await __test.settled();
await __test.click(placed.x + S(60), placed.y + S(38));
await settle(() => __test.focus(), (f) => f === "pc-panel", "the bar focused before pc_end");
await __test.pauseManager(500);
expect(await invoke("pc_end") === null, "pc_end after the bar");
await settle(() => info("main"), (w) => w.mapped && !w.iconified, "the main window back after the bar");
await settle(() => __test.focus(), (f) => f === "main", "the main window focused after the bar");
await __test.userWindow();
await __test.settled();
same(await __test.focus(), "main", "the focus once the user's window has read its messages");
step("pc_end after clicks on a window and the bar");
return { manager: MANAGER.name, seen, focusAfterMinimise: after };
