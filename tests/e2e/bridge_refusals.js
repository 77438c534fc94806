// Calls without the key, from a sub-frame, malformed or hostile, are refused
// with a clear text, and the main loop keeps answering.
const post = (message) => window.webkit.messageHandlers.kavren.postMessage(message);
const KEY_REFUSAL = "Bridge call refused: missing or wrong key";
const errorOf = (reply) => JSON.parse(reply).error;

for (const message of [
  42, "text", null, [1, 2], true,
  {}, { command: "app:name", args: "{}" },
  { key: "", command: "app:name", args: "{}" },
  { key: "01234567890123456789", command: "app:name", args: "{}" },
  { key: 5, command: "app:name", args: "{}" },
]) {
  const text = errorOf(await post(message));
  expect(text === KEY_REFUSAL, JSON.stringify(message) + " -> " + text);
}

// A sub-frame has no bridge, and its own messages carry no key.
const frame = document.createElement("iframe");
frame.srcdoc = "<p>child</p>";
document.body.append(frame);
await new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }));
expect(frame.contentWindow.kavren === undefined, "the sub-frame has no bridge");
const fromFrame = errorOf(await frame.contentWindow.webkit.messageHandlers.kavren.postMessage(
  { command: "pc_stopped", args: "{}" }));
expect(fromFrame === KEY_REFUSAL, "sub-frame call: " + fromFrame);

// The bridge is fixed in place.
window.kavren = { invoke: () => "replaced" };
expect(typeof window.kavren.invoke("app:name").then === "function", "bridge replaced");

const invoke = window.kavren.invoke;
// "resolved", or the text the call was rejected with.
const answerText = async (promise) => {
  try {
    await promise;
    return "resolved";
  } catch (text) {
    return String(text);
  }
};
let deep = [];
for (let i = 0; i < 300; i++) deep = [deep];
const tooDeep = await answerText(invoke("pc_say", { text: deep }));
expect(tooDeep === "Bridge call refused: arguments nested too deeply", "deep: " + tooDeep);
const cyclic = {};
cyclic.self = cyclic;
expect((await answerText(invoke("pc_say", cyclic))).length > 0, "cyclic arguments");
expect((await answerText(invoke("pc_say", { text: 1n }))).length > 0, "BigInt arguments");

// A lone surrogate leaves the page as an escape that no UTF-8 text holds: the
// command reading its key answers the argument error in the program's words.
const lone = await failure(invoke("pc_say", { text: "a\uD800b" }));
expect(lone === "invalid args `text` for command `pc_say`: the arguments are not valid JSON: " +
                "unpaired surrogate `\\ud800` at offset 10", "lone surrogate: " + lone);

// A name is compared whole, as the page wrote it: U+0000, a lone surrogate or
// a trailing text makes it no command, and the refusal names it as sent (a
// lone surrogate shown as U+FFFD).
const names = [
  ["pc_wait\u0000x", "pc_wait\u0000x"],
  ["nope\u0000tail", "nope\u0000tail"],
  ["app:name\u0000", "app:name\u0000"],
  ["pc_wait\uD800", "pc_wait\uFFFD"],
  ["\uDC00pc_wait", "\uFFFDpc_wait"],
  ["pc_wait\uDE00\uD83D", "pc_wait\uFFFD\uFFFD"],
  ["pc_wait\uD83D\uDE00", "pc_wait\uD83D\uDE00"],
  ["pc_waitx", "pc_waitx"],
];
for (const [name, shown] of names) {
  const text = await failure(invoke(name, { ms: 1 }));
  expect(text === "Command " + shown + " not allowed by ACL",
         "name " + JSON.stringify(name) + ": " + JSON.stringify(text));
}

// Huge arguments: 16 MB of text, then 8 MB of bytes.
const huge = await answerText(invoke("pc_wait", { ms: 1, pad: "x".repeat(16 * 1024 * 1024) }));
expect(huge === "resolved", "huge JSON: " + huge);
const hugeBytes = await answerText(invoke("pc_say", new Uint8Array(8 * 1024 * 1024)));
expect(hugeBytes.includes("bytes payload"), "huge bytes: " + hugeBytes.slice(0, 200));

// A flood of hostile calls at once: every one is answered.
const flood = await Promise.all(Array.from({ length: 3000 }, (_, i) => {
  switch (i % 3) {
    case 0: return answerText(invoke("no_such_command_" + i, { i }));
    case 1: return post({ key: "x".repeat(i % 40), command: "pc_act", args: "{" }).then(errorOf);
    default: return post([i, { nested: [i] }]).then(errorOf);
  }
}));
expect(flood.every((text, i) => i % 3 === 0 ? text === "Command no_such_command_" + i + " not allowed by ACL"
                                            : text === KEY_REFUSAL), "flood answers");

// Still answering.
expect(await invoke("app:name") === "Kavren AI", "main loop answers after all that");
return { tooDeep, fromFrame, lone };
