/*
 * Hands posted tasks to the worker threads in the order they were queued. `post` appends under
 * `mutex_` and wakes one worker; `work` takes the front task and runs it with the lock released,
 * counting it in `running_` meanwhile. `wait_idle` therefore needs both an empty queue and a zero
 * count. `shutdown` sets `stopping_`, which ends the worker loops, and then joins the threads.
 */
#include "core/task_runner.hpp"

#include <cstdio>
#include <exception>

namespace quillon {

TaskRunner::TaskRunner(TaskRunnerLimits limits) : limits_(limits) {
  if (limits_.threads == 0) limits_.threads = 1;
  workers_.reserve(limits_.threads);
  for (std::size_t i = 0; i < limits_.threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskRunner::~TaskRunner() { shutdown(); }

bool TaskRunner::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_ && queue_.size() < limits_.queue) {
      queue_.push_back(std::move(task));
      wake_.notify_one();
      return true;
    }
  }
  task = nullptr;  // refused: its captured state goes away here, outside the lock
  return false;
}

void TaskRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void TaskRunner::shutdown() {
  // Swapped out so that the tasks' destructors run without the lock; one that called `post` while
  // it was held would deadlock.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && workers_.empty()) return;
    stopping_ = true;
    dropped.swap(queue_);
    wake_.notify_all();
    // Emptying the queue may be all that `wait_idle` was waiting for, and with no task running no
    // worker would announce it.
    idle_.notify_all();
  }
  dropped.clear();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  std::lock_guard lock(mutex_);
  workers_.clear();
}

void TaskRunner::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, nothing left
    auto task = std::move(queue_.front());
    queue_.pop_front();
    // Counted before unlocking, so `wait_idle` can't see an empty queue and a zero count just
    // before this task runs.
    ++running_;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "quillon: a background task failed: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "quillon: a background task failed\n");
    }
    task = nullptr;  // release captured state before the runner may count this task as done
    lock.lock();
    --running_;
    if (running_ == 0 && queue_.empty()) idle_.notify_all();
  }
}

}  // namespace quillon
