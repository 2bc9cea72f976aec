// Desktop notifications through GIO's GNotification: the program registers as the GApplication
// named like its desktop entry, so the desktop's notification service (org.gtk.Notifications or
// org.freedesktop.Notifications) shows the notices and reports a click back as an action.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/notifier.hpp"

namespace quillon::gtk {

class DesktopNotifier final : public Notifier {
 public:
  // `on_activated` runs on the main thread with the id of a clicked notice this notifier sent.
  DesktopNotifier(std::string app_id, std::function<void(const std::string&)> on_activated);
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;
  ~DesktopNotifier() override;

  // Any thread: the notice is sent from the main thread, whose loop must be running.
  bool show(const DesktopNotice& notice) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quillon::gtk
