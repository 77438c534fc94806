/*
 * Holds a page's scripts until its load finishes and re-queues its kept state after the page is
 * lost, passing the reload timing to its ReloadStreak.
 */
#include "main/page_scripts.h"

#include <utility>

namespace kavren {

std::optional<std::string> PageScripts::run(std::string script) {
  if (loaded_) return script;
  waiting_.push_back(std::move(script));
  return std::nullopt;
}

void PageScripts::keep_state(std::string script) { state_ = std::move(script); }

std::vector<std::string> PageScripts::finish_load() {
  // A second finish_load with no loss in between releases nothing.
  if (loaded_) return {};
  loaded_ = true;
  std::vector<std::string> released = std::move(waiting_);
  // Moved-from is valid but unspecified; the queue starts empty again.
  waiting_ = {};
  return released;
}

std::chrono::milliseconds PageScripts::lose(std::chrono::steady_clock::time_point now) {
  // If the page is lost while it is still loading, the queue is kept as it was, so the state
  // already waiting is not added twice.
  if (loaded_) {
    loaded_ = false;
    waiting_.clear();
    if (state_) waiting_.push_back(*state_);
  }
  return note_death(streak_, now);
}

void PageScripts::reload(std::chrono::steady_clock::time_point now) { note_reload(streak_, now); }

}  // namespace kavren
