#include "main/flags.h"

#include <string>

namespace kavren {

std::atomic<bool> STOP{false};
std::atomic<bool> ACTIVE{false};

bool guard_refuses() {
  if (STOP.load(std::memory_order_seq_cst)) return true;
  return !ACTIVE.load(std::memory_order_seq_cst);
}

Result<void> check_guard() {
  if (guard_refuses()) return Error{std::string(STOPPED_TEXT)};
  return {};
}

}  // namespace kavren
