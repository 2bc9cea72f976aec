/*
 * Returns the first usable name from the environment or the platform's own source, asking each
 * only when the earlier ones gave nothing usable.
 */
#include "core/computer_name.hpp"

#include <cstdlib>

#include "core/utf8.hpp"

namespace quillon {

namespace {

// An empty or badly encoded value counts as missing, so the search moves on to the next source.
bool usable(const std::optional<std::string>& name) { return name && !name->empty() && is_valid_utf8(*name); }

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): nothing sets variables
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

ComputerNameSources system_computer_name_sources(std::function<std::optional<std::string>()> system_host_name) {
  return {&environment_variable, std::move(system_host_name)};
}

std::optional<std::string> computer_name(const ComputerNameSources& sources) {
  for (const char* variable : {"COMPUTERNAME", "HOSTNAME"}) {
    auto value = sources.environment(variable);
    if (usable(value)) return value;
  }
  // This source is optional: an empty function is skipped, since calling it would throw.
  if (sources.system_host_name) {
    auto value = sources.system_host_name();
    if (usable(value)) return value;
  }
  return std::nullopt;
}

}  // namespace quillon
