// The overlay page in WebKit, in the window pc_begin builds: its functions set
// the body classes and the pill's text (the labels, the 48-unit cut, the
// end-of-busy timer), the classes drive the glow and the pill, and pc_begin
// and pc_end turn it on and off.
// Runs native-style calls in the overlay, then reads its state.
const overlay = (calls) => __test.evalIn("pc-overlay", (calls || "") + `;
  const style = (element, layer) => getComputedStyle(element, layer);
  return { classes: document.body.className, text: document.getElementById("txt").textContent,
           glow: style(document.getElementById("glow")).opacity,
           pill: style(document.getElementById("pill")).opacity,
           orb: style(document.querySelector(".orb")).animationDuration,
           // The paces of the glow's layers, each drawn as four edge strips.
           edge: [...new Set([...document.querySelectorAll("#glow canvas")]
                               .map((layer) => style(layer).animationDuration))].join() };`);

// pc_begin builds the overlay, shows it and turns it on once its page is there.
expect(await window.kavren.invoke("pc_begin") === null, "pc_begin");
await until("the overlay page", () =>
  __test.evalIn("pc-overlay", `return document.readyState === "complete" && !!window.aiAct`));
let s = await until("pc_begin's aiStart", async () => {
  const now = await overlay();
  return now.text === "\u{1F916} Kavren AI ishlamoqda" && now;
});
expect(s.classes === "on", "pc_begin's aiStart " + JSON.stringify(s));
expect(await __test.evalIn("pc-overlay", `return getComputedStyle(document.body).pointerEvents`) === "none",
       "the page takes no pointer events");
// The glow's layers and the dot are held by the page and moved on at its own
// pace: paused, yet their time keeps up with the clock.
const times = () => __test.evalIn("pc-overlay", `return document.getAnimations()
  .filter((a) => a.animationName).map((a) => [a.playState, a.currentTime])`);
const held = await times();
await sleep(500);
const moved = await times();
expect(moved.length === 9 && moved.every(([state, t], i) => state === "paused" && t - held[i][1] >= 400),
       "held animations " + JSON.stringify([held, moved]));

// Idle: nothing shows.
s = await overlay(`aiStop()`);
expect(s.classes === "", "aiStop " + JSON.stringify(s));
await until("the glow and the pill faded out", async () => {
  const now = await overlay();
  return now.glow === "0" && now.pill === "0";
});

// An action from idle shows the overlay, busy, at the fast pace.
s = await overlay(`window.aiAct && aiAct(10, 20, "find", "notepad")`);
expect(s.classes === "on busy" && s.text === "\u{1F916} Qidirmoqda: notepad", "aiAct from idle " + JSON.stringify(s));
// The pace is read with the call: a busy machine can stretch the fade-in
// past the end of busy.
expect(s.orb === "1.1s" && s.edge === "1.1s", "busy pace " + JSON.stringify(s));
await until("the glow and the pill faded in", async () => {
  const now = await overlay();
  return now.glow === "1" && now.pill === "1";
});

// Labels, the general label, and texts cut at 48 UTF-16 code units.
const cases = [
  ["type", "salom", "Yozmoqda: salom"], ["key", "ctrl+s", "Tugma: ctrl+s"],
  ["launch", "", "Ochmoqda"], ["open", "C:\\x", "Ochmoqda: C:\\x"], ["find", "a", "Qidirmoqda: a"],
  ["list", "Desktop", "Papkani ko'rmoqda: Desktop"], ["scroll", "", "Aylantirmoqda"],
  ["click", "", "Ishlamoqda"], ["drag", "x", "Ishlamoqda: x"], ["constructor", "", "Ishlamoqda"],
  ["__proto__", "", "Ishlamoqda"], ["TYPE", "", "Ishlamoqda"],
  ["type", "b".repeat(60), "Yozmoqda: " + "b".repeat(48)],
  ["type", "c".repeat(47) + "\u{1F600}z", "Yozmoqda: " + "c".repeat(47) + "\uD83D"],
  ["type", "<i>&amp;</i>", "Yozmoqda: <i>&amp;</i>"],
];
for (const [kind, text, wanted] of cases) {
  const got = (await overlay(`aiAct(-1, -1, ${JSON.stringify(kind)}, ${JSON.stringify(text)})`)).text;
  expect(got === "\u{1F916} " + wanted, kind + " " + JSON.stringify(text) + ": " + JSON.stringify(got));
}
expect((await overlay(`aiAct(-1, -1, "type")`)).text === "\u{1F916} Yozmoqda", "no text");
expect(await __test.evalIn("pc-overlay", `return document.querySelector("#txt *") === null`), "text, not markup");

// Calls every 500 ms keep it busy; busy ends 1,400 ms after the last call.
let last = 0;
for (let i = 0; i < 5; i++) {
  last = Date.now();  // at or before the call itself
  s = await overlay(`aiAct(-1, -1, "click", "")`);
  expect(s.classes === "on busy", "busy through the series, call " + i + ": " + s.classes);
  await sleep(500);
  expect((await overlay()).classes === "on busy", "still busy 500 ms after call " + i);
}
s = await until("busy to end", async () => {
  const now = await overlay();
  return now.classes === "on" && now;
});
const idle = Date.now() - last;
expect(idle >= 1400, "busy ended " + idle + " ms after the last call");
expect(s.orb === "3.2s" && s.edge === "3.2s" && s.glow === "1", "on, not busy " + JSON.stringify(s));

// aiStart sets its text and leaves busy as it is.
s = await overlay(`aiAct(-1, -1, "key", "enter"); window.aiStart && aiStart()`);
expect(s.classes === "on busy" && s.text === "\u{1F916} Kavren AI ishlamoqda", "aiStart while busy " + JSON.stringify(s));

// aiStop clears both at once; the pending timer later changes nothing.
s = await overlay(`window.aiStop && aiStop()`);
expect(s.classes === "" && s.text === "\u{1F916} Kavren AI ishlamoqda", "aiStop " + JSON.stringify(s));
await sleep(1600);
s = await overlay();
expect(s.classes === "", "after the timer " + JSON.stringify(s));
// The fade-out runs on the page's own frames, which a busy machine delays.
await until("the glow and the pill faded out after the timer", async () => {
  const now = await overlay();
  return now.classes === "" && now.glow === "0" && now.pill === "0";
});
s = await overlay(`aiStart()`);
expect(s.classes === "on", "aiStart after aiStop " + JSON.stringify(s));

// pc_end's own call stops it.
expect(await window.kavren.invoke("pc_end") === null, "pc_end");
await until("pc_end's aiStop", async () => (await overlay()).classes === "");
return cases.length;
