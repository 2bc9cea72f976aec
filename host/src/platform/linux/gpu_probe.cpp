#include "platform/linux/gpu_probe.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

namespace quillon::gtk {

namespace {

// Mesa reads the variable as a boolean: these spellings, in any case, turn it on.
bool says_yes(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  constexpr std::array<std::string_view, 4> kYes{"1", "true", "y", "yes"};
  return std::find(kYes.begin(), kYes.end(), lower) != kYes.end();
}

}  // namespace

bool gpu_rendering_available(const std::filesystem::path& dri_directory, std::string_view always_software) {
  if (says_yes(always_software)) return false;
  // A render node is how an unprivileged process draws on a GPU; one this user cannot open
  // makes Mesa fall back to software as well.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dri_directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with("renderD") && access(entry->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

bool gpu_rendering_available() {
  const char* always_software = std::getenv("LIBGL_ALWAYS_SOFTWARE");  // NOLINT(concurrency-mt-unsafe)
  return gpu_rendering_available("/dev/dri", always_software != nullptr ? always_software : "");
}

}  // namespace quillon::gtk
