#include "main/commands.h"

#include <chrono>
#include <thread>

namespace kavren {

void sleep_ms_blocking(std::uint64_t ms) {
  std::this_thread::sleep_for(std::chrono::seconds(ms / 1000) +
                              std::chrono::nanoseconds((ms % 1000) * 1000000));
}

}  // namespace kavren
