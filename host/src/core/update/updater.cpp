#include "core/update/updater.hpp"

namespace quillon {

Updater::Updater(UpdaterConfig config, HttpClient& http, UpdateInstaller& installer)
    : config_(std::move(config)), http_(http), installer_(installer) {}

std::optional<UpdateManifest> Updater::newer_manifest() {
  const auto running = SemanticVersion::parse(config_.running_version);
  if (!running) throw UpdateError("this build's version " + config_.running_version + " is not a version number");
  const auto body = http_.get(config_.manifest_url, "application/json", {});
  auto manifest = parse_update_manifest(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                                        config_.platform_keys);
  if (!(manifest.version > *running)) return std::nullopt;
  return manifest;
}

std::optional<UpdateOffer> Updater::check() {
  auto manifest = newer_manifest();
  if (!manifest) return std::nullopt;
  return UpdateOffer{manifest->version_text, manifest->notes};
}

void Updater::install(const DownloadProgress& progress) {
  const auto manifest = newer_manifest();
  if (!manifest) throw UpdateError("there's no newer version");
  if (config_.public_key_setting.empty()) throw UpdateError("this build has no update key, so it cannot install updates");
  const auto key = minisign::parse_public_key_setting(config_.public_key_setting);
  const auto signature_text = minisign::decode_base64(manifest->entry.signature);
  if (!signature_text) throw UpdateError("the update's signature is malformed");
  const auto signature = minisign::parse_signature_file(*signature_text);

  const auto build = http_.get(manifest->entry.url, "application/octet-stream", progress);
  minisign::verify(key, signature, build);  // throws before anything is written
  installer_.install(build);
}

}  // namespace quillon
