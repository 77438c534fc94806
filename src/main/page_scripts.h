// The scripts a window host runs in one window's page, and what a page loaded
// anew after its web process ended gets back. Scripts that come before the
// page has loaded would run in an empty document, so they wait for the load,
// in posting order. The latest state script (Host::run_state_script) is kept:
// a page lost after it had loaded waits again with that state first, ahead
// of the scripts posted meanwhile; a page lost while still loading keeps what
// waited, the state among it, so that nothing runs twice or out of order.
// Each host keeps one per window and calls it on its main thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "main/page_recovery.h"

namespace kavren {

class PageScripts {
 public:
  // The script to run in the page now, or none when it waits for the load.
  std::optional<std::string> run(std::string script);
  // Keeps the script as the page's state from now on, in place of the one
  // kept before; the host runs it as any other.
  void keep_state(std::string script);

  // The page has finished loading: the scripts that waited for it, in
  // posting order. Only the first load after the page was made or lost
  // releases any.
  std::vector<std::string> finish_load();

  // The page went with its web process at `now`: scripts wait for the page
  // loaded anew. Answers how long to wait before loading it
  // (main/page_recovery.h).
  std::chrono::milliseconds lose(std::chrono::steady_clock::time_point now);
  // The page is being loaded anew from `now`.
  void reload(std::chrono::steady_clock::time_point now);

  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
  std::vector<std::string> waiting_;
  std::optional<std::string> state_;
  ReloadStreak streak_;
};

}  // namespace kavren
