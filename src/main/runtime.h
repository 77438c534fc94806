// The task runtime of the asynchronous commands: a few worker threads that run
// command tasks (C++ coroutines), and a blocking pool for everything that
// blocks, which starts threads on demand up to a cap and retires idle ones.
// A task that awaits blocking work holds no worker thread meanwhile, so many
// pc_wait calls never hold up a pc_screenshot.
#pragma once

#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"

namespace kavren {

class Runtime;

// A command task: starts suspended; Runtime::spawn runs it on a worker thread.
// Nothing waits for it or cancels it; it frees itself when it ends. An
// exception escaping it is an internal fault and ends the process.
class Task {
 public:
  struct promise_type {
    Runtime* runtime = nullptr;
    Task get_return_object() {
      return Task(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> handle) noexcept;
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Task& operator=(Task&&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }

 private:
  friend class Runtime;
  explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  std::coroutine_handle<promise_type> handle_;
};

class Runtime {
 public:
  // The blocking pool's cap: enough for every pause and piece of work a page
  // plausibly has in flight at once, while a flood of calls queues instead of
  // starting thousands of threads.
  static constexpr std::size_t BLOCKING_CAP = 64;

  struct Options {
    // Command tasks only read, check, post and hand work on, so a few
    // workers serve every call; blocking happens on the pool.
    std::size_t workers = 4;
    std::size_t blocking_cap = BLOCKING_CAP;
    // How long an idle blocking thread waits for work before it ends.
    std::chrono::milliseconds blocking_idle{10000};
  };

  Runtime() : Runtime(Options{}) {}
  explicit Runtime(Options options);
  // Cancels blocking work that has not started, lets every task run to its
  // end (running blocking work included) and joins all threads.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the task on a worker thread. Any thread.
  void spawn(Task task);

  // Runs `work` on a blocking-pool thread, then `done` with no id, there too;
  // work not started when the runtime shuts down is dropped and `done` gets
  // the task's number instead. Any thread.
  void run_blocking(std::function<void()> work,
                    std::function<void(std::optional<std::uint64_t> cancelled)> done);

  // Runs the function on a worker thread. Any thread.
  void post(std::function<void()> work);

  // Blocking-pool threads alive now, and the most there ever were at once.
  std::size_t blocking_threads() const;
  std::size_t blocking_peak() const;

 private:
  friend struct Task::promise_type::Final;
  struct Job {
    std::uint64_t id;
    std::function<void()> work;
    std::function<void(std::optional<std::uint64_t>)> done;
  };

  void worker_loop();
  void blocking_loop(std::list<std::thread>::iterator self);
  void task_ended();

  const Options options_;

  mutable std::mutex mutex_;
  std::condition_variable worker_wake_;
  std::condition_variable blocking_wake_;
  std::condition_variable tasks_done_;
  std::deque<std::function<void()>> worker_queue_;
  std::vector<std::thread> workers_;
  bool stopping_workers_ = false;

  std::deque<Job> blocking_queue_;
  std::list<std::thread> blocking_threads_;
  std::vector<std::thread> retired_;
  std::size_t blocking_idle_ = 0;
  std::size_t blocking_peak_ = 0;
  std::uint64_t next_job_id_ = 1;
  bool shutting_down_ = false;
  std::size_t live_tasks_ = 0;
};

// The cancellation text of blocking work the runtime dropped.
std::string cancelled_text(std::uint64_t id);

// `auto job = blocking(runtime, work); auto outcome = co_await job;`: runs
// work() on the blocking pool and resumes the task on a worker thread with its
// value, or with the cancellation text when the runtime dropped it unstarted.
// The awaiter must be a named variable: GCC 12 moves a temporary awaiter into
// the coroutine frame bitwise, which breaks the strings held in the work, so
// awaiting a temporary does not compile.
template <class F>
auto blocking(Runtime& runtime, F work) {
  using R = std::invoke_result_t<F&>;
  static_assert(!std::is_void_v<R>, "blocking work returns a value");
  struct Awaiter {
    Runtime& runtime;
    F work;
    std::optional<R> value;
    std::optional<std::uint64_t> cancelled;

    Awaiter& operator co_await() & { return *this; }
    void operator co_await() && = delete;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
      // Nothing of this awaiter is touched after handing the work on: the
      // task may resume on another thread before this returns.
      runtime.run_blocking([this] { value.emplace(work()); },
                           [this, handle](std::optional<std::uint64_t> id) {
                             cancelled = id;
                             runtime.post([handle] { handle.resume(); });
                           });
    }
    Result<R> await_resume() {
      if (cancelled) return Error{cancelled_text(*cancelled)};
      return std::move(*value);
    }
  };
  return Awaiter{runtime, std::move(work), std::nullopt, std::nullopt};
}

}  // namespace kavren
