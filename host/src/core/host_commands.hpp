// The commands the host offers the page. Adding a command is one `bridge.add` line here.
#pragma once

#include "core/command_bridge.hpp"
#include "core/computer_name.hpp"
#include "core/secret_store.hpp"

namespace quillon {

void add_host_commands(CommandBridge& bridge, SecretStore& secrets, ComputerNameSources names);

}  // namespace quillon
