// The update check and install behind the update_check and update_install commands. The
// network and the platform's way of installing are interfaces, so both can be replaced in tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/update/minisign.hpp"
#include "core/update/update_manifest.hpp"

namespace quillon {

using DownloadProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;
using ByteSink = std::function<void(std::span<const std::uint8_t> bytes)>;

struct HttpRequest {
  std::string url;
  std::string accept;
  std::uint64_t max_bytes = 0;         // a body announced or grown beyond this is refused at once
  std::chrono::seconds total_timeout{};  // for the whole transfer, redirects included
};

// Limits of the updater's two transfers.
inline constexpr std::uint64_t kMaxManifestBytes = 64U * 1024U;
inline constexpr std::uint64_t kMaxBuildBytes = 512U * 1024U * 1024U;  // far above any build
inline constexpr std::chrono::seconds kManifestTimeout{30};
inline constexpr std::chrono::seconds kBuildTimeout{30 * 60};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // GET; the body goes to `sink` piece by piece as it arrives. Throws UpdateError with a text
  // for the user; an exception from `sink` ends the transfer and is passed on.
  virtual void fetch(const HttpRequest& request, const ByteSink& sink, const DownloadProgress& progress) = 0;
  // Ends every transfer in progress and refuses new ones: the program is closing.
  virtual void cancel_all() = 0;
};

// A small body (the manifest) read into memory.
std::vector<std::uint8_t> fetch_to_memory(HttpClient& http, const HttpRequest& request);

// A download on its way to disk, beside the program; dropped unless installed.
class StagedBuild {
 public:
  virtual ~StagedBuild() = default;
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

class UpdateInstaller {
 public:
  virtual ~UpdateInstaller() = default;
  // A new, empty staged build. Throws UpdateError.
  virtual std::unique_ptr<StagedBuild> stage() = 0;
  // Puts a verified staged build (made by `stage`) in place and starts it; throws UpdateError.
  virtual void install(StagedBuild& verified_build) = 0;
};

struct UpdateOffer {
  std::string version;
  std::optional<std::string> notes;
};

struct UpdaterConfig {
  std::string manifest_url;
  std::string running_version;
  std::vector<std::string> platform_keys;  // in order of preference
  std::string public_key_setting;          // base64 of the minisign public-key file; empty: no updates
};

// True when the signed trusted comment names `version` and no other version, e.g.
// "quillon 0.2.4 linux-x86_64" for 0.2.4. Ties a signed build to the version offered for it.
bool trusted_comment_names_version(std::string_view comment, std::string_view version);

class Updater {
 public:
  Updater(UpdaterConfig config, HttpClient& http, UpdateInstaller& installer);

  // Nothing without asking the network when this build has no update key: it could never install.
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
