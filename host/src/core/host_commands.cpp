/*
 * Registers the commands that let the page read the computer name, keep secrets and show notices,
 * and builds the script that reports a clicked notice. Handlers check their arguments first and
 * throw a CommandError for bad ones, which the bridge returns as error text.
 */
#include "core/host_commands.hpp"

#include <string>

namespace quillon {

namespace {

Json secret_get(SecretStore& secrets, const Json& args) {
  auto value = secrets.get(text_argument(args, "name"));
  // A missing secret is answered with null, which the page can tell apart from an empty string.
  if (!value) return nullptr;
  return Json(std::string(value->view()));  // the bridge wipes the reply text after sending
}

// Sizes are bytes, not characters: "é" counts as two. Both limits are inclusive.
const std::string& notice_text(const Json& args, const char* name, std::size_t min, std::size_t max) {
  const std::string& value = text_argument(args, name);
  if (value.size() < min || value.size() > max) {
    throw CommandError(std::string("argument ") + name + " must be " + std::to_string(min) + " to " + std::to_string(max) + " bytes");
  }
  return value;
}

}  // namespace

void add_notify_command(CommandBridge& bridge, Notifier* notifier) {
  bridge.add("notify", [notifier](const Json& args) -> Json {
    DesktopNotice notice{notice_text(args, "title", 1, kNoticeTitleMax), notice_text(args, "body", 0, kNoticeBodyMax),
                         notice_text(args, "id", 1, kNoticeIdMax)};
    // The null check comes first, so without a notifier the answer is false and nothing is called.
    return {{"shown", notifier != nullptr && notifier->show(notice)}};
  });
}

std::string notice_activated_script(const std::string& id) {
  const Json detail = {{"event", "notification-activated"}, {"id", id}};
  // JSON text is a JavaScript expression; nothing in the id can end the literal it sits in.
  return "window.dispatchEvent(new CustomEvent(\"quillon-host\", {detail: " +
         detail.dump(-1, ' ', true, Json::error_handler_t::replace) + "}));";
}

// The handlers hold `secrets` by reference, so the store must outlive the bridge's use of them;
// `names` is moved into its handler.
void add_host_commands(CommandBridge& bridge, SecretStore& secrets, ComputerNameSources names) {
  bridge.add("computer_name", [names = std::move(names)](const Json&) -> Json {
    auto name = computer_name(names);
    return name ? Json(*name) : Json(nullptr);
  });
  bridge.add("secret_get", [&secrets](const Json& args) { return secret_get(secrets, args); });
  bridge.add("secret_set", [&secrets](const Json& args) -> Json {
    secrets.set(text_argument(args, "name"), text_argument(args, "value"));
    return nullptr;
  });
  bridge.add("secret_delete", [&secrets](const Json& args) -> Json {
    secrets.remove(text_argument(args, "name"));
    return nullptr;
  });
}

}  // namespace quillon
