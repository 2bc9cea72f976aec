#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>

#include "core/host_commands.hpp"
#include "fake_secret_backend.hpp"

namespace quillon {
namespace {

class HostCommands : public ::testing::Test {
 protected:
  HostCommands() {
    add_host_commands(bridge, store,
                      {[](const char*) -> std::optional<std::string> { return std::nullopt; },
                       [] { return std::optional<std::string>("workstation"); }});
  }

  CommandResult call(std::string_view message) { return bridge.handle(message); }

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
  for (const auto& [message, error] : cases) {
    const auto result = call(message);
    EXPECT_FALSE(result.ok) << message;
    EXPECT_EQ(result.payload, error) << message;
  }
  EXPECT_EQ(backend.calls, 0);
}

TEST_F(HostCommands, SecretRoundTripAndComputerName) {
  EXPECT_EQ(call(R"({"command":"secret_get","args":{"name":"session"}})").payload, "null");
  const auto set = call(R"({"command":"secret_set","args":{"name":"session","value":"{\"a\":\"😀\"}"}})");
  ASSERT_TRUE(set.ok) << set.payload;
  EXPECT_EQ(set.payload, "null");
  const auto get = call(R"({"command":"secret_get","args":{"name":"session"}})");
  EXPECT_TRUE(get.ok);
  EXPECT_EQ(get.payload, R"("{\"a\":\"😀\"}")");
  EXPECT_EQ(call(R"({"command":"secret_delete","args":{"name":"session"}})").payload, "null");
  EXPECT_EQ(call(R"({"command":"secret_delete","args":{"name":"session"}})").payload, "null");
  EXPECT_EQ(call(R"({"command":"computer_name"})").payload, R"("workstation")");
  EXPECT_EQ(call(R"({"command":"computer_name","args":null})").payload, R"("workstation")");
}

TEST_F(HostCommands, StoreErrorsComeBackAsText) {
  backend.fail = true;
  const auto result = call(R"({"command":"secret_get","args":{"name":"session"}})");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.payload, "the keyring is locked");
}

TEST(CommandBridge, CommandsInFlightDoNotWaitForEachOther) {
  CommandBridge bridge;
  std::latch second_started(1);
  // "first" can only finish once "second" has run: with serialised commands this deadlocks.
  bridge.add("first", [&](const Json&) -> Json {
    second_started.wait();
    return "first done";
  });
  bridge.add("second", [&](const Json&) -> Json {
    second_started.count_down();
    return "second done";
  });
  TaskRunner runner;
  std::promise<CommandResult> first;
  std::promise<CommandResult> second;
  bridge.dispatch(runner, R"({"command":"first"})", [&](CommandResult r) { first.set_value(std::move(r)); });
  bridge.dispatch(runner, R"({"command":"second"})", [&](CommandResult r) { second.set_value(std::move(r)); });
  auto first_result = first.get_future();
  ASSERT_EQ(first_result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(first_result.get().payload, R"("first done")");
  EXPECT_EQ(second.get_future().get().payload, R"("second done")");
}

TEST(CommandBridge, ThrowingCommandBecomesAnError) {
  CommandBridge bridge;
  bridge.add("boom", [](const Json&) -> Json { throw std::runtime_error("it broke"); });
  bridge.add("odd", [](const Json&) -> Json { throw 42; });
  EXPECT_EQ(bridge.handle(R"({"command":"boom"})").payload, "it broke");
  EXPECT_EQ(bridge.handle(R"({"command":"odd"})").payload, "odd failed");
}

}  // namespace
}  // namespace quillon
