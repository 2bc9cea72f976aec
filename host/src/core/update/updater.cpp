/*
 * Finds a newer version through the manifest, then downloads, verifies and installs it. `check`
 * and `install` both go through `newer_manifest`, so an install fetches the manifest again and
 * doesn't depend on an earlier check. In `install` the downloaded bytes go to the signature
 * verifier and the staged build together, and the installer gets that build only after `finish`
 * has accepted the signature.
 */
#include "core/update/updater.hpp"

namespace quillon {

std::vector<std::uint8_t> fetch_to_memory(HttpClient& http, const HttpRequest& request) {
  std::vector<std::uint8_t> body;
  // The progress function is empty here, and by default in `install` too, so a client must test it
  // before calling it.
  http.fetch(request, [&body](std::span<const std::uint8_t> bytes) { body.insert(body.end(), bytes.begin(), bytes.end()); },
             {});
  return body;
}

bool trusted_comment_names_version(std::string_view comment, std::string_view version) {
  bool named = false;
  while (!comment.empty()) {
    const auto start = comment.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    comment.remove_prefix(start);
    const auto end = comment.find_first_of(" \t");
    const std::string_view word = comment.substr(0, end);
    comment.remove_prefix(end == std::string_view::npos ? comment.size() : end);
    if (!SemanticVersion::parse(word)) continue;
    // Compared as text, not by precedence: "v0.2.4" parses as a version but doesn't match "0.2.4",
    // so the comment is refused. Words such as "linux-x86_64" don't parse and were skipped above.
    if (word != version || named) return false;  // another version, or the same one twice
    named = true;
  }
  return named;
}

Updater::Updater(UpdaterConfig config, HttpClient& http, UpdateInstaller& installer)
    : config_(std::move(config)), http_(http), installer_(installer) {}

std::optional<UpdateManifest> Updater::newer_manifest() {
  // Parsed before the request, so a build with an unusable version fails without touching the
  // network.
  const auto running = SemanticVersion::parse(config_.running_version);
  if (!running) throw UpdateError("this build's version " + config_.running_version + " is not a version number");
  const auto body = fetch_to_memory(http_, {config_.manifest_url, "application/json", kMaxManifestBytes, kManifestTimeout});
  auto manifest = parse_update_manifest(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                                        config_.platform_keys);
  // An equal or older version is no update, nor is one that differs only in build metadata, which
  // the comparison ignores.
  if (!(manifest.version > *running)) return std::nullopt;
  return manifest;
}

std::optional<UpdateOffer> Updater::check() {
  if (config_.public_key_setting.empty()) return std::nullopt;
  auto manifest = newer_manifest();
  if (!manifest) return std::nullopt;
  return UpdateOffer{manifest->version_text, manifest->notes};
}

void Updater::install(const DownloadProgress& progress) {
  if (config_.public_key_setting.empty()) throw UpdateError("this build has no update key, so it cannot install updates");
  const auto manifest = newer_manifest();
  if (!manifest) throw UpdateError("there's no newer version");
  const auto key = minisign::parse_public_key_setting(config_.public_key_setting);
  const auto signature_text = minisign::decode_base64(manifest->entry.signature);
  if (!signature_text) throw UpdateError("the update's signature is malformed");
  const auto signature = minisign::parse_signature_file(*signature_text);
  // The manifest's version is not signed; the trusted comment is (checked again by `finish`).
  // Without this a correctly signed old build could be offered as a new one.
  if (!trusted_comment_names_version(signature.trusted_comment, manifest->version_text)) {
    throw UpdateError("the update's signature is for another version than " + manifest->version_text);
  }

  // Constructed before staging and downloading, so a signature made with another key costs no
  // transfer.
  minisign::StreamVerifier verifier(key, signature);
  auto staged = installer_.stage();
  // If the transfer, a write or the verification throws, `staged` is destroyed on the way out and
  // the installer's `install` is never reached.
  http_.fetch({manifest->entry.url, "application/octet-stream", kMaxBuildBytes, kBuildTimeout},
              [&](std::span<const std::uint8_t> bytes) {
                verifier.update(bytes);
                staged->write(bytes);
              },
              progress);
  verifier.finish();  // throws before anything is put in place
  installer_.install(*staged);
}

}  // namespace quillon
