/*
 * Shows desktop notices from any thread and reports clicks on them. show() packs the notice into a
 * Delivery, hands it to the main context and waits for the answer; there State::send() registers
 * the GApplication on first use and sends the notice. A click comes back as an action to
 * State::on_open(), which passes on the ids it knows. Each queued Delivery shares ownership of the
 * State, so the State outlives a notifier destroyed in the meantime.
 */
#include "platform/linux/desktop_notifier.hpp"

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <set>
#include <utility>

#include "platform/linux/glib_handles.hpp"

namespace quillon::gtk {

namespace {

constexpr const char* kOpenAction = "open-notice";
// A main loop that does not take the notice in this long is closing or stuck: nothing was shown.
constexpr auto kMainThreadWait = std::chrono::seconds(5);

}  // namespace

// Lives on the main thread: GApplication is not thread-safe.
struct DesktopNotifier::State {
  std::string app_id;
  std::function<void(const std::string&)> on_activated;
  GObjectPtr<GApplication> application;
  // Set by the first failed registration and never cleared, so later notices are turned down
  // without trying the bus again.
  bool unavailable = false;
  // Only our own notices may be opened: another program on the session bus can call the action too.
  std::set<std::string> sent;

  // Fills `application` only once registration has succeeded as the primary instance, so a
  // non-null pointer means it can send. The action is added before registering, so it is in place
  // when the application appears on the bus.
  bool registered() {
    if (application) return true;
    if (unavailable) return false;
    GObjectPtr<GApplication> app(g_application_new(app_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    GObjectPtr<GSimpleAction> open(g_simple_action_new(kOpenAction, G_VARIANT_TYPE_STRING));
    g_signal_connect(open.get(), "activate", G_CALLBACK(&State::on_open), this);
    g_action_map_add_action(G_ACTION_MAP(app.get()), G_ACTION(open.get()));
    ErrorPtr error;
    if (g_application_register(app.get(), nullptr, ErrorOut(error)) == FALSE) {
      std::fprintf(stderr, "quillon: notifications are off: %s\n", error_text(error, "no session bus").c_str());
      unavailable = true;
      return false;
    }
    if (g_application_get_is_remote(app.get()) != FALSE) {
      // Another run of the program owns the name; its window is the one a click would open.
      unavailable = true;
      return false;
    }
    application = std::move(app);
    return true;
  }

  // The notice id serves twice: as the action's target, which a click brings back, and as the
  // notification's id, so sending the same id again replaces the earlier notice. True means handed
  // to GIO, which does not report whether the desktop displayed it.
  bool send(const DesktopNotice& notice) {
    if (!registered()) return false;
    GObjectPtr<GNotification> shown(g_notification_new(notice.title.c_str()));
    if (!notice.body.empty()) g_notification_set_body(shown.get(), notice.body.c_str());
    const std::string action = std::string("app.") + kOpenAction;
    g_notification_set_default_action_and_target_value(shown.get(), action.c_str(), g_variant_new_string(notice.id.c_str()));
    g_application_send_notification(application.get(), notice.id.c_str(), shown.get());
    sent.insert(notice.id);
    return true;
  }

  // GLib's C code calls this, so no exception may leave it.
  static void on_open(GSimpleAction* /*action*/, GVariant* parameter, gpointer data) {
    auto* self = static_cast<State*>(data);
    if (parameter == nullptr || g_variant_is_of_type(parameter, G_VARIANT_TYPE_STRING) == FALSE) return;
    const std::string id(g_variant_get_string(parameter, nullptr));
    if (self->sent.count(id) == 0 || !self->on_activated) return;
    try {
      self->on_activated(id);
    } catch (...) {
      std::fprintf(stderr, "quillon: opening a clicked notification failed\n");
    }
  }
};

namespace {

// One notice on its way to the main thread. show() keeps only the future, so the promise stays
// valid for a call that runs after show() has given up.
struct Delivery {
  std::shared_ptr<DesktopNotifier::State> state;
  DesktopNotice notice;
  std::promise<bool> shown;

  static gboolean run(gpointer data) {
    auto& delivery = **static_cast<std::shared_ptr<Delivery>*>(data);
    bool ok = false;
    try {
      ok = delivery.state->send(delivery.notice);
    } catch (...) {
      std::fprintf(stderr, "quillon: a notification could not be sent\n");
    }
    // Set on the failure path as well, so the waiting thread gets its answer at once.
    delivery.shown.set_value(ok);
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

DesktopNotifier::DesktopNotifier(std::string app_id, std::function<void(const std::string&)> on_activated)
    : state_(std::make_shared<State>()) {
  state_->app_id = std::move(app_id);
  state_->on_activated = std::move(on_activated);
}

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::show(const DesktopNotice& notice) {
  auto delivery = std::make_shared<Delivery>();
  delivery->state = state_;
  delivery->notice = notice;
  auto answer = delivery->shown.get_future();
  // GLib carries a single untyped pointer, so the shared_ptr itself goes on the heap; the destroy
  // function below deletes it.
  auto handle = std::make_unique<std::shared_ptr<Delivery>>(std::move(delivery));
  // Runs the function directly when the calling thread owns the main context, so a call from the
  // main thread does not wait for itself.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &Delivery::run, handle.release(),
                             [](gpointer data) { delete static_cast<std::shared_ptr<Delivery>*>(data); });
  // Giving up does not withdraw the queued call.
  if (answer.wait_for(kMainThreadWait) != std::future_status::ready) return false;
  return answer.get();
}

}  // namespace quillon::gtk
