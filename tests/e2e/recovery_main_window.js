// The main window's web process ends while it shows the start page: the
// program loads the start page anew, whose probe decides as usual, and its
// bridge answers with control mode's flags as they were. A window showing the
// service's application gets the application back, not the start page.
// This file runs twice: once in the first start page, and again in the one
// that replaces it after its process has ended.
const invoke = window.kavren.invoke;
const requests = async () => (await __test.service()).requests.map((h) => h.split("\r\n")[0]);
const notice = () => until("the offline notice", () =>
  getComputedStyle(document.getElementById("off")).display !== "none" &&
  getComputedStyle(document.getElementById("ring")).display === "none");

if (await __test.restarts() === 0) {
  await notice();
  // A start-page window that has become the service's application.
  await __test.service({ mode: "answer", status: 200 });
  await __test.openStartWindow("start");
  const at = () => __test.evalIn("start", `return { href: location.href, title: document.title };`);
  await settle(at, (s) => s.href === APP && s.title === "service", "the copy at APP");
  const served = await requests();
  const tried = (await __test.webProcesses("start")).length;
  const ended = await __test.endWebProcess("start");
  await settle(async () => (await __test.webProcesses("start")).map((p) => p.pid),
               (pids) => pids.length === tried + 1 && pids[tried] !== ended,
               "a new process for the copy");
  await settle(at, (s) => s.href === APP && s.title === "service", "the copy at APP again");
  const again = (await requests()).slice(served.length);
  same(again, ["GET /app/ HTTP/1.1"], "the application asked for again, without a probe");

  // The main window itself, with control mode on; the service refuses again
  // so that its new start page stays.
  await __test.service({ mode: "refuse" });
  expect(await invoke("pc_begin") === null, "pc_begin");
  expect(await invoke("pc_stopped") === false, "control mode on");
  await __test.endWebProcess("main");
  await new Promise(() => {});  // this page ends here
}

// The new start page: probed and offline as usual, its bridge answers.
expect(location.protocol === "kavren:" && location.pathname === "/index.html",
       "the start page again: " + location.href);
await notice();
expect(await invoke("pc_stopped") === false, "control mode still on");
const pids = (await __test.webProcesses("main")).map((p) => p.pid);
expect(pids.length >= 2 && pids.at(-1) !== pids.at(-2), "a new web process: " + JSON.stringify(pids));
expect(await invoke("pc_end") === null, "pc_end");
expect(await invoke("pc_stopped") === true, "control mode off");
return { restarts: await __test.restarts(), pids };
