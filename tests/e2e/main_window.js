// The main window: 1180 x 800 inside, centred on the primary monitor's work
// area with its frame, background #0b0d10.
// Checked once the window manager has framed and placed it and the program
// has re-centred it with its frame.
await __test.settled();
const info = await __test.windowInfo("main");
expect(info.visible === true, "visible");
expect(info.width === 1180 && info.height === 800, "inner size " + info.width + "x" + info.height);
const area = info.workArea;
const f = info.frame;
const left = area.x + Math.trunc((area.width - f.width) / 2);
const top = area.y + Math.trunc((area.height - f.height) / 2);
expect(f.height > info.height, "framed: " + JSON.stringify(f));
expect(f.x === left && f.y === top,
       "frame at " + f.x + "," + f.y + " not centred at " + left + "," + top + ": " +
       JSON.stringify(info));
expect(getComputedStyle(document.documentElement).backgroundColor !== "", "page painted");
return info;
