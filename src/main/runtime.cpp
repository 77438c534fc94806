/*
 * Runs coroutine tasks on a fixed set of worker threads fed from one queue. Blocking jobs run on a
 * pool that starts threads on demand up to the cap and retires threads that stay idle. One mutex
 * guards both queues, the thread lists and the counters, and three condition variables wake
 * workers, pool threads and the destructor. A spawned task counts as live until its final suspend
 * destroys the frame, and shutdown waits for that count to reach zero before it stops the workers.
 */
#include "main/runtime.h"

namespace kavren {

std::string cancelled_text(std::uint64_t id) {
  return "task " + std::to_string(id) + " was cancelled";
}

void Task::promise_type::Final::await_suspend(std::coroutine_handle<promise_type> handle) noexcept {
  // The runtime pointer is read before destroy, because the promise lives in the frame.
  Runtime* runtime = handle.promise().runtime;
  handle.destroy();
  if (runtime != nullptr) runtime->task_ended();
}

Runtime::Runtime(Options options) : options_(options) {
  // A worker count of zero still yields one worker.
  const std::size_t count = options_.workers == 0 ? 1 : options_.workers;
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { worker_loop(); });
}

Runtime::~Runtime() {
  std::vector<Job> dropped;
  {
    std::unique_lock lock(mutex_);
    shutting_down_ = true;
    // Unstarted jobs are taken out under the lock, and their done callbacks run outside it with
    // the job's id.
    dropped.assign(std::make_move_iterator(blocking_queue_.begin()),
                   std::make_move_iterator(blocking_queue_.end()));
    blocking_queue_.clear();
  }
  blocking_wake_.notify_all();
  for (auto& job : dropped) job.done(job.id);
  {
    std::unique_lock lock(mutex_);
    // Tasks may still post resumptions, so the workers keep running until every task has ended.
    tasks_done_.wait(lock, [this] { return live_tasks_ == 0; });
    stopping_workers_ = true;
  }
  worker_wake_.notify_all();
  for (auto& worker : workers_) worker.join();
  std::list<std::thread> blocking;
  std::vector<std::thread> retired;
  {
    std::unique_lock lock(mutex_);
    blocking.swap(blocking_threads_);
    retired.swap(retired_);
  }
  for (auto& thread : blocking) thread.join();
  for (auto& thread : retired) thread.join();
}

void Runtime::spawn(Task task) {
  // Taking the handle keeps the Task destructor from destroying the frame.
  auto handle = std::exchange(task.handle_, nullptr);
  handle.promise().runtime = this;
  {
    std::lock_guard lock(mutex_);
    // The count rises before the post, so the destructor cannot see zero while the task is still
    // queued.
    ++live_tasks_;
  }
  post([handle] { handle.resume(); });
}

void Runtime::task_ended() {
  std::lock_guard lock(mutex_);
  if (--live_tasks_ == 0) tasks_done_.notify_all();
}

void Runtime::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    worker_queue_.push_back(std::move(work));
  }
  worker_wake_.notify_one();
}

void Runtime::worker_loop() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      worker_wake_.wait(lock, [this] { return stopping_workers_ || !worker_queue_.empty(); });
      // A worker returns only when it is stopping and the queue is empty, so queued work is
      // drained first.
      if (worker_queue_.empty()) return;
      work = std::move(worker_queue_.front());
      worker_queue_.pop_front();
    }
    work();
  }
}

void Runtime::run_blocking(std::function<void()> work,
                           std::function<void(std::optional<std::uint64_t>)> done) {
  std::vector<std::thread> retired;
  std::optional<std::uint64_t> refused;
  {
    std::lock_guard lock(mutex_);
    // A refused job still uses up an id, and its done callback gets that id.
    const std::uint64_t id = next_job_id_++;
    if (shutting_down_) {
      refused = id;
    } else {
      blocking_queue_.push_back({id, std::move(work), std::move(done)});
      // Start a thread when the queued work outnumbers the idle threads, up
      // to the cap; beyond it the work waits for a thread to come free.
      if (blocking_queue_.size() > blocking_idle_ &&
          blocking_threads_.size() < options_.blocking_cap) {
        blocking_threads_.emplace_back();
        auto self = std::prev(blocking_threads_.end());
        *self = std::thread([this, self] { blocking_loop(self); });
        if (blocking_threads_.size() > blocking_peak_) blocking_peak_ = blocking_threads_.size();
      }
    }
    // Threads that retired are joined here, outside the lock.
    retired.swap(retired_);
  }
  if (refused) {
    done(*refused);
    return;
  }
  blocking_wake_.notify_one();
  for (auto& thread : retired) thread.join();
}

void Runtime::blocking_loop(std::list<std::thread>::iterator self) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ++blocking_idle_;
      const bool woken = blocking_wake_.wait_for(lock, options_.blocking_idle, [this] {
        return shutting_down_ || !blocking_queue_.empty();
      });
      --blocking_idle_;
      if (blocking_queue_.empty()) {
        // A thread retires only on a timeout without shutdown; during shutdown the destructor
        // joins it from blocking_threads_.
        if (!woken && !shutting_down_) {
          // Idle too long: hand this thread's handle to whoever joins next.
          retired_.push_back(std::move(*self));
          blocking_threads_.erase(self);
        }
        // When the thread was woken but another thread took the job, it waits again.
        if (!woken || shutting_down_) return;
        continue;
      }
      job = std::move(blocking_queue_.front());
      blocking_queue_.pop_front();
    }
    job.work();
    job.done(std::nullopt);
  }
}

std::size_t Runtime::blocking_threads() const {
  std::lock_guard lock(mutex_);
  return blocking_threads_.size();
}

std::size_t Runtime::blocking_peak() const {
  std::lock_guard lock(mutex_);
  return blocking_peak_;
}

}  // namespace kavren
