// Hostile pages the other bridge tests leave out: a built-in page framed
// inside the start page, a bridge that will not be redefined, a 100 MB
// argument, and floods of window.open and of navigations to refused schemes.
// Each is refused or answered, nothing opens, and the page stays.
const invoke = window.kavren.invoke;
const post = (message) => window.webkit.messageHandlers.kavren.postMessage(message);
const outcome = async (promise) => {
  try {
    return { resolved: await promise };
  } catch (text) {
    return { error: String(text) };
  }
};
const KEY_REFUSAL = "Bridge call refused: missing or wrong key";
const start = location.href;
window.__marker = "still here";

// A built-in page in a frame of the start page: same origin, yet no bridge of
// its own, and its messages carry no key.
const frame = document.createElement("iframe");
frame.src = "kavren://localhost/pc-panel.html";
document.body.append(frame);
await new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }));
const child = frame.contentWindow;
expect(child.location.href === "kavren://localhost/pc-panel.html", "framed at " + child.location.href);
expect(child.kavren === undefined, "the framed page has no bridge");
for (const message of [{ command: "pc_stop", args: "{}" }, { key: "", command: "pc_stopped", args: "{}" }]) {
  const text = JSON.parse(await child.webkit.messageHandlers.kavren.postMessage(message)).error;
  expect(text === KEY_REFUSAL, "framed page call: " + text);
}
expect(await invoke("pc_stopped") === true, "a framed pc_stop set nothing");

// The bridge cannot be redefined or deleted.
let redefined = "no";
try {
  Object.defineProperty(window, "kavren", { value: { invoke: () => "mine" } });
  redefined = "yes";
} catch (e) {
  redefined = e.name;
}
expect(redefined === "TypeError", "redefining the bridge: " + redefined);
expect(delete window.kavren === false && window.kavren.invoke === invoke, "deleting the bridge");

// 100 MB in one argument: read, cut and answered. A 1 MB link is refused.
const big = "x".repeat(100 * 1024 * 1024);
const said = await outcome(invoke("pc_say", { text: big }));
expect(said.resolved === null, "100 MB pc_say: " + JSON.stringify(said).slice(0, 200));
const link = await outcome(invoke("open_external", { url: "https://example.com/" + big.slice(0, 1 << 20) }));
expect(link.error === "Bu havolani ochishga ruxsat yo'q", "1 MB link: " + JSON.stringify(link).slice(0, 200));

// Floods: window.open and navigations to schemes the main window refuses.
const refused = ["file:///etc/passwd", "ftp://example.com/x", "smb://host/share", "javascript:void(0)",
                 "view-source:https://example.com/", "chrome://settings", "vbscript:msgbox(1)",
                 "intent://scan/#Intent;scheme=x;end", "jar:file:///a.jar!/b", "ssh://host"];
for (let i = 0; i < 400; i++) {
  const target = refused[i % refused.length];
  expect(window.open(target, i % 2 ? "_blank" : "_self", "width=10") === null, "window.open " + target);
}
await new Promise((resolve) => setTimeout(resolve, 1000));
for (let i = 0; i < 200; i++) location.href = refused[i % refused.length];
await new Promise((resolve) => setTimeout(resolve, 1000));

expect(window.__marker === "still here" && location.href === start, "the page was never replaced: " + location.href);
const opened = await __test.opened();
expect(opened.length === 0, "nothing opened: " + JSON.stringify(opened).slice(0, 300));
expect(await invoke("app:name") === "Kavren AI", "still answering");
return { framed: child.location.href, redefined, opened };
