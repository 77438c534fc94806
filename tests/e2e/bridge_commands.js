// The start page calls commands through window.kavren.invoke and gets their
// results and error texts.
const invoke = window.kavren.invoke;

expect(location.href === "kavren://localhost/index.html", "start page at " + location.href);
expect(await invoke("app:name") === "Kavren AI", "app:name");
expect(await invoke("app:version") === "1.7.4", "app:version");
expect(await invoke("app:identifier") === "uz.kavren.desktop", "app:identifier");
expect(await invoke("pc_stopped") === true, "pc_stopped before control mode");
expect(await invoke("pc_wait", { ms: 5 }) === null, "pc_wait");

const missing = await failure(invoke("pc_wait", {}));
expect(typeof missing === "string" && missing.includes("pc_wait") && missing.includes("ms"),
       "argument error: " + JSON.stringify(missing));
const bytes = await failure(invoke("pc_say", new Uint8Array([1, 2, 3])));
expect(typeof bytes === "string" && bytes.includes("bytes payload"),
       "bytes payload: " + JSON.stringify(bytes));
const buffer = await failure(invoke("pc_say", new Uint8Array([9, 8]).buffer));
expect(typeof buffer === "string" && buffer.includes("bytes payload"),
       "ArrayBuffer payload: " + JSON.stringify(buffer));
const link = await failure(invoke("open_external", { url: "file:///etc/passwd" }));
expect(typeof link === "string", "open_external refuses a file link: " + JSON.stringify(link));

// Refusals by the access table, before any handler.
// A name beyond ASCII comes back in the error text as it was sent.
for (const name of ["nope", "PC_STOPPED", "pc_stopped ", "opener:open_url", "", "o\u02BBzbek \u{1F916}"]) {
  const text = await failure(invoke(name, {}));
  expect(text === "Command " + name + " not allowed by ACL", name + ": " + JSON.stringify(text));
}

// Several calls at once all answer.
const many = await Promise.all([1, 2, 3, 4, 5].map(() => invoke("pc_wait", { ms: 200 })));
expect(many.every((v) => v === null), "parallel pc_wait");

return { missing, bytes, link };
