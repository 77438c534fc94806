/*
 * A one-shot reply channel. Both halves share a ReplyState under one mutex. All copies of a sender
 * share one Token, whose destructor marks the senders as gone. The receiver waits on the condition
 * variable until a reply arrives, that mark is set, or its deadline passes.
 */
#include "main/reply_channel.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace kavren {

struct ReplyState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<Result<void>> reply;
  bool senders_gone = false;
};

// Shared by every copy of one sender; its end is the end of the sending half.
struct ReplySender::Token {
  std::shared_ptr<ReplyState> state;
  explicit Token(std::shared_ptr<ReplyState> s) : state(std::move(s)) {}
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;
  // The destructor runs when the last ReplySender copy drops the shared_ptr, so a waiting receiver
  // wakes at once instead of running out its limit.
  ~Token() {
    {
      std::lock_guard lock(state->mutex);
      state->senders_gone = true;
    }
    state->changed.notify_all();
  }
};

void ReplySender::send(Result<void> reply) const {
  ReplyState& state = *token_->state;
  {
    std::lock_guard lock(state.mutex);
    // Once a reply is stored, later sends leave it as it is.
    if (state.reply) return;
    state.reply.emplace(std::move(reply));
  }
  state.changed.notify_all();
}

Result<void> ReplyReceiver::wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(state_->mutex);
  const bool settled = state_->changed.wait_until(
      lock, deadline, [this] { return state_->reply.has_value() || state_->senders_gone; });
  // The reply is checked first, so a reply stored just as the deadline passed, or before the
  // senders went, is still delivered.
  if (state_->reply) return std::move(*state_->reply);
  // When settled is false, the deadline passed with neither a reply nor the senders' end.
  if (!settled) return error(std::string(REPLY_TIMED_OUT));
  return error(std::string(REPLY_SENDER_GONE));
}

std::pair<ReplySender, ReplyReceiver> reply_channel() {
  auto state = std::make_shared<ReplyState>();
  return {ReplySender(std::make_shared<ReplySender::Token>(state)), ReplyReceiver(state)};
}

}  // namespace kavren
