// pc_find, pc_list and pc_open_path through the bridge, in control mode,
// over files made in the run's own home folder; the opener only records.
const invoke = window.kavren.invoke;

const home = await __test.home();
const write = (path, text) => __test.writeFile(path, btoa(text));
await write(".local/share/applications/kvtest.desktop",
            "[Desktop Entry]\nType=Application\nName=kvtest\nExec=true\n");
await write("Desktop/kvtest notes.txt", "notes");
await write("Documents/Kvtest/inner kvtest.txt", "inner");
await write("Documents/kvtest-report.docx", "docx");
await write("Downloads/kvtest-report.pdf", "pdf");
await write("Downloads/kvtest.bat", "@echo off");
await write("Documents/Uninstall kvtest.txt", "no");
await write("Documents/.kvtest.txt", "hidden");
await write("Documents/.hidden/kvtest.txt", "hidden");
await write("Pictures/my_kvtest.png", "not really a picture");

await write("Music/box/apple.txt", "apple");
await write("Music/box/Banana.txt", "banana!");
await write("Music/box/cherry.txt", "");
await write("Music/box/Zeta.txt", "Z");
await write("Music/box/zeta.txt", "zz");
await write("Music/box/.dot", "skipped");
await write("Music/box/$tmp", "skipped");
await write("Music/box/Desktop.ini", "skipped");
await write("Music/box/x.cmd", "@echo off");
await __test.makeDir("Music/box/beta");
await __test.makeDir("Music/box/Alpha");
await __test.symlink("Music/box/linked", "Alpha");
await __test.symlink("Music/box/notes.txt", "x.cmd");
await write("Downloads/setup.exe", "MZ");
await write("Desktop/tool.desktop", "[Desktop Entry]\n");
await write("outside.desktop", "[Desktop Entry]\n");

expect(await invoke("pc_begin") === null, "pc_begin");
try {
  // pc_find: ranked by score, then by shorter name; one item per name and
  // kind; blocked types, uninstallers and dot names never offered.
  const found = await invoke("pc_find", { query: "  KVTEST " });
  same(found, [
    { kind: "app", name: "kvtest", path: home + "/.local/share/applications/kvtest.desktop" },
    { kind: "folder", name: "Kvtest", path: home + "/Documents/Kvtest" },
    { kind: "desktop", name: "kvtest notes", path: home + "/Desktop/kvtest notes.txt" },
    { kind: "file", name: "kvtest-report", path: home + "/Documents/kvtest-report.docx" },
    { kind: "file", name: "my_kvtest", path: home + "/Pictures/my_kvtest.png" },
    { kind: "file", name: "inner kvtest", path: home + "/Documents/Kvtest/inner kvtest.txt" },
  ], "pc_find kvtest");
  // Without spaces, hyphens, low lines and full stops the names only equal or
  // contain the query: no prefix test on those forms.
  same(await invoke("pc_find", { query: "kv test" }), [
    { kind: "app", name: "kvtest", path: home + "/.local/share/applications/kvtest.desktop" },
    { kind: "folder", name: "Kvtest", path: home + "/Documents/Kvtest" },
    { kind: "desktop", name: "kvtest notes", path: home + "/Desktop/kvtest notes.txt" },
    { kind: "file", name: "my_kvtest", path: home + "/Pictures/my_kvtest.png" },
    { kind: "file", name: "inner kvtest", path: home + "/Documents/Kvtest/inner kvtest.txt" },
    { kind: "file", name: "kvtest-report", path: home + "/Documents/kvtest-report.docx" },
  ], "pc_find compact form");
  same(await invoke("pc_find", { query: "zz-nothing-here" }), [], "pc_find without matches");
  for (const query of ["k", " x ", "a/b", "x:", "tab\there", "y".repeat(61)]) {
    same(await failure(invoke("pc_find", { query })), "Qidiruv so'zi noto'g'ri", "query " + query);
  }

  // pc_list of a folder: folders first, then files, each in name order;
  // dot, dollar and desktop.ini names left out; a link is a file.
  const box = home + "/Music/box";
  const file = (name, size) => ({ kind: "file", name, path: box + "/" + name, size });
  same(await invoke("pc_list", { path: " " + box + "\n" }), {
    entries: [
      { kind: "folder", name: "Alpha", path: box + "/Alpha" },
      { kind: "folder", name: "beta", path: box + "/beta" },
      file("apple.txt", 5), file("Banana.txt", 7), file("cherry.txt", 0),
      file("linked", "Alpha".length), file("notes.txt", "x.cmd".length), file("x.cmd", 9),
      file("Zeta.txt", 1), file("zeta.txt", 2),
    ],
    path: box,
    total: 10,
  }, "pc_list of a folder");
  same(await invoke("pc_list", { path: " PICTURES " }), {
    entries: [{ kind: "file", name: "my_kvtest.png", path: home + "/Pictures/my_kvtest.png", size: 20 }],
    path: home + "/Pictures",
    total: 1,
  }, "pc_list of pictures");
  const folder = (name) => ({ kind: "folder", name, path: home + "/" + name });
  same(await invoke("pc_list", { path: "ThisPC" }), {
    entries: [folder("Desktop"), folder("Documents"), folder("Downloads"), folder("Pictures"),
              folder("Music"), folder("Videos"), { kind: "drive", name: "/", path: "/" }],
    path: "thispc",
    total: 7,
  }, "pc_list thispc");
  for (const path of ["Music/box", "this pc", box + "/apple.txt", box + "/missing"]) {
    same(await failure(invoke("pc_list", { path })), "Papka topilmadi", "pc_list " + path);
  }

  // pc_open_path: what passes reaches the opener as written, trimmed.
  const refusals = [
    [box + "/x.cmd", "Bu turdagi faylni ochishga ruxsat yo'q"],
    [home + "/Downloads/kvtest.bat", "Bu turdagi faylni ochishga ruxsat yo'q"],
    [box + "/notes.txt", "Bu turdagi faylni ochishga ruxsat yo'q"],
    [home + "/outside.desktop", "Bu joydagi dasturni ochishga ruxsat yo'q"],
    ["Music/box/apple.txt", "To'liq yo'l kerak"],
    ["  ", "To'liq yo'l kerak"],
    [box + "/missing.txt", "Fayl yoki papka topilmadi"],
  ];
  for (const [path, text] of refusals) {
    same(await failure(invoke("pc_open_path", { path, name: "x" })), text, "pc_open_path " + path);
  }
  same(await __test.opened(), [], "nothing opened after the refusals");
  const allowed = [
    [" " + box + "/apple.txt\n", box + "/apple.txt"],
    [box + "/Alpha", box + "/Alpha"],
    [box + "/linked", box + "/linked"],
    [home + "/Downloads/setup.exe", home + "/Downloads/setup.exe"],
    [home + "/Desktop/tool.desktop", home + "/Desktop/tool.desktop"],
  ];
  for (const [path] of allowed) {
    same(await invoke("pc_open_path", { path, name: null }), null, "pc_open_path " + path);
  }
  same(await __test.opened(), allowed.map(([, opened]) => opened), "opened");
  same(await __test.started(), [], "no process started");
  return { found: found.length };
} finally {
  await invoke("pc_end");
}
