#include "core/computer_name.hpp"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "core/utf8.hpp"

namespace quillon {

namespace {

bool usable(const std::optional<std::string>& name) { return name && !name->empty() && is_valid_utf8(*name); }

}  // namespace

ComputerNameSources system_computer_name_sources() {
  return {
      [](const char* variable) -> std::optional<std::string> {
        const char* value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe): nothing sets variables
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      []() -> std::optional<std::string> {
        std::array<char, 256> buffer{};
        if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::nullopt;
        return std::string(buffer.data());
      },
  };
}

std::optional<std::string> computer_name(const ComputerNameSources& sources) {
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    auto value = sources.environment(variable);
    if (usable(value)) return value;
  }
  if (sources.system_host_name) {
    auto value = sources.system_host_name();
    if (usable(value)) return value;
  }
  return std::nullopt;
}

}  // namespace quillon
