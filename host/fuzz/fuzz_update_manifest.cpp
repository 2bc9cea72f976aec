// Arbitrary manifest texts: parsed into an offer or refused with an UpdateError, nothing else.
#include <cstdint>
#include <string>
#include <vector>

#include "core/update/update_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> keys{"linux-x86_64-executable", "linux-x86_64"};
  try {
    const auto manifest = quillon::parse_update_manifest(std::string_view(reinterpret_cast<const char*>(data), size), keys);
    (void)quillon::is_allowed_update_url(manifest.entry.url);
  } catch (const quillon::UpdateError&) {
  }
  return 0;
}
