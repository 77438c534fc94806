// The command bridge of a page's top frame: window.kavren.invoke(command, args)
// returns a Promise that resolves with the command's result or rejects with
// its error text. The run's key never leaves this closure except in messages.
(function () {
  "use strict";
  var key = "@KAVREN_BRIDGE_KEY@";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.kavren;
  if (!handler || window.kavren) return;
  // Taken now, before page scripts can replace them.
  var post = handler.postMessage.bind(handler);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var isView = ArrayBuffer.isView;
  var Uint8 = Uint8Array;
  var Buffer = ArrayBuffer;
  var fromCharCode = String.fromCharCode;
  var toBase64 = window.btoa.bind(window);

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
      var message = { key: key, command: String(command) };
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
      post(message).then(
        function (reply) {
          var answer;
          try {
            answer = parse(reply);
          } catch (e) {
            reject("malformed reply from the host");
            return;
          }
          if (answer && typeof answer.error === "string") reject(answer.error);
          else resolve(answer ? answer.value : null);
        },
        function (e) {
          reject(String(e && e.message ? e.message : e));
        }
      );
    });
  }

  Object.defineProperty(window, "kavren", {
    value: Object.freeze({ invoke: invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
