// A service that takes the probe and never answers: the start page shows its
// notice after 12 s, a late answer changes nothing, and "Qayta urinish" then
// leaves for APP once the service answers.
const STATE = `
  const shown = (id) => {
    const element = document.getElementById(id);
    return !!element && getComputedStyle(element).display !== "none";
  };
  return { href: location.href, title: document.title, ring: shown("ring"), off: shown("off") };`;
const state = () => __test.evalIn("start", STATE);

// This page is a start page too: its own probe has to fail first, so that the
// service holds the new window's probe alone.
await until("this page's notice", () =>
  getComputedStyle(document.getElementById("off")).display !== "none");
await __test.service({ mode: "hold" });
const opened = Date.now();
await __test.openStartWindow("start");
await until("the probe", async () => (await __test.service()).requests.length === 1);
let s = await state();
expect(s.ring && !s.off, "spinner while the probe is held: " + JSON.stringify(s));

s = await until("the notice after the time-out", async () => {
  const now = await state();
  return now.off && now.ring === false && now;
}, 25000);
const waited = Date.now() - opened;
expect(waited >= 12000, "notice after " + waited + " ms");

// The held probe is answered now: too late, the page stays offline.
await __test.service({ mode: "answer", status: 200 });
await until("the late answer", async () => (await __test.service()).answered === 1);
await sleep(1000);
s = await state();
expect(s.href === "kavren://localhost/index.html" && s.off && !s.ring, "after the late answer: " + JSON.stringify(s));

await __test.evalIn("start", `document.getElementById("retry").click();`);
s = await until("APP", async () => {
  const now = await state();
  return now.href === APP && now.title === "service" && now;
});
return { waited: waited >= 12000 };
