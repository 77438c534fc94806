// window.open navigates the main window in place and returns null; a refused
// navigation leaves the page where it is, handing allowed links to the opener.
// Long enough for a navigation to start and be refused.
const pause = () => sleep(700);
const start = "kavren://localhost/index.html";
window.__marker = "still here";

expect(window.open("#moved") === null, "window.open returns null");
await pause();
expect(location.href === start + "#moved", "same-page window.open navigated: " + location.href);
expect(window.open("") === null && window.open() === null, "empty window.open");
await pause();
expect(location.href === start + "#moved", "empty window.open stayed: " + location.href);
let threw = "";
try {
  window.open("http://[bad");
} catch (e) {
  threw = e.name;
}
expect(threw === "TypeError", "unresolvable address throws a TypeError: " + threw);

expect(window.open("https://example.com/outside", "_blank", "width=10") === null, "outside window.open");
await pause();
location.href = "https://api.kavren.uz/other";
await pause();
location.href = "mailto:someone@example.com";
await pause();
location.href = "file:///etc/passwd";
await pause();
location.href = "javascript:void(0)";
await pause();

// A new-window link click opens nothing; a plain one is a navigation.
const blank = document.createElement("a");
blank.href = "https://example.com/blank";
blank.target = "_blank";
blank.textContent = "blank";
document.body.append(blank);
blank.click();
await pause();
const plain = document.createElement("a");
plain.href = "https://example.com/plain";
document.body.append(plain);
plain.click();
await pause();

// An outside sub-frame loads as a sub-frame and is not handed out.
const frame = document.createElement("iframe");
frame.src = "https://example.com/frame";
document.body.append(frame);
await pause();

expect(window.__marker === "still here", "the page was never replaced");
expect(location.href === start + "#moved", "still on the start page: " + location.href);
const opened = await __test.opened();
const wanted = ["https://example.com/outside", "https://api.kavren.uz/other",
                "mailto:someone@example.com", "https://example.com/plain"];
expect(JSON.stringify(opened) === JSON.stringify(wanted), "opened " + JSON.stringify(opened));
expect(await window.kavren.invoke("app:name") === "Kavren AI", "still local for the access check");
return opened;
