// Run by bench/e2e: what control mode costs while it waits (the glow
// breathing every 3.2 s) and while it acts (pc_act calls back to back, so
// the glow breathes every 1.1 s): CPU time over 10 s each, per process and
// in total, in % of one core, and the memory then. With
// KAVREN_BENCH_COMPOSITOR=1 a compositing manager runs on the screen.
const SECONDS = 10;
const composited = (await __test.env("KAVREN_BENCH_COMPOSITOR")) === "1";
if (composited) await __test.compositor(true);
const first = await __test.processes();
const self = first.processes[0].pid;
const before = new Set(first.processes.map((p) => p.pid));
const role = (p) => {
  if (p.pid === self) return "program";
  if (p.name === "xcompmgr") return "compositor";
  if (p.name.startsWith("WebKitNetwork")) return "network process";
  if (p.name.startsWith("WebKitWebProc")) {
    return before.has(p.pid) ? "web process (main window)" : "web process (overlay and bar)";
  }
  return p.name;
};

expect(await window.kavren.invoke("pc_begin") === null, "pc_begin");
// The pages are loaded and the fades are over.
await sleep(2000);

const measure = async (during) => {
  const a = await __test.processes();
  const start = performance.now();
  const extra = await during();
  const b = await __test.processes();
  const seconds = (performance.now() - start) / 1000;
  const percent = (from, to) => Math.round(((to - from) / b.hz / seconds) * 1000) / 10;
  const cpu = {};
  for (const p of b.processes) {
    const was = a.processes.find((q) => q.pid === p.pid);
    if (was) cpu[role(p)] = (cpu[role(p)] || 0) + percent(was.ticks, p.ticks);
  }
  cpu["X server"] = percent(a.server.ticks, b.server.ticks);
  const total = Object.entries(cpu).reduce((sum, [name, v]) => sum + (name === "compositor" ? 0 : v), 0);
  return { cpu, total: Math.round(total * 10) / 10, seconds: Math.round(seconds * 10) / 10, ...extra };
};

const idle = await measure(() => sleep(SECONDS * 1000));
const memory = {};
let pss = 0;
for (const p of (await __test.processes()).processes) {
  if (role(p) === "compositor") continue;
  memory[role(p)] = (memory[role(p)] || 0) + p.pssKb;
  pss += p.pssKb;
}
const busy = await measure(async () => {
  const end = performance.now() + SECONDS * 1000;
  let actions = 0;
  for (; performance.now() < end; ++actions) {
    await window.kavren.invoke("pc_act", { action: { type: "move", x: 10 + (actions % 2), y: 10 } });
  }
  return { actions };
});
expect(await window.kavren.invoke("pc_end") === null, "pc_end");

const where = composited ? "with a compositor" : "without a compositor";
const listed = (values, unit) => Object.entries(values).sort((a, b) => b[1] - a[1])
  .map(([name, v]) => `${name} ${unit(v)}`).join(", ");
for (const [state, m] of [["idle", idle], ["busy", busy]]) {
  const acts = m.actions === undefined ? "" : `, ${m.actions} pc_act calls`;
  console.log(`control mode ${state} ${where}, % of one core over ${m.seconds} s${acts}: total ` +
              `${m.total.toFixed(1)} (the program, its web processes and the X server) ` +
              `[${listed(m.cpu, (v) => v.toFixed(1))}]`);
}
console.log(`control mode memory ${where}: ${Math.round(pss / 1024)} MB PSS ` +
            `[${listed(memory, (v) => Math.round(v / 1024) + " MB")}]`);
return { composited, idle, busy, pssKb: { ...memory, total: pss } };
