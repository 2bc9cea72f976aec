/*
 * Turns build settings and the archive bytes into a running program core in two steps.
 * `prepare_start` does the work that can refuse a start, and the `App` constructor then wires its
 * result to the platform's services and registers the commands. The archive is only a view, so the
 * bytes must outlive both.
 */
#include "core/app.hpp"

#include <stdexcept>

#include "core/asset_lookup.hpp"
#include "core/computer_name.hpp"
#include "core/content_policy.hpp"
#include "core/host_commands.hpp"
#include "core/update/update_commands.hpp"

namespace quillon {

PreparedStart prepare_start(const BuildSettings& settings, std::span<const std::uint8_t> archive_blob) {
  std::string policy = build_content_policy(
      {settings.service_base_url, settings.service_host_aliases, settings.local_service_origin, settings.local_file_scheme});
  auto archive = Archive::open(archive_blob);
  if (!archive) throw std::runtime_error("the embedded UI archive is damaged");
  // Unknown paths fall back to this document, so its absence is caught before a window exists.
  if (!archive->find(kStartDocumentKey)) throw std::runtime_error("the UI archive has no start document");
  return {*archive, std::move(policy)};
}

// `scheme_` keeps a reference to `start_.archive`, so it must be built from the member, not the
// parameter.
App::App(const BuildSettings& settings, PreparedStart start, PlatformServices services, TaskRunnerLimits limits)
    : start_(std::move(start)),
      services_(std::move(services)),
      scheme_(start_.archive, start_.content_policy),
      secrets_(services_.secret_backend, std::string(settings.credential_service_name)),
      updater_({manifest_url(settings.service_base_url), std::string(settings.version),
                update_platform_keys(settings.update_platform, settings.update_installer_kind),
                std::string(settings.update_public_key)},
               services_.http, services_.installer),
      runner_(limits) {
  add_host_commands(bridge_, secrets_, system_computer_name_sources(services_.system_host_name));
  add_notify_command(bridge_, services_.notifier);
  add_update_commands(bridge_, updater_, [this] {
    if (services_.end_process) services_.end_process();
  });
}

App::~App() { close(); }

// Can run twice, from the window and the destructor, so both calls must tolerate repetition.
void App::close() {
  services_.http.cancel_all();
  runner_.shutdown();
}

}  // namespace quillon
