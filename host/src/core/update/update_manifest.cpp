/*
 * Reads the update manifest's JSON into an `UpdateManifest` and decides which URLs an update may
 * come from. `parse_update_manifest` requires a valid version, treats notes as optional and
 * chooses one download entry through `entry_from`. The result owns copies of its strings, so the
 * JSON text may go away afterwards. The URL check works on the parsed origin and applies
 * `is_loopback_host` only to plain http.
 */
#include "core/update/update_manifest.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/content_policy.hpp"

namespace quillon {

namespace {

using Json = nlohmann::json;

// Nothing when either field is missing or not a string, which lets the caller move on to its next
// platform key.
std::optional<UpdateEntry> entry_from(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto url = object.find("url");
  const auto signature = object.find("signature");
  if (url == object.end() || signature == object.end() || !url->is_string() || !signature->is_string()) {
    return std::nullopt;
  }
  return UpdateEntry{url->get<std::string>(), signature->get<std::string>()};
}

// 127.0.0.0/8 written as a dotted quad, "localhost" or [::1]; never a name that merely starts with "127.".
bool is_loopback_host(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  int parts = 0;
  std::size_t start = 0;
  // `end` is capped at the host's size, so the last part sets `start` one past it and ends the
  // loop. A trailing dot leaves `start` equal to the size, giving one more, empty part that is
  // refused.
  while (start <= host.size()) {
    const auto end = std::min(host.find('.', start), host.size());
    const std::string_view part = host.substr(start, end - start);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    // `stoi` can't throw here, as the part is one to three digits. "127.1" passes this line but
    // fails the count of four below.
    if (std::stoi(std::string(part)) > 255 || (parts == 0 && part != "127")) return false;
    ++parts;
    start = end + 1;
  }
  return parts == 4;
}

}  // namespace

UpdateManifest parse_update_manifest(std::string_view json, std::span<const std::string> platform_keys) {
  // With exceptions off, a syntax error yields a discarded value, which becomes an `UpdateError`
  // like the other failures.
  const Json manifest = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) throw UpdateError("the update manifest is not valid JSON");

  const auto version_field = manifest.find("version");
  if (version_field == manifest.end() || !version_field->is_string()) {
    throw UpdateError("the update manifest has no version");
  }
  UpdateManifest result;
  result.version_text = version_field->get<std::string>();
  const auto version = SemanticVersion::parse(result.version_text);
  if (!version) throw UpdateError("the update manifest's version " + result.version_text + " is not a version number");
  result.version = *version;
  if (const auto notes = manifest.find("notes"); notes != manifest.end() && notes->is_string()) {
    result.notes = notes->get<std::string>();
  }

  std::optional<UpdateEntry> entry;
  if (const auto platforms = manifest.find("platforms"); platforms != manifest.end() && platforms->is_object()) {
    for (const auto& key : platform_keys) {
      if (const auto found = platforms->find(key); found != platforms->end()) {
        // A key that is present but has a malformed entry doesn't end the search; a later, more
        // general key may still supply one.
        entry = entry_from(*found);
        if (entry) break;
      }
    }
  } else {
    // The top-level entry is used only when there is no "platforms" object; an object without a
    // matching key is an error, not a reason to fall back.
    entry = entry_from(manifest);
  }
  if (!entry) throw UpdateError("the update manifest has no entry for this platform");
  result.entry = std::move(*entry);
  return result;
}

std::string manifest_url(std::string_view service_base_url) {
  if (!service_base_url.empty() && service_base_url.back() == '/') service_base_url.remove_suffix(1);
  return std::string(service_base_url) + "/download/app/latest.json";
}

bool is_allowed_update_url(std::string_view url) {
  const auto origin = parse_origin(url);
  if (!origin) return false;
  if (origin->scheme == "https") return true;
  if (origin->scheme != "http") return false;
  return is_loopback_host(origin->host);
}

}  // namespace quillon
