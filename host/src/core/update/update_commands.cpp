/*
 * Connects the page's update commands to the `Updater` and builds the platform keys used to look
 * up a manifest entry. The handlers keep a reference to the updater, so it must outlive their use.
 */
#include "core/update/update_commands.hpp"

#include <mutex>

namespace quillon {

void add_update_commands(CommandBridge& bridge, Updater& updater, std::function<void()> end_process) {
  bridge.add("update_check", [&updater](const Json&) -> Json {
    const auto offer = updater.check();
    if (!offer) return nullptr;
    return Json{{"version", offer->version}, {"notes", offer->notes ? Json(*offer->notes) : Json(nullptr)}};
  });
  bridge.add("update_install", [&updater, end_process = std::move(end_process)](const Json&) -> Json {
    // One install at a time: a second press while downloading must not replace the file twice.
    static std::mutex installing;
    // Held until `end_process` returns. If the install throws, `end_process` is skipped and the
    // lock is released, so the user can try again.
    const std::unique_lock lock(installing, std::try_to_lock);
    if (!lock.owns_lock()) throw CommandError("an update is already being installed");
    updater.install();
    end_process();
    return nullptr;
  });
}

std::vector<std::string> update_platform_keys(std::string_view os_and_cpu, std::string_view installer_kind) {
  std::vector<std::string> keys;
  // "linux-x86_64" with kind "deb" gives "linux-x86_64-deb", then "linux-x86_64"; an empty kind
  // gives just the latter.
  if (!installer_kind.empty()) keys.push_back(std::string(os_and_cpu) + "-" + std::string(installer_kind));
  keys.emplace_back(os_and_cpu);
  return keys;
}

}  // namespace quillon
