// The commands the host offers the page. Adding a command is one `bridge.add` line here.
#pragma once

#include <cstddef>
#include <string>

#include "core/command_bridge.hpp"
#include "core/computer_name.hpp"
#include "core/notifier.hpp"
#include "core/secret_store.hpp"

namespace quillon {

void add_host_commands(CommandBridge& bridge, SecretStore& secrets, ComputerNameSources names);

// Limits of a notice's texts, in bytes of UTF-8: longer ones are refused, not cut.
inline constexpr std::size_t kNoticeTitleMax = 200;
inline constexpr std::size_t kNoticeBodyMax = 1000;
inline constexpr std::size_t kNoticeIdMax = 128;

// `notify` {title, body, id} answers {"shown": bool}; without a notifier nothing is shown.
void add_notify_command(CommandBridge& bridge, Notifier* notifier);

// The script a platform runs in the page when notice `id` was clicked: the page hears it as a
// "quillon-host" event whose detail is {event: "notification-activated", id}.
std::string notice_activated_script(const std::string& id);

}  // namespace quillon
