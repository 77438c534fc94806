// The main window's page keeps its pace in control mode, where the window is
// minimised and WebKit counts the page as hidden: a chain of timers, such as
// an assistant's `while (!done) await sleep(…)` makes, runs to its end while
// a pause of 5 s is still under way. Held to about one timer a second, as
// WebKit holds a hidden page's, a chain of 40 would take half a minute. Back
// from control mode the page counts as shown again.
const invoke = window.kavren.invoke;
const STEPS = 40;
const chain = () => {
  let ran = 0;
  const done = new Promise((resolve) => {
    const step = () => (++ran === STEPS ? resolve() : setTimeout(step, 10));
    setTimeout(step, 10);
  });
  return { done, ran: () => ran };
};

expect(await invoke("pc_begin") === null, "pc_begin");
await settle(() => __test.xInfo("main"), (w) => w.iconified || !w.mapped, "the main window out of sight");
await until("the page counted as hidden", () => document.hidden);
const timers = chain();
const first = await Promise.race([timers.done.then(() => "timers"),
                                  invoke("pc_wait", { ms: 5000 }).then(() => "pause")]);
expect(first === "timers", `${timers.ran()} of ${STEPS} chained timers ran within a pause of 5 s`);

expect(await invoke("pc_end") === null, "pc_end");
await until("the page counted as shown", () => !document.hidden);
return { steps: timers.ran() };
