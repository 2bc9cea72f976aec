// The computer's name for the sign-in record: COMPUTERNAME, then HOSTNAME, then (where the
// platform keeps it elsewhere, as Linux does) the system's own host name.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillon {

struct ComputerNameSources {
  std::function<std::optional<std::string>(const char* variable)> environment;
  std::function<std::optional<std::string>()> system_host_name;
};

// A process environment variable (portable: std::getenv).
std::optional<std::string> environment_variable(const char* name);

// The environment plus the platform's own host name (platform/*/system_host_name).
ComputerNameSources system_computer_name_sources(std::function<std::optional<std::string>()> system_host_name);

std::optional<std::string> computer_name(const ComputerNameSources& sources);

}  // namespace quillon
