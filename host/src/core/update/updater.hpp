// The update check and install behind the update_check and update_install commands. The
// network and the platform's way of installing are interfaces, so both can be replaced in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/update/minisign.hpp"
#include "core/update/update_manifest.hpp"

namespace quillon {

using DownloadProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // GET with the given Accept header. Throws UpdateError with a text for the user.
  virtual std::vector<std::uint8_t> get(const std::string& url, const std::string& accept,
                                        const DownloadProgress& progress) = 0;
};

class UpdateInstaller {
 public:
  virtual ~UpdateInstaller() = default;
  // Puts a verified build in place and starts it; throws UpdateError when that fails.
  virtual void install(const std::vector<std::uint8_t>& verified_build) = 0;
};

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
};

struct UpdaterConfig {
  std::string manifest_url;
  std::string running_version;
  std::vector<std::string> platform_keys;  // in order of preference
  std::string public_key_setting;          // base64 of the minisign public-key file
};

class Updater {
 public:
  Updater(UpdaterConfig config, HttpClient& http, UpdateInstaller& installer);

  std::optional<UpdateOffer> check();
  // Returns once the new version has been started; the caller then ends this process.
  void install(const DownloadProgress& progress = {});

 private:
  std::optional<UpdateManifest> newer_manifest();

  UpdaterConfig config_;
  HttpClient& http_;
  UpdateInstaller& installer_;
};

}  // namespace quillon
