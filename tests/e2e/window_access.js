// Windows other than the main one: the control bar's page may call pc_stop and
// pc_stopped only; a window the table does not name may call nothing.
const call = (label, command, args) => __test.evalIn(label, `
  try {
    return { value: await window.kavren.invoke(${JSON.stringify(command)}, ${JSON.stringify(args || {})}) };
  } catch (text) {
    return { error: text };
  }`);

await __test.openWindow("pc-panel", "pc-panel.html");
await __test.openWindow("stranger", "index.html");
// Both pages loaded with the bridge in place; the limit is for a busy machine.
for (const label of ["pc-panel", "stranger"]) {
  let ready = false;
  for (let i = 0; i < 200 && !ready; ++i) {
    ready = await __test.evalIn(label, `
      return document.readyState === "complete" && typeof window.kavren?.invoke === "function";`)
      .catch(() => false);
    if (!ready) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  expect(ready, label + " never loaded");
}

const panelAct = await call("pc-panel", "pc_act", { action: { type: "click", x: 1, y: 1 } });
expect(panelAct.error === "Command pc_act not allowed by ACL", "panel pc_act: " + JSON.stringify(panelAct));
const panelSay = await call("pc-panel", "pc_say", { text: "x" });
expect(panelSay.error === "Command pc_say not allowed by ACL", "panel pc_say: " + JSON.stringify(panelSay));
const panelStopped = await call("pc-panel", "pc_stopped");
expect(typeof panelStopped.value === "boolean", "panel pc_stopped: " + JSON.stringify(panelStopped));
const panelName = await call("pc-panel", "app:name");
expect(panelName.value === "Kavren AI", "panel app:name: " + JSON.stringify(panelName));
const strangerStopped = await call("stranger", "pc_stopped");
expect(strangerStopped.error === "Command pc_stopped not allowed by ACL", "stranger: " + JSON.stringify(strangerStopped));
const strangerName = await call("stranger", "app:name");
expect(strangerName.error === "Command app:name not allowed by ACL", "stranger app:name: " + JSON.stringify(strangerName));
return { panelAct, panelStopped, strangerStopped };
