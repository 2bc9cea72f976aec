// Named commands the page calls with a JSON object of arguments. Each call runs off the
// main thread and answers, later, with a JSON value or an error text.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/command_error.hpp"
#include "core/task_runner.hpp"

namespace quillon {

using Json = nlohmann::json;

inline constexpr const char* kBusyCommandError = "the app is busy; try again in a moment";

using CommandHandler = std::function<Json(const Json& args)>;

struct CommandResult {
  bool ok = false;
  std::string payload;  // JSON text of the value when ok, the error text otherwise
};

// Argument readers with the error texts the page sees for a wrong type.
const std::string& text_argument(const Json& args, const char* name);

class CommandBridge {
 public:
  // Commands are registered before the window exists and never change afterwards, so
  // concurrent calls read the table without locking.
  void add(std::string name, CommandHandler handler);
  // The command table's names, in order.
  std::vector<std::string> names() const;

  // Handles one message from the page, {"command": name, "args": {...}}, on this thread.
  // Never throws: every failure becomes an error result.
  CommandResult handle(std::string_view message_json) const;

  // Runs `handle` on a worker of `runner` and hands the result to `done` there. When the runner
  // refuses the command (too many waiting, or closing), `done` gets kBusyCommandError at once, on
  // this thread. A command dropped at shutdown is never answered.
  void dispatch(TaskRunner& runner, std::string message_json, std::function<void(CommandResult)> done) const;

 private:
  std::map<std::string, CommandHandler, std::less<>> commands_;
};

// Zeroes every text inside a JSON value (arguments may carry secrets).
void wipe_json(Json& value) noexcept;

}  // namespace quillon
