// A one-shot reply from the main thread to a worker thread that waits for it
// with a time limit. The sender may be copied (a posted task must be
// copyable); when the last copy goes without a reply, the waiting side learns
// at once that none will come.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace kavren {

inline constexpr std::string_view REPLY_TIMED_OUT = "timed out waiting on channel";
inline constexpr std::string_view REPLY_SENDER_GONE = "channel is empty and sending half is closed";

struct ReplyState;
class ReplySender;
class ReplyReceiver;

// A fresh channel: one sending half, one receiving half.
std::pair<ReplySender, ReplyReceiver> reply_channel();

class ReplySender {
 public:
  // Only the first reply counts; later ones, and any sent after the
  // receiver stopped waiting, are discarded. Any thread.
  void send(Result<void> reply) const;

 private:
  friend std::pair<ReplySender, ReplyReceiver> reply_channel();
  struct Token;
  explicit ReplySender(std::shared_ptr<Token> token) : token_(std::move(token)) {}
  std::shared_ptr<Token> token_;
};

class ReplyReceiver {
 public:
  // Blocks until the reply arrives, every sender is gone or `limit` has
  // passed since the call, whichever comes first. The reply itself, or
  // REPLY_SENDER_GONE, or REPLY_TIMED_OUT.
  Result<void> wait(std::chrono::milliseconds limit);

 private:
  friend std::pair<ReplySender, ReplyReceiver> reply_channel();
  explicit ReplyReceiver(std::shared_ptr<ReplyState> state) : state_(std::move(state)) {}
  std::shared_ptr<ReplyState> state_;
};

}  // namespace kavren
