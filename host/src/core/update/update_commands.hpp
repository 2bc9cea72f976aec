// The update_check and update_install commands.
#pragma once

#include <functional>

#include "core/command_bridge.hpp"
#include "core/update/updater.hpp"

namespace quillon {

// `end_process` runs after a successful install, once the new version has been started.
void add_update_commands(CommandBridge& bridge, Updater& updater, std::function<void()> end_process);

// Platform keys in order of preference: "{os}-{cpu}-{installer kind}", then "{os}-{cpu}".
std::vector<std::string> update_platform_keys(std::string_view os_and_cpu, std::string_view installer_kind);

}  // namespace quillon
