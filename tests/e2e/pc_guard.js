// The guarded commands refuse with "stopped" while control mode is off and
// touch nothing: no file, no opener, no process. Argument errors come first.
const invoke = window.kavren.invoke;

const home = await __test.home();
await __test.writeFile("Documents/kvguard.txt", btoa("x"));
// A valid 8 x 8 PNG, so that only the guard can refuse it.
const canvas = document.createElement("canvas");
canvas.width = canvas.height = 8;
canvas.getContext("2d").fillRect(0, 0, 8, 8);
const png = canvas.toDataURL("image/png").split(",")[1];

const guarded = [
  ["pc_screenshot", {}],
  ["pc_find", { query: "kvguard" }],
  ["pc_list", { path: "documents" }],
  ["pc_launch", { name: "env" }],
  ["pc_launch", { name: "pictures" }],
  ["pc_paint_image", { png }],
  ["pc_open_path", { path: home + "/Documents/kvguard.txt" }],
  ["pc_open_path", { path: "relative.txt" }],
];
const refuseAll = async (when) => {
  for (const [command, args] of guarded) {
    const answer = await failure(invoke(command, args));
    expect(answer === "stopped", `${when}: ${command} ${JSON.stringify(args).slice(0, 80)} -> ` +
           JSON.stringify(answer).slice(0, 200));
  }
};
expect(await invoke("pc_stopped") === true, "control mode off at start");
await refuseAll("before pc_begin");

// Arguments are read before the guard looks at the flags.
const argumentErrors = [
  ["pc_find", {}, "invalid args `query` for command `pc_find`: command pc_find missing required key query"],
  ["pc_find", { query: null }, "invalid args `query` for command `pc_find`: invalid type: null, expected a string"],
  ["pc_list", { path: 5 }, "invalid args `path` for command `pc_list`: invalid type: integer `5`, expected a string"],
  ["pc_launch", { name: ["x"] }, "invalid args `name` for command `pc_launch`: invalid type: sequence, expected a string"],
  ["pc_paint_image", {}, "invalid args `png` for command `pc_paint_image`: command pc_paint_image missing required key png"],
  ["pc_open_path", { path: "/", name: 1.5 }, "invalid args `name` for command `pc_open_path`: invalid type: floating point `1.5`, expected a string"],
];
for (const [command, args, text] of argumentErrors) {
  const answer = await failure(invoke(command, args));
  expect(answer === text, `${command} ${JSON.stringify(args)} -> ${JSON.stringify(answer)}`);
}

// pc_stop sets STOP; pc_end leaves control mode off; neither opens the guard.
expect(await invoke("pc_stop") === null, "pc_stop");
await refuseAll("after pc_stop");
expect(await invoke("pc_end") === null, "pc_end");
await refuseAll("after pc_end");

expect(JSON.stringify(await __test.opened()) === "[]", "opened " + JSON.stringify(await __test.opened()));
expect(JSON.stringify(await __test.started()) === "[]", "started " + JSON.stringify(await __test.started()));
const pictures = await __test.listDir("Pictures");
expect(JSON.stringify(pictures) === "[]", "Pictures holds " + JSON.stringify(pictures));
return { refused: guarded.length, argumentErrors: argumentErrors.length };
