// The command bridge of a page's top frame on WebView2:
// window.kavren.invoke(command, args) returns a Promise that resolves with the
// command's result or rejects with its error text. Web messages carry no
// reply of their own, so each call has a number and the host's answer comes
// back as a web message with that number. The run's key never leaves this
// closure except in messages.
(function () {
  "use strict";
  var key = "@KAVREN_BRIDGE_KEY@";
  var webview = window.chrome && window.chrome.webview;
  if (!webview || window.kavren) return;
  // Taken now, before page scripts can replace them.
  var post = webview.postMessage.bind(webview);
  var listen = webview.addEventListener.bind(webview);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var isView = ArrayBuffer.isView;
  var Uint8 = Uint8Array;
  var Buffer = ArrayBuffer;
  var fromCharCode = String.fromCharCode;
  var toBase64 = window.btoa.bind(window);
  var pending = new Map();
  var next = 1;

  listen("message", function (event) {
    var data = event.data;
    if (!data || typeof data.id !== "number" || typeof data.reply !== "string") return;
    var call = pending.get(data.id);
    if (!call) return;
    pending.delete(data.id);
    var answer;
    try {
      answer = parse(data.reply);
    } catch (e) {
      call.reject("malformed reply from the host");
      return;
    }
    if (answer && typeof answer.error === "string") call.reject(answer.error);
    else call.resolve(answer ? answer.value : null);
  });

  // Typed arrays do not survive the message channel, so bytes travel as Base64.
  function base64(bytes) {
    var parts = [];
    for (var i = 0; i < bytes.length; i += 0x8000) {
      parts.push(fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)));
    }
    return toBase64(parts.join(""));
  }

  function invoke(command, args) {
    return new Promise(function (resolve, reject) {
      // The name as JSON text: a lone surrogate in it would make the whole
      // message JSON that the host cannot read.
      var message = { key: key, command: stringify(String(command)), id: next++ };
      if (args instanceof Buffer) {
        message.bytes = base64(new Uint8(args));
      } else if (isView(args)) {
        message.bytes = base64(new Uint8(args.buffer, args.byteOffset, args.byteLength));
      } else {
        try {
          message.args = stringify(args === undefined ? {} : args);
        } catch (e) {
          reject(String(e && e.message ? e.message : e));
          return;
        }
        if (typeof message.args !== "string") message.args = "null";
      }
      pending.set(message.id, { resolve: resolve, reject: reject });
      try {
        post(message);
      } catch (e) {
        pending.delete(message.id);
        reject(String(e && e.message ? e.message : e));
      }
    });
  }

  Object.defineProperty(window, "kavren", {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
