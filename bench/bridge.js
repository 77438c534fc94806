// Run by bench/e2e: round trips through the real bridge from the start page,
// five runs each, medians printed and returned (milliseconds, calls per second).
// The page's clock counts whole milliseconds, so a round trip is timed as the
// mean of a batch of calls made one after another; a run's figure is the
// median of its batches.
const invoke = window.kavren.invoke;
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const RUNS = 5;

const timeRuns = async (batches, size, call) => {
  const runs = [];
  for (let run = 0; run < RUNS; run++) {
    const means = [];
    for (let b = 0; b < batches; b++) {
      const t = performance.now();
      for (let i = 0; i < size; i++) await call();
      means.push((performance.now() - t) / size);
    }
    runs.push(median(means));
  }
  return runs;
};

// One pc_stopped at a time.
const stopped = await timeRuns(20, 100, () => invoke("pc_stopped"));

// A 100 KB text that comes back inside the argument error.
const big = "x".repeat(100 * 1024);
const echoed = await timeRuns(10, 20, async () => {
  let text = "";
  try {
    await invoke("pc_wait", { ms: big });
  } catch (e) {
    text = e;
  }
  if (text.length < big.length) throw new Error("no echo: " + String(text).slice(0, 100));
});

// 5,000 pc_stopped calls at once.
const rates = [];
for (let run = 0; run < RUNS; run++) {
  const t = performance.now();
  await Promise.all(Array.from({ length: 5000 }, () => invoke("pc_stopped")));
  rates.push(5000 / ((performance.now() - t) / 1000));
}

const figures = {
  pcStoppedRoundTripMs: median(stopped),
  echo100KbRoundTripMs: median(echoed),
  callsPerSecond: Math.round(median(rates)),
  runs: { stopped, echoed, rates: rates.map(Math.round) },
};
console.log("pc_stopped round trip, median of " + RUNS + " run medians (20 batches of 100 calls): " +
            figures.pcStoppedRoundTripMs.toFixed(3) + " ms");
console.log("100 KB argument echoed in its error, median of " + RUNS + " run medians (10 batches of 20 calls): " +
            figures.echo100KbRoundTripMs.toFixed(3) + " ms");
console.log("calls per second, 5000 pc_stopped at once, median of " + RUNS + " runs: " + figures.callsPerSecond);
return figures;
