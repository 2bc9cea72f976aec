// The computer's own name as Windows keeps it (COMPUTERNAME is normally set as well).
#pragma once

#include <optional>
#include <string>

namespace quillon::win {

std::optional<std::string> system_host_name();

}  // namespace quillon::win
