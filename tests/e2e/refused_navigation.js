// A refused top-level navigation sends no request at all. Every request of
// the program passes the runner's proxy, which notes each one: the refused
// targets never reach it, whichever way the page leaves (a link, an address,
// a form, a replacement, a link in a sub-frame aimed at the top), while the
// allowed links among them reach the opener. A redirect of an allowed load to
// an outside address is refused before that address is asked for. An outside
// sub-frame is still requested; it also shows that the proxy has seen
// everything sent before it.
const proxied = async () => (await __test.service()).proxied;
// Requests for a host through the proxy: CONNECT for https, the whole address for http.
const asked = (lines, host) => lines.filter((line) => line.includes(" " + host + ":") ||
                                                       line.includes("//" + host + "/") ||
                                                       line.includes("//" + host + ":"));
const frame = (src) => {
  const element = document.createElement("iframe");
  element.src = src;
  document.body.append(element);
  return element;
};
// Loads an outside sub-frame and waits until the proxy has its request.
const subFrameSeen = async (host) => {
  frame("https://" + host + "/sub");
  await until(host + " through the proxy", async () => asked(await proxied(), host).length > 0);
};

const start = location.href;
window.__marker = "still here";
const { host: service } = await __test.service();
const domain = service.replace(/^www\./, "");
// The start page's own probe has failed (the proxy refuses the service), so
// nothing of the page navigates by itself from here on.
await until("the offline notice", () => !document.getElementById("off").hidden);

// Each way out, one at a time: a later navigation would cancel an earlier one
// before its turn.
const opened = async (target) => (await __test.opened()).includes(target);
const ways = {
  link: ["https://outside.example/link", (target) => {
    const link = document.createElement("a");
    link.href = target;
    document.body.append(link);
    link.click();
  }],
  address: ["http://127.0.0.1:4/loopback", (target) => { location.href = target; }],
  form: ["https://api." + domain + "/form?q=1", (target) => {
    const form = document.createElement("form");
    form.action = target.split("?")[0];
    form.innerHTML = '<input name="q" value="1">';
    document.body.append(form);
    form.submit();
  }],
  replace: ["https://" + service + ".evil.example/replace", (target) => location.replace(target)],
  frameTop: ["https://top.example/from-a-frame", async (target) => {
    const inner = frame("about:blank");
    await until("the inner frame", () => inner.contentDocument && inner.contentDocument.body);
    const upward = inner.contentDocument.createElement("a");
    upward.href = target;
    upward.target = "_top";
    inner.contentDocument.body.append(upward);
    upward.click();
  }],
};
for (const [way, [target, leave]] of Object.entries(ways)) {
  await leave(target);
  await until(way + ": " + target + " at the opener", () => opened(target));
}
await subFrameSeen("frame.example");
let lines = await proxied();
for (const [target] of Object.values(ways)) {
  const host = new URL(target).hostname;
  expect(asked(lines, host).length === 0, "requested " + target + ": " + JSON.stringify(lines));
}

// A redirect from the service's host to an outside address.
await __test.service({ mode: "answer", status: 302, location: "https://after.example/landing" });
location.href = "https://" + service + "/app/redirect";
await until("the redirect's target at the opener",
            async () => (await __test.opened()).includes("https://after.example/landing"));
await subFrameSeen("frame-two.example");
const state = await __test.service({ mode: "refuse" });
lines = state.proxied;
expect(state.requests.some((head) => head.startsWith("GET /app/redirect ")),
       "the service was asked: " + JSON.stringify(state.requests));
expect(asked(lines, "after.example").length === 0, "followed the redirect: " + JSON.stringify(lines));

expect(window.__marker === "still here", "the page was replaced");
expect(location.href === start, "moved to " + location.href);
const everything = await __test.opened();
expect(JSON.stringify(everything) ===
       JSON.stringify([...Object.values(ways).map(([target]) => target),
                       "https://after.example/landing"]),
       "opened " + JSON.stringify(everything));
return { opened: everything, proxied: lines };
