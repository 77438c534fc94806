// 2,000 mixed calls at once through the real bridge: every one answered with
// its own right result, the main loop answering meanwhile, the blocking pool
// within its cap, and memory back near where it started.
const invoke = window.kavren.invoke;
const outcome = (promise) => promise.then((value) => ({ value }), (error) => ({ error }));
const equal = (a, b) => JSON.stringify(a) === JSON.stringify(b);

await __test.makeTree(300);
// Control mode on; the flags stay set even when preparing the windows fails.
await outcome(invoke("pc_begin"));
expect(await invoke("pc_stopped") === false, "control mode is on");
// What a lone search answers is what each of the flood's searches must answer.
const lone = await outcome(invoke("pc_find", { query: "qzxload" }));
if (lone.value !== undefined) {
  expect(Array.isArray(lone.value) && lone.value.length === 12 &&
         lone.value.every((item) => item.name.startsWith("qzxload-") && item.kind === "file"),
         "pc_find over the tree: " + JSON.stringify(lone.value).slice(0, 300));
}
console.log("a lone pc_find: " + JSON.stringify(lone).slice(0, 160));

const kinds = [
  (i) => [["pc_wait", { ms: i % 51 }], { value: null }],
  (i) => [["pc_stopped"], { value: false }],
  (i) => [["pc_say", { text: "yuk " + i }], { value: null }],
  (i) => [["pc_find", { query: "qzxload" }], lone],
  (i) => [["pc_wait", { ms: "x" + i }],
          { error: "invalid args `ms` for command `pc_wait`: invalid type: string \"x" + i + "\", expected u64" }],
  (i) => [["pc_say", { other: i }],
          { error: "invalid args `text` for command `pc_say`: command pc_say missing required key text" }],
  (i) => [["pc_nope_" + i, { i }], { error: "Command pc_nope_" + i + " not allowed by ACL" }],
  (i) => [["pc_act", { action: { x: i } }],
          { error: "invalid args `action` for command `pc_act`: missing field `type`" }],
];
const run = async (count) => {
  const wanted = [];
  const calls = [];
  for (let i = 0; i < count; i++) {
    const [args, answer] = kinds[i % kinds.length](i);
    wanted.push(answer);
    calls.push(outcome(invoke(...args)));
  }
  return { wanted, answers: await Promise.all(calls) };
};

// A first smaller round warms what the program keeps for good (pool threads,
// allocator arenas), so that the measure below sees only what the flood leaves.
await run(400);
await new Promise((resolve) => setTimeout(resolve, 1500));
const before = await __test.procStats();

let done = false;
let ticks = 0;
const ticker = (async () => {
  while (!done) {
    await __test.opened();
    ticks++;
  }
})();
const started = performance.now();
const { wanted, answers } = await run(2000);
const took = performance.now() - started;
const ticksDuring = ticks;
done = true;
await ticker;
const peakThreads = (await __test.procStats()).peakThreads;

const wrong = answers.map((answer, i) => [i, answer]).filter(([i, answer]) => !equal(answer, wanted[i]));
if (wrong.length > 0) {
  const [i, answer] = wrong[0];
  throw new Error(wrong.length + " wrong answers, the first #" + i + ": " +
                  JSON.stringify(answer).slice(0, 300) + " wanted " + JSON.stringify(wanted[i]).slice(0, 300));
}
expect(ticksDuring >= 2, "the main loop answered " + ticksDuring + " times during the flood");
expect(peakThreads - before.threads <= before.blockingCap,
       "threads grew from " + before.threads + " to " + peakThreads);

await new Promise((resolve) => setTimeout(resolve, 500));
const after = await __test.procStats();
const grownKb = after.rssKb - before.rssKb;
console.log("2000 calls in " + took.toFixed(0) + " ms; threads " + before.threads + " -> peak " +
            peakThreads + " (cap " + before.blockingCap + "); rss " + before.rssKb + " -> " +
            after.rssKb + " kB; main loop answered " + ticksDuring + " times meanwhile");
// AddressSanitizer holds freed memory back on purpose; its leak check at exit
// stands in for this one there.
if (!after.sanitized) expect(grownKb < 48 * 1024, "memory grew by " + grownKb + " kB");
expect(await invoke("app:name") === "Kavren AI", "still answering");
return { took: Math.round(took), threads: [before.threads, peakThreads], rssKb: [before.rssKb, after.rssKb] };
