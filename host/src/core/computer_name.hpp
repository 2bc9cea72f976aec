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

ComputerNameSources system_computer_name_sources();

std::optional<std::string> computer_name(const ComputerNameSources& sources);

}  // namespace quillon
