/*
 * Translates between the page's JSON messages and the command bridge. An incoming message is
 * checked and repacked as a command plus its id; the id later goes into the answer so that the
 * page can match the two.
 */
#include "platform/windows/web_message.hpp"

#include "core/app_window.hpp"

namespace quillon::win {

std::optional<WebMessage> parse_web_message(std::string_view json) {
  // Malformed JSON yields a discarded value instead of an exception; it is not an object, so the
  // result is empty.
  Json message = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  std::optional<WebMessage> parsed;
  if (message.is_object()) {
    const auto id = message.find("id");
    const auto command = message.find("command");
    const auto args = message.find("args");
    const bool args_ok = args == message.end() || args->is_object();
    if (id != message.end() && id->is_string() && command != message.end() && command->is_string() && args_ok) {
      Json call{{"command", *command}, {"args", args == message.end() ? Json::object() : *args}};
      parsed = WebMessage{id->get<std::string>(), call.dump()};
      wipe_json(call);
    }
  }
  wipe_json(message);  // the arguments may carry a secret
  return parsed;
}

std::string web_message_answer(const std::string& id, const CommandResult& result) {
  // A successful payload is already JSON and is inserted as it stands, so {"a":1} stays an object.
  // A failed one is plain text and is escaped as a string.
  if (result.ok) return R"({"id":)" + Json(id).dump() + R"(,"ok":true,"value":)" + result.payload + "}";
  return Json{{"id", id}, {"ok", false}, {"error", result.payload}}.dump();
}

bool accepts_web_message(std::string_view source_uri, bool from_main_frame, std::string_view scheme) {
  return from_main_frame && is_app_uri(source_uri, scheme);
}

}  // namespace quillon::win
