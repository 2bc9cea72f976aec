// Runs tasks on a fixed set of worker threads fed from a bounded queue, so a burst of commands
// never starts more threads than the pool has and never queues without limit.
//
// Shutdown order: `shutdown` refuses new tasks, drops the queued ones (destroyed on the calling
// thread, without running), lets the running ones finish and joins every worker. Whatever the
// tasks use must outlive the runner's shutdown; the destructor shuts down too.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

struct TaskRunnerLimits {
  std::size_t threads = 4;   // more than the commands that may wait on the network at once
  std::size_t queue = 256;   // far above what the page sends in a burst; a runaway page is refused
};

class TaskRunner {
 public:
  explicit TaskRunner(TaskRunnerLimits limits = {});
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;
  ~TaskRunner();

  // Queues the task. False when the queue is full or the runner is shut down: the task is then
  // destroyed before this returns, never run.
  [[nodiscard]] bool post(std::function<void()> task);

  // Blocks until the queue is empty and no task runs.
  void wait_idle();

  // Idempotent; must not be called from a task.
  void shutdown();

 private:
  void work();

  TaskRunnerLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace quillon
