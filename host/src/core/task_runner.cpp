#include "core/task_runner.hpp"

#include <thread>

namespace quillon {

TaskRunner::~TaskRunner() { wait_idle(); }

void TaskRunner::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return active_ == 0; });
}

void TaskRunner::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    ++active_;
  }
  std::thread([this, task = std::move(task)]() mutable {
    try {
      task();
    } catch (...) {
      // A task reports its own failures; nothing may escape a detached thread.
    }
    task = nullptr;  // release captured state before signalling that the runner may go away
    std::lock_guard lock(mutex_);
    if (--active_ == 0) idle_.notify_all();
  }).detach();
}

}  // namespace quillon
