#include "platform/linux/main_window.hpp"

#include <cstring>
#include <memory>

#include "core/secure_memory.hpp"
#include "platform/linux/glib_handles.hpp"

namespace quillon::gtk {

namespace {

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const noexcept { webkit_script_message_reply_unref(reply); }
};

// A command's answer on its way back to the main thread, where WebKit must receive it.
struct PendingReply {
  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply;
  GObjectPtr<JSCContext> context;
  CommandResult result;

  ~PendingReply() { wipe(result.payload); }

  static gboolean deliver(gpointer data) {
    auto& pending = *static_cast<std::shared_ptr<PendingReply>*>(data);
    if (pending->result.ok) {
      GObjectPtr<JSCValue> value(jsc_value_new_from_json(pending->context.get(), pending->result.payload.c_str()));
      if (value) {
        webkit_script_message_reply_return_value(pending->reply.get(), value.get());
      } else {
        webkit_script_message_reply_return_error_message(pending->reply.get(), "the host sent an unreadable answer");
      }
    } else {
      webkit_script_message_reply_return_error_message(pending->reply.get(), pending->result.payload.c_str());
    }
    return G_SOURCE_REMOVE;
  }
};

}  // namespace

MainWindow::MainWindow(const BuildSettings& settings, AppScheme& scheme, const CommandBridge& bridge, TaskRunner& runner)
    : bridge_(bridge), runner_(runner) {
  const std::string scheme_name(settings.app_scheme);
  WebKitWebContext* context = webkit_web_context_get_default();
  scheme.install(context, scheme_name.c_str());

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The flag is set before any page script runs, in the top frame only.
  WebKitUserScript* flag = webkit_user_script_new(kHostFlagScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content.get(), flag);
  webkit_user_script_unref(flag);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(&MainWindow::on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kBridgeHandlerName, nullptr);

  web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                           content.get(), nullptr));
  WebKitSettings* view_settings = webkit_web_view_get_settings(web_view_);
  webkit_settings_set_enable_developer_extras(view_settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(view_settings, FALSE);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(window_, "main");
  gtk_window_set_role(GTK_WINDOW(window_), "main");
  // The title is set once; the page's document title is never copied to the window.
  const std::string title(settings.product_name);
  gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), kInitialWidth, kInitialHeight);
  GdkGeometry hints{};
  hints.min_width = kMinimumWidth;
  hints.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(web_view_), kMinimumWidth, kMinimumHeight);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  const std::string start = scheme_name + "://app/index.html";
  webkit_web_view_load_uri(web_view_, start.c_str());
}

void MainWindow::show() { gtk_widget_show_all(window_); }

gboolean MainWindow::on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self) {
  const auto* window = static_cast<const MainWindow*>(self);
  CharPtr json(jsc_value_to_json(value, 0));
  std::string message = json ? std::string(json.get()) : std::string();
  if (json) wipe(json.get(), std::strlen(json.get()));

  // Shared because std::function needs a copyable callable. The worker hands its reference
  // over before queueing, so WebKit objects are released on the main thread only.
  auto pending = std::make_shared<PendingReply>();
  pending->reply.reset(webkit_script_message_reply_ref(reply));
  pending->context = retain(jsc_value_get_context(value));
  window->bridge_.dispatch(window->runner_, std::move(message), [pending](CommandResult result) mutable {
    pending->result = std::move(result);
    auto handle = std::make_unique<std::shared_ptr<PendingReply>>(std::move(pending));
    g_idle_add_full(G_PRIORITY_DEFAULT, &PendingReply::deliver, handle.release(),
                    [](gpointer data) { delete static_cast<std::shared_ptr<PendingReply>*>(data); });
  });
  return TRUE;  // answered later, from the main thread
}

}  // namespace quillon::gtk
