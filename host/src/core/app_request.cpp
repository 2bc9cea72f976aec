/*
 * Answers a request by decoding its path, finding an archive entry and decompressing it into a
 * response. Exceptions raised on the way become an error text in the response, so platform code
 * has one result to check.
 */
#include "core/app_request.hpp"

#include <exception>

#include "core/asset_lookup.hpp"

namespace quillon {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> decode_request_path(std::string_view raw) {
  std::string path;
  path.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\0') return std::nullopt;  // no key holds one, escaped or not
    if (raw[i] != '%') {
      path.push_back(raw[i]);
      continue;
    }
    // Both digits must exist: `%4` at the end is refused, while `%41` just fits.
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hex_value(raw[i + 1]);
    const int low = hex_value(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // `%2F` gives 2 and 15, so 2 * 16 + 15 = 47, a slash. The result is not decoded again: `%2541`
    // becomes `%41`.
    const char decoded = static_cast<char>((high << 4) | low);
    if (decoded == '\0') return std::nullopt;
    path.push_back(decoded);
    i += 2;
  }
  return path;
}

AppResponse answer_app_request(const Archive& archive, std::string_view content_policy, std::string_view raw_path) noexcept {
  AppResponse response;
  try {
    // An undecodable path is no archive key: like any unknown path it gets the start document.
    const auto path = decode_request_path(raw_path);
    const auto entry = lookup_asset(archive, path ? std::string_view(*path) : std::string_view());
    if (!entry) {
      response.error = "the UI archive has no start document";
      return response;
    }
    response.body = decompress(*entry);
    response.content_type = std::string(content_type(entry->kind));
    response.headers.emplace_back("Content-Type", response.content_type);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Tests the key found, not the path asked for, so a fallback answer carries the policy too.
    if (entry->key == kStartDocumentKey) {
      response.headers.emplace_back("Content-Security-Policy", std::string(content_policy));
      response.headers.emplace_back("Cache-Control", "no-store");
    }
    response.served_key = std::string(entry->key);
    response.ok = true;
  } catch (const std::exception& failure) {
    // Starts afresh so that a failure keeps no headers or body from the half-built answer.
    response = AppResponse{};
    response.error = failure.what();
  } catch (...) {
    response = AppResponse{};
    response.error = "the UI archive could not be read";
  }
  return response;
}

}  // namespace quillon
