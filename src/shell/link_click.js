// Clicks on links that would open a new window open nothing: they are cancelled
// and handed to the opener's open-link command, which the access table refuses.
(function () {
  "use strict";
  var bridge = window.kavren;
  if (!bridge) return;
  var schemes = ["http:", "https:", "mailto:", "tel:"];

  function nearestLink(event) {
    var path = event.composedPath ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      var name = node && node.localName;
      if ((name === "a" || name === "area") && node.hasAttribute && node.hasAttribute("href")) {
        return node;
      }
    }
    return null;
  }

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var link = nearestLink(event);
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var url;
    try {
      url = new URL(link.href);
    } catch (e) {
      return;
    }
    if (schemes.indexOf(url.protocol) < 0) return;
    event.preventDefault();
    bridge.invoke("opener:open_url", { url: link.href }).catch(function () {});
  });
})();
