/*
 * Turns a JSON message from the page into a call of a registered handler and the handler's answer
 * into a result. A dispatched message moves to a worker, which parses it, finds the handler by
 * name, runs it and passes the result to the callback. Parsed values and message text are zeroed
 * along the way because they may hold secrets, so anything needed later must be copied out first.
 */
#include "core/command_bridge.hpp"

#include <cstdio>
#include <memory>

#include "core/secure_memory.hpp"

namespace quillon {

// The reference points into `args`, so it is valid only while that JSON value lives and is not
// wiped.
const std::string& text_argument(const Json& args, const char* name) {
  const auto it = args.find(name);
  if (it == args.end()) throw CommandError(std::string("missing argument ") + name);
  if (!it->is_string()) throw CommandError(std::string("argument ") + name + " must be text");
  return it->get_ref<const std::string&>();
}

// The first registration of a name stays: emplace ignores a later handler for the same name.
void CommandBridge::add(std::string name, CommandHandler handler) { commands_.emplace(std::move(name), std::move(handler)); }

std::vector<std::string> CommandBridge::names() const {
  std::vector<std::string> names;
  for (const auto& entry : commands_) names.push_back(entry.first);
  return names;
}

void wipe_json(Json& value) noexcept {
  if (value.is_string()) {
    wipe(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    // Iterating an object visits its values, so nested objects and arrays are reached by
    // recursion.
    for (auto& child : value) wipe_json(child);
  }
}

CommandResult CommandBridge::handle(std::string_view message_json) const {
  // With exceptions off, bad JSON comes back as a discarded value, which the check below turns
  // into an error result.
  Json message = Json::parse(message_json, nullptr, /*allow_exceptions=*/false);
  // The error text is built before this runs, so wiping the message can't damage it.
  const auto fail = [&message](std::string text) {
    wipe_json(message);
    return CommandResult{false, std::move(text)};
  };
  if (message.is_discarded() || !message.is_object()) return fail("malformed command message");
  const auto command_field = message.find("command");
  if (command_field == message.end() || !command_field->is_string()) return fail("malformed command message");
  const std::string name = command_field->get<std::string>();

  const auto command = commands_.find(name);
  if (command == commands_.end()) return fail("unknown command " + name);

  const auto args_field = message.find("args");
  // Absent or null "args" count as an empty object, so {"command": "computer_name"} is enough. The
  // static object lets `args` be a reference in both cases, without a copy.
  static const Json kNoArguments = Json::object();
  const Json& args = args_field == message.end() || args_field->is_null() ? kNoArguments : *args_field;
  if (!args.is_object()) return fail("the arguments of " + name + " must be a JSON object");

  try {
    Json result = command->second(args);
    // Strict mode throws on text that is not valid UTF-8, and the page then gets the generic
    // error.
    std::string value = result.dump(-1, ' ', false, Json::error_handler_t::strict);
    wipe_json(result);
    wipe_json(message);
    return CommandResult{true, std::move(value)};
  } catch (const CommandError& error) {
    return fail(error.what());
  } catch (const std::exception& error) {
    // A fault of the host, not of the user's request: the detail is for the log only.
    std::fprintf(stderr, "quillon: command %s failed: %s\n", name.c_str(), error.what());
    return fail(kGenericCommandError);
  } catch (...) {
    std::fprintf(stderr, "quillon: command %s failed with a non-standard exception\n", name.c_str());
    return fail(kGenericCommandError);
  }
}

void CommandBridge::dispatch(TaskRunner& runner, std::string message_json,
                             std::function<void(CommandResult)> done) const {
  // Shared so that a refused or dropped task can still be answered or wiped here: the runner
  // destroys what it does not run. The message may carry a secret, so it is zeroed either way.
  struct Call {
    std::string message;
    std::function<void(CommandResult)> done;
    ~Call() { wipe(message); }
  };
  auto call = std::make_shared<Call>();
  call->message = std::move(message_json);
  call->done = std::move(done);
  // The task captures `this`, so the bridge must outlive queued work. This function keeps its own
  // reference to the call, so `done` is still there to answer if the post is refused.
  const bool queued = runner.post([this, call] {
    CommandResult result = handle(call->message);
    wipe(call->message);
    call->done(std::move(result));
  });
  if (!queued) call->done(CommandResult{false, kBusyCommandError});
}

}  // namespace quillon
