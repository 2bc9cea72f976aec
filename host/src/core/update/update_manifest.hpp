// The signed-update manifest the service publishes, and the choice of this build's entry.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/command_error.hpp"
#include "core/update/semantic_version.hpp"

namespace quillon {

// A failure of the updater, with a text for the user.
class UpdateError : public CommandError {
 public:
  using CommandError::CommandError;
};

struct UpdateEntry {
  std::string url;
  std::string signature;  // base64 of the minisign signature file
};

struct UpdateManifest {
  SemanticVersion version;
  std::string version_text;
  std::optional<std::string> notes;
  UpdateEntry entry;  // the one for this build
};

// Parses the manifest and picks the first platform key present (or the top-level entry).
// Throws UpdateError with a text for the user.
UpdateManifest parse_update_manifest(std::string_view json, std::span<const std::string> platform_keys);

// "{base}/download/app/latest.json", with one trailing "/" of the base removed first.
std::string manifest_url(std::string_view service_base_url);

// Updates travel only over https, or plain http to this machine's loopback (the local service).
bool is_allowed_update_url(std::string_view url);

}  // namespace quillon
