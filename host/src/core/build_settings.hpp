// Values fixed at build time from build-settings.json (the UI build reads the same file).
#pragma once

#include <span>
#include <string_view>

namespace quillon {

struct BuildSettings {
  std::string_view product_name;
  std::string_view display_name;
  std::string_view version;
  std::string_view app_id;
  std::string_view credential_service_name;
  std::string_view service_base_url;
  std::span<const std::string_view> service_host_aliases;
  std::string_view local_service_origin;
  std::string_view app_scheme;
  std::string_view local_file_scheme;
  std::string_view update_public_key;  // base64 of the minisign public-key file; empty: no updates
  std::string_view update_platform;    // e.g. linux-x86_64
  std::string_view update_installer_kind;
};

// Defined in a file generated per executable by the build.
const BuildSettings& build_settings();

}  // namespace quillon
