// The bridge's envelope on WebView2, whose posts carry no reply: the page (ui/core/host-bridge.ts)
// posts {"id", "command", "args"} and gets back {"id", "ok": true, "value"} or {"id", "ok": false,
// "error"}. Kept apart from the web view so that these decisions run in the tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/command_bridge.hpp"

namespace quillon::win {

struct WebMessage {
  std::string id;
  std::string command_json;  // {"command", "args"}: what CommandBridge::handle reads
};

// Nothing for anything but an object with a text id and a text command (args default to {}).
std::optional<WebMessage> parse_web_message(std::string_view json);

std::string web_message_answer(const std::string& id, const CommandResult& result);

// Only the app origin's main frame may use the bridge.
bool accepts_web_message(std::string_view source_uri, bool from_main_frame, std::string_view scheme);

}  // namespace quillon::win
