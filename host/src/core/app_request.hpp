// The app origin's answer to one request, the same on every platform: the platform's scheme
// handler only decodes nothing, copies these fields into its own response and sends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/archive.hpp"

namespace quillon {

struct AppResponse {
  bool ok = false;                   // false: fail the request with `error`
  std::string error;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  std::vector<std::uint8_t> body;
  std::string served_key;            // the archive key answered (the start-up probe reads it)
};

// Decodes the %XX escapes of a request path. Nothing for a malformed escape or a NUL.
std::optional<std::string> decode_request_path(std::string_view raw);

// The answer for a raw (still escaped) request path. Never throws.
AppResponse answer_app_request(const Archive& archive, std::string_view content_policy, std::string_view raw_path) noexcept;

}  // namespace quillon
