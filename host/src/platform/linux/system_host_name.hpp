// The system's host name, where Linux keeps the computer's name (HOSTNAME is rarely exported).
#pragma once

#include <optional>
#include <string>

namespace quillon::gtk {

std::optional<std::string> system_host_name();

}  // namespace quillon::gtk
