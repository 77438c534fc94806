// The start page against the service stand-in: the spinner while the probe is
// out, the offline notice when the service cannot be reached, a new probe on
// "Qayta urinish" and on an "online" event, and the service's web application
// in place of the start page once the service answers with any status.
// What a start page shows, read inside its own window.
const STATE = `
  const shown = (id) => {
    const element = document.getElementById(id);
    return !!element && getComputedStyle(element).display !== "none";
  };
  return { href: location.href, title: document.title, history: history.length,
           ring: shown("ring"), off: shown("off") };`;
const state = (label) => __test.evalIn(label, STATE);
const requests = async () => (await __test.service()).requests;
const offline = (label) => until(label + " offline", async () => {
  const s = await state(label);
  return s.off && !s.ring && s;
});
const replaced = (label) => until(label + " at APP", async () => {
  const s = await state(label);
  return s.href === APP && s.title === "service" && s;
});

// This page is the main window's own start page, built for this build's domain;
// the service refuses from the start, so it shows the notice. (Its probe has to
// be over before the service holds or answers any, or it would leave too.)
const { host } = await __test.service();
expect(APP === "https://" + host + "/app/", "APP " + APP + " for the host " + host);
await until("the main window's notice", () =>
  getComputedStyle(document.getElementById("off")).display !== "none" &&
  getComputedStyle(document.getElementById("ring")).display === "none");
const notice = [...document.querySelectorAll("#off > *")].map((e) => e.tagName + " " + e.textContent);
expect(JSON.stringify(notice) === JSON.stringify([
  "H1 Internet yo'q",
  "P Kavren AI ishlashi uchun internet kerak. Ulanishni tekshirib, qayta urinib ko'ring.",
  "BUTTON Qayta urinish"]), "notice " + JSON.stringify(notice));
const logo = document.querySelector("img");
await until("the logo", () => logo.complete && logo.naturalWidth === 192 && logo.naturalHeight === 192);

// A start page whose probe gets no answer yet shows the spinner alone.
await __test.service({ mode: "hold" });
await __test.openStartWindow("start");
await until("the first probe", async () => (await requests()).length === 1);
let s = await state("start");
expect(s.ring && !s.off, "spinner while probing: " + JSON.stringify(s));

// The probe fails (the service cannot be reached): the notice at once.
await __test.service({ mode: "refuse" });
await offline("start");

// "Qayta urinish" shows the spinner before the new probe settles, and probes
// again at a new address that bypasses the HTTP cache.
await __test.service({ mode: "hold" });
s = await __test.evalIn("start", `document.getElementById("retry").click();` + STATE);
expect(s.ring && !s.off, "spinner at once after retry: " + JSON.stringify(s));
const probes = await until("the second probe", async () => {
  const seen = await requests();
  return seen.length === 2 && seen;
});
const pings = probes.map((head) => {
  const line = head.split("\r\n")[0];
  const match = /^GET \/app\/app\.js\?ping=(\d+) HTTP\/1\.1$/.exec(line);
  expect(match, "probe address " + line);
  expect(/\r\nCache-Control: no-cache(\r\n|$)/.test(head) && /\r\nPragma: no-cache(\r\n|$)/.test(head),
         "probe bypasses the cache: " + head);
  expect(/\r\nSec-Fetch-Mode: no-cors(\r\n|$)/.test(head), "no-cors probe: " + head);
  return Number(match[1]);
});
expect(pings[1] > pings[0] && Math.abs(pings[1] - Date.now()) < 60000, "new time stamps " + pings);

// Any answer, an error status included, means reachable: the page replaces
// itself with APP (no history entry of its own left behind).
await __test.service({ mode: "answer", status: 404 });
s = await replaced("start");
expect(s.history === 1, "start page replaced, not left in history: " + s.history);

// An "online" event probes again; one during a probe starts a second beside it.
await __test.service({ mode: "refuse" });
await __test.openStartWindow("online");
await offline("online");
await __test.service({ mode: "hold" });
const before = (await requests()).length;
s = await __test.evalIn("online", `window.dispatchEvent(new Event("online"));` + STATE);
expect(s.ring && !s.off, "spinner at once after online: " + JSON.stringify(s));
await until("the probe after online", async () => (await requests()).length === before + 1);
await __test.evalIn("online", `window.dispatchEvent(new Event("online"));`);
await until("a second probe beside the first", async () => (await requests()).length === before + 2);
await __test.service({ mode: "answer", status: 500 });
await replaced("online");

const served = (await requests()).map((head) => head.split("\r\n")[0]);
expect(served.filter((line) => line === "GET /app/ HTTP/1.1").length === 2, "APP loaded twice: " + served);
return served.length;
