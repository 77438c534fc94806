// What the commands work with: the window host, the task runtime, the injected
// work and the blocking sleep. Lives as long as the program; the runtime must
// be drained (destroyed) before this goes.
#pragma once

#include <cstdint>
#include <functional>

#include "main/host.h"
#include "main/runtime.h"
#include "main/work.h"

namespace kavren {

// A plain thread sleep of exactly `ms` milliseconds, woken early by nothing.
void sleep_ms_blocking(std::uint64_t ms);

struct Commands {
  Host& host;
  Runtime& runtime;
  Work work;
  // The body of every pause on the blocking pool; tests replace it.
  std::function<void(std::uint64_t ms)> sleep_blocking = sleep_ms_blocking;
};

// `auto pause = sleep_ms(commands, ms); co_await pause;`: a pause on the
// blocking pool that holds no worker thread (named, as `blocking` explains).
// A pause the runtime cancelled counts as a full pause.
inline auto sleep_ms(Commands& commands, std::uint64_t ms) {
  struct Awaiter {
    decltype(blocking(commands.runtime, std::function<bool()>())) inner;
    Awaiter& operator co_await() & { return *this; }
    void operator co_await() && = delete;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { inner.await_suspend(handle); }
    void await_resume() { (void)inner.await_resume(); }
  };
  std::function<bool()> pause = [&sleep = commands.sleep_blocking, ms] {
    sleep(ms);
    return true;
  };
  return Awaiter{blocking(commands.runtime, std::move(pause))};
}

}  // namespace kavren
