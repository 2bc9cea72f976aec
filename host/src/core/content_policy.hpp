// The Content-Security-Policy of the start document, derived from the service base URL so
// that the page can reach the service, the local development service and nothing else.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

struct Origin {
  std::string scheme;  // lower case, without "://"
  std::string host;    // lower case
  std::string port;    // empty for the scheme's default port
};

// Parses the origin part of an absolute http(s) or ws(s) URL; nothing for anything else.
std::optional<Origin> parse_origin(std::string_view url);

struct PolicyInputs {
  std::string_view service_base_url;
  std::span<const std::string_view> service_host_aliases;
  std::string_view local_service_origin;  // e.g. http://127.0.0.1:8080
  std::string_view local_file_scheme;     // e.g. quillon-file
};

// Throws std::invalid_argument when the base URL or the local origin is not an http(s) URL.
std::string build_content_policy(const PolicyInputs& inputs);

}  // namespace quillon
