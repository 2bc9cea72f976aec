// The program without its platform: the UI archive and its scheme, the command bridge with
// every command, the secret store and the updater, wired once. A platform supplies the few
// services below and a window that shows `scheme()` and forwards page messages to `bridge()`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/app_scheme.hpp"
#include "core/archive.hpp"
#include "core/build_settings.hpp"
#include "core/command_bridge.hpp"
#include "core/notifier.hpp"
#include "core/secret_store.hpp"
#include "core/task_runner.hpp"
#include "core/update/updater.hpp"

namespace quillon {

// What the start needs before any window: the archive opened and checked, the policy built.
// Heavy on the stack (the policy parser), so platforms run it on a start-up thread.
struct PreparedStart {
  Archive archive;
  std::string content_policy;
};
// Throws std::runtime_error (or std::invalid_argument for bad settings) with a one-line reason.
PreparedStart prepare_start(const BuildSettings& settings, std::span<const std::uint8_t> archive_blob);

struct PlatformServices {
  SecretBackend& secret_backend;
  HttpClient& http;
  UpdateInstaller& installer;
  std::function<std::optional<std::string>()> system_host_name;  // may be empty
  std::function<void()> end_process;  // after an installed update has started: close this run
  Notifier* notifier = nullptr;        // none: `notify` answers that nothing was shown
};

class App {
 public:
  App(const BuildSettings& settings, PreparedStart start, PlatformServices services,
      TaskRunnerLimits limits = {});
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  const AppScheme& scheme() const { return scheme_; }
  AppScheme& scheme() { return scheme_; }
  const CommandBridge& bridge() const { return bridge_; }
  TaskRunner& runner() { return runner_; }

  // The closing order: transfers end at once, so no command waits on the network; then the
  // runner drops what is queued and joins its workers while all the commands use still exists.
  // Called by the destructor too; the window calls it when it closes.
  void close();

 private:
  PreparedStart start_;
  PlatformServices services_;
  AppScheme scheme_;
  SecretStore secrets_;
  Updater updater_;
  CommandBridge bridge_;
  TaskRunner runner_;  // last: destroyed (joined) first
};

}  // namespace quillon
