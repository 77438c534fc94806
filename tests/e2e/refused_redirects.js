// A load of the service's application that the service redirects to an
// address the main window refuses leaves the page where it was: the same
// document at the same address, no error page of WebKit's, and its bridge
// answering. Each kind in a window of its own: a copy of the main window (its
// page and navigation rule) that has become the service's application.
const requests = async () => (await __test.service()).requests.map((h) => h.split("\r\n")[0]);
const STATE = `return { href: location.href, title: document.title, marker: window.__marker || null,
  answer: await window.kavren.invoke("pc_stopped").then((v) => ({ value: v }), (e) => String(e)) };`;
const ANSWER = "Command pc_stopped not allowed by ACL";  // the copy is no main window
const REDIRECT = "GET /app/redirect HTTP/1.1";

await until("the offline notice", () => !document.getElementById("off").hidden);
let copies = 0;
const serviceCopy = async () => {
  const label = "service-" + ++copies;
  await __test.service({ mode: "answer", status: 200, location: "" });
  await __test.openStartWindow(label);
  await settle(() => __test.evalIn(label, STATE), (s) => s.href === APP && s.title === "service",
               label + " at APP");
  await __test.evalIn(label, `window.__marker = "${label}"; return null;`);
  return label;
};
const redirectTo = async (label, target) => {
  const before = (await requests()).filter((line) => line === REDIRECT).length;
  await __test.service({ mode: "answer", status: 302, location: target });
  await __test.evalIn(label, `location.href = "/app/redirect"; return null;`);
  await until(target + " asked for", async () =>
    (await requests()).filter((line) => line === REDIRECT).length === before + 1);
};

// WebKit stops the first two before any navigation decision names them; the
// others the window's rule refuses, handing an allowed link to the opener.
const kinds = ["javascript:alert(1)", "ftp://example.com/x", "smb://host/share",
               "https://after.example/landing"];
for (const target of kinds) {
  const label = await serviceCopy();
  await redirectTo(label, target);
  // Long enough for a page to replace it.
  await sleep(1000);
  same(await __test.evalIn(label, STATE),
       { answer: ANSWER, href: APP, marker: label, title: "service" }, target);
}
same(await __test.opened(), ["https://after.example/landing"], "handed to the opener");

// WebKit's UI process ends the page's web process as soon as a top-level load
// is redirected to a file: address, before the program hears of it: the
// window loads the page it showed anew, and never shows the file.
const label = await serviceCopy();
await redirectTo(label, "file:///etc/passwd");
await __test.service({ mode: "answer", status: 200, location: "" });
const back = await settle(() => __test.evalIn(label, STATE),
                          (s) => s.href === APP && s.title === "service" && s.answer === ANSWER,
                          "file: the copy at APP");
return { kinds, file: back };
