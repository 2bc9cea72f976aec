/*
 * Exercises the path of a command from JSON text to a JSON or error payload. Some tests call
 * handle directly and get the result back at once; others use dispatch, where a TaskRunner runs
 * the command and a callback receives the result. The host command tests run against an in-memory
 * secret backend, so they can also tell whether a refused message got as far as the store. The
 * remaining tests register small commands of their own to provoke overlap, exceptions, a full
 * queue and a shutdown during a burst.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "core/host_commands.hpp"
#include "core/update/minisign.hpp"
#include "core/update/update_manifest.hpp"
#include "fake_secret_backend.hpp"

namespace quillon {
namespace {

// Wires a bridge to a store over the fake backend. GoogleTest builds a new fixture for each test,
// so stored entries, the call count and the failure switch start afresh.
class HostCommands : public ::testing::Test {
 protected:
  HostCommands() {
    // The environment lookup finds nothing, so computer_name has to take its answer from the
    // system source, "workstation", whatever machine runs the test.
    add_host_commands(bridge, store,
                      {[](const char*) -> std::optional<std::string> { return std::nullopt; },
                       [] { return std::optional<std::string>("workstation"); }});
  }

  CommandResult call(std::string_view message) { return bridge.handle(message); }

  // Members are constructed in declaration order, and the store is handed the backend, so the
  // backend must stay above it.
  testing::FakeSecretBackend backend;
  SecretStore store{backend, "Fenwarden"};
  CommandBridge bridge;
};

TEST_F(HostCommands, MalformedMessagesGetAnErrorNeverACrash) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "malformed command message"},
      {"not json", "malformed command message"},
      {"[1,2]", "malformed command message"},
      {R"({"args":{}})", "malformed command message"},
      {R"({"command":5})", "malformed command message"},
      {R"({"command":"launch_missiles","args":{}})", "unknown command launch_missiles"},
      {R"({"command":"secret_get","args":"session"})", "the arguments of secret_get must be a JSON object"},
      {R"({"command":"secret_get","args":[]})", "the arguments of secret_get must be a JSON object"},
      {R"({"command":"secret_get","args":{}})", "missing argument name"},
      {R"({"command":"secret_get","args":{"name":7}})", "argument name must be text"},
      {R"({"command":"secret_set","args":{"name":"session","value":null}})", "argument value must be text"},
      {R"({"command":"secret_set","args":{"name":"token","value":"v"}})", "unknown secret token"},
      {R"({"command":"secret_get","args":{"name":"\ud800"}})", "malformed command message"},
  };
  // Refusals are compared by exact text, since the payload of a failed result is the message
  // itself and not a JSON value.
  for (const auto& [message, error] : cases) {
    const auto result = call(message);
    EXPECT_FALSE(result.ok) << message;
    EXPECT_EQ(result.payload, error) << message;
  }
  // The whole table must be turned away before the store is used, including the known command with
  // an unknown secret name.
  EXPECT_EQ(backend.calls, 0);
}

TEST_F(HostCommands, SecretRoundTripAndComputerName) {
  EXPECT_EQ(call(R"({"command":"secret_get","args":{"name":"session"}})").payload, "null");
  // Inside the raw literal the \" pairs are JSON escapes, so the value to be stored is {"a":"😀"}.
  // Reading it back has to produce the same escaping, with the emoji left as plain UTF-8.
  const auto set = call(R"({"command":"secret_set","args":{"name":"session","value":"{\"a\":\"😀\"}"}})");
  ASSERT_TRUE(set.ok) << set.payload;
  EXPECT_EQ(set.payload, "null");
  const auto get = call(R"({"command":"secret_get","args":{"name":"session"}})");
  EXPECT_TRUE(get.ok);
  EXPECT_EQ(get.payload, R"("{\"a\":\"😀\"}")");
  EXPECT_EQ(call(R"({"command":"secret_delete","args":{"name":"session"}})").payload, "null");
  // Deleting an entry that is already gone still answers null, so the page can repeat a delete.
  EXPECT_EQ(call(R"({"command":"secret_delete","args":{"name":"session"}})").payload, "null");
  EXPECT_EQ(call(R"({"command":"computer_name"})").payload, R"("workstation")");
  // A command without arguments accepts both a missing args member and an explicit null.
  EXPECT_EQ(call(R"({"command":"computer_name","args":null})").payload, R"("workstation")");
}

TEST_F(HostCommands, StoreErrorsComeBackAsText) {
  // The failure is switched on only here, so the message has to travel from the backend through
  // the store and the bridge to the payload.
  backend.fail = true;
  const auto result = call(R"({"command":"secret_get","args":{"name":"session"}})");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.payload, "the keyring is locked");
}

TEST(CommandBridge, CommandsInFlightDoNotWaitForEachOther) {
  CommandBridge bridge;
  // A future, not std::latch: GCC 12's atomic wait, which the latch uses, can miss a wake-up where there is no futex
  // (MinGW), and this test hung once under Wine.
  std::promise<void> second_started;
  // A shared_future can be copied into the handler, which then owns its own handle on the signal.
  const std::shared_future<void> started = second_started.get_future().share();
  // "first" can only finish once "second" has run: with serialised commands it gives up waiting.
  bridge.add("first", [started](const Json&) -> Json {
    return started.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? "first done" : "first gave up";
  });
  bridge.add("second", [&](const Json&) -> Json {
    second_started.set_value();
    return "second done";
  });
  TaskRunner runner;
  std::promise<CommandResult> first;
  std::promise<CommandResult> second;
  // The callbacks fulfil promises because the results arrive on runner threads. A promise takes
  // one value only, so a second answer to the same command would throw.
  bridge.dispatch(runner, R"({"command":"first"})", [&](CommandResult r) { first.set_value(std::move(r)); });
  bridge.dispatch(runner, R"({"command":"second"})", [&](CommandResult r) { second.set_value(std::move(r)); });
  auto first_result = first.get_future();
  ASSERT_EQ(first_result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(first_result.get().payload, R"("first done")");
  EXPECT_EQ(second.get_future().get().payload, R"("second done")");
}

// Error types meant for the page keep their text, while anything else, even a thrown int, is
// replaced by the generic message so that internal details such as an address stay out of the
// page.
TEST(CommandBridge, OnlyDefinedErrorsReachThePage) {
  CommandBridge bridge;
  const struct {
    const char* command;
    std::function<void()> fail;
    const char* page_sees;
  } cases[] = {
      {"argument", [] { throw CommandError("missing argument name"); }, "missing argument name"},
      {"secret", [] { throw SecretError("unknown secret token"); }, "unknown secret token"},
      {"update", [] { throw UpdateError("there's no newer version"); }, "there's no newer version"},
      {"signature", [] { throw minisign::Error("the update was signed with another key"); },
       "the update was signed with another key"},
      {"fault", [] { throw std::runtime_error("basic_string::_M_create at 0x7ffd"); }, kGenericCommandError},
      {"json", [] { [[maybe_unused]] const auto parsed = Json::parse("{"); }, kGenericCommandError},
      {"memory", [] { throw std::bad_alloc(); }, kGenericCommandError},
      {"odd", [] { throw 42; }, kGenericCommandError},
  };
  for (const auto& c : cases) {
    // The handler keeps a reference to its table row, which works because the array outlives the
    // calls in the second loop.
    bridge.add(c.command, [&c](const Json&) -> Json {
      c.fail();
      return nullptr;
    });
  }
  for (const auto& c : cases) {
    const auto result = bridge.handle(R"({"command":")" + std::string(c.command) + R"("})");
    EXPECT_FALSE(result.ok) << c.command;
    EXPECT_EQ(result.payload, c.page_sees) << c.command;
  }
}

TEST(CommandBridge, ABurstIsAnsweredOnceEachAndACloseInTheMiddleIsSafe) {
  // Commands touch state owned outside the runner; after shutdown returns, none may run.
  auto state = std::make_unique<std::atomic<int>>(0);
  // The counters and the bridge are declared outside the inner block, so the runner is destroyed
  // before anything its commands and callbacks refer to.
  CommandBridge bridge;
  bridge.add("work", [&state](const Json&) -> Json {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    return ++*state;
  });
  std::atomic<int> ok{0};
  std::atomic<int> busy{0};
  std::atomic<int> answered{0};
  {
    // Four workers and 64 queue places are far fewer than the 1000 commands posted, so some may
    // already be refused before the close.
    TaskRunner runner({.threads = 4, .queue = 64});
    for (int i = 0; i < 1000; ++i) {
      bridge.dispatch(runner, R"({"command":"work"})", [&](CommandResult r) {
        ++answered;
        if (r.ok) ++ok;
        else if (r.payload == kBusyCommandError) ++busy;
      });
      // Waits for at least ten successes first, so that the close falls among running work. The
      // deadline keeps a stalled runner from hanging the test.
      if (i == 500) {
        // The window closes mid-burst, while commands are running and queued.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ok.load() < 10 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        runner.shutdown();
      }
    }
    // Nothing may finish between the two readings. The short sleep gives a command that outlived
    // the shutdown time to show itself.
    const int after_close = ok.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ok.load(), after_close) << "a command ran after shutdown";
  }
  state.reset();  // what the commands used is gone; a straggler would now crash under ASan
  EXPECT_GT(ok.load(), 0);
  // The close happens at i = 500, so the posts for 501 to 999 come after it, which makes 499.
  // Refusals from a full queue before the close can raise the number, hence the lower bound.
  EXPECT_GE(busy.load(), 499) << "every command after the close is refused";
  // Queued commands dropped at the close are never answered; nothing is answered twice.
  EXPECT_LE(answered.load(), 1000);
  // Holds only if each answer is either a success or the busy error; another error would raise
  // answered alone.
  EXPECT_EQ(answered.load(), ok.load() + busy.load());
}

TEST(TaskRunner, RefusesBeyondItsQueueAndRunsEverythingItTook) {
  // Every accepted task blocks on the future until released, so places free up only when a worker
  // takes a task off the queue, at most twice.
  TaskRunner runner({.threads = 2, .queue = 8});
  std::promise<void> released;
  const std::shared_future<void> release = released.get_future().share();
  std::atomic<int> ran{0};
  int accepted = 0;
  for (int i = 0; i < 50; ++i) {
    if (runner.post([&] {
          release.wait();
          ++ran;
        })) {
      ++accepted;
    }
  }
  EXPECT_LE(accepted, 2 + 8);  // two running, eight waiting
  // The queue alone holds eight, even if neither worker has picked up a task before the loop ends.
  // The exact total between 8 and 10 depends on thread timing.
  EXPECT_GE(accepted, 8);
  released.set_value();
  // The tasks write to locals of this test, so they must be finished before the count is read.
  runner.wait_idle();
  EXPECT_EQ(ran.load(), accepted);
  runner.shutdown();
  EXPECT_FALSE(runner.post([] {}));
}

}  // namespace
}  // namespace quillon
