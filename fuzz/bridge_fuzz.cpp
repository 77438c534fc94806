// One bridge message with fields of any content: only the right key passes,
// only a well-formed message becomes a request, and its payload is what the
// page sent.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base64.h"
#include "fuzz_check.h"
#include "shell/bridge_message.h"

// The fuzz bytes decide each field: whether the message is an object, which of four key forms it
// carries, and whether command, bytes and args are present.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  FuzzedDataProvider in(data, size);
  const std::string expected = "0123456789abcdefghij";
  BridgeMessage message;
  message.is_object = in.ConsumeBool();
  // 0 leaves the key unset, 1 sets the exact key, 2 sets random text, and 3 sets a prefix of the
  // key from empty to whole; a prefix of length 20 is the key itself.
  const int key_kind = in.ConsumeIntegralInRange(0, 3);
  if (key_kind == 1) message.key = expected;
  if (key_kind == 2) message.key = in.ConsumeRandomLengthString(32);
  if (key_kind == 3)
    message.key = expected.substr(0, in.ConsumeIntegralInRange<std::size_t>(0, 20));
  if (in.ConsumeBool()) message.command = in.ConsumeRandomLengthString(64);
  if (in.ConsumeBool()) message.bytes = in.ConsumeRandomLengthString(256);
  if (in.ConsumeBool()) message.args = in.ConsumeRemainingBytesAsString();

  // The copy keeps the fields as sent, so the checks below compare against them.
  const BridgeMessage sent = message;
  Result<BridgeRequest> request = read_bridge_message(message, expected);
  // Refused messages need no further check; only accepted ones are compared.
  if (!request) return 0;
  FUZZ_CHECK(sent.is_object && sent.key == expected && sent.command);
  FUZZ_CHECK(request->command == *sent.command);
  // An accepted message carries exactly one of args and bytes.
  FUZZ_CHECK(sent.args.has_value() != sent.bytes.has_value());
  if (sent.args) {
    FUZZ_CHECK(std::get<std::string>(request->payload) == *sent.args);
    FUZZ_CHECK(json_depth(*sent.args) <= MAX_ARGUMENT_DEPTH);
  } else {
    // A byte payload, encoded to Base64 again, must give back the very text that was sent.
    FUZZ_CHECK(base64_encode(std::get<std::vector<std::uint8_t>>(request->payload)) == *sent.bytes);
  }
  return 0;
}
