/*
 * Builds a GTK window around one WebKit view and connects the page to the program through C
 * callbacks that receive the Impl as user data. Page loads come in through on_scheme_request,
 * which answers from AppScheme, and page commands through on_script_message, which passes them to
 * the CommandBridge with the TaskRunner. A command's result returns as a PendingReply queued onto
 * the main loop, where WebKit is given the answer. Navigation and context menus are filtered on
 * the way. Impl::build must finish its registrations before it loads the start address, because
 * that load already relies on them.
 */
#include "platform/linux/main_window.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app_window.hpp"
#include "core/secure_memory.hpp"
#include "platform/linux/glib_handles.hpp"
#include "platform/linux/gpu_probe.hpp"

namespace quillon::gtk {

namespace {

// Gives back the reference that on_script_message takes with webkit_script_message_reply_ref.
struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const noexcept { webkit_script_message_reply_unref(reply); }
};
// Frees the headers if filling them throws; on success release() hands them to the response
// instead.
struct SoupHeadersUnref {
  void operator()(SoupMessageHeaders* headers) const noexcept { soup_message_headers_unref(headers); }
};

// The theme names Windows' fonts first. None is on a Linux desktop, and the font library looked each one up, and
// missed, for every size and weight the first screen draws (42 look-ups; the sign-in form's first paint took about
// 70 ms longer than with the desktop's own font). Here the desktop's interface font is the program's font.
constexpr const char* kDesktopFontsSheet =
    ":root { --font-body: system-ui, sans-serif !important; --font-display: system-ui, sans-serif !important;"
    " --font-mono: ui-monospace, monospace !important; }";

// No exception may cross into GLib or WebKit: each C callback runs its body through this.
template <typename Body>
void guarded(const char* where, Body&& body) noexcept {
  // The body's failure is logged but not reported to the caller, so callbacks that owe WebKit an
  // answer keep a flag outside the body and test it afterwards.
  try {
    body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillon: %s failed: %s\n", where, error.what());
  } catch (...) {
    std::fprintf(stderr, "quillon: %s failed\n", where);
  }
}

// A command's answer on its way back to the main thread, where WebKit must receive it.
struct PendingReply {
  std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply;
  // Kept because the JSON result has to be turned into a value inside the page's own script
  // context.
  GObjectPtr<JSCContext> context;
  CommandResult result;

  // Runs when the last shared reference goes, so the payload is wiped whether or not it was
  // delivered.
  ~PendingReply() { wipe(result.payload); }

  // Runs once from the main loop. The data is a heap-held shared_ptr that belongs to the idle
  // source, so it is not deleted here; the destroy callback given in queue does that.
  static gboolean deliver(gpointer data) {
    guarded("answering the page", [data] {
      auto& pending = *static_cast<std::shared_ptr<PendingReply>*>(data);
      // On success the payload is JSON text; on failure it is the error message itself. A success
      // payload that yields no value is answered with the generic error, so the page's promise
      // still settles.
      if (pending->result.ok) {
        GObjectPtr<JSCValue> value(jsc_value_new_from_json(pending->context.get(), pending->result.payload.c_str()));
        if (value) {
          webkit_script_message_reply_return_value(pending->reply.get(), value.get());
        } else {
          webkit_script_message_reply_return_error_message(pending->reply.get(), kGenericCommandError);
        }
      } else {
        webkit_script_message_reply_return_error_message(pending->reply.get(), pending->result.payload.c_str());
      }
    });
    return G_SOURCE_REMOVE;
  }

  static void queue(std::shared_ptr<PendingReply> pending) {
    auto handle = std::make_unique<std::shared_ptr<PendingReply>>(std::move(pending));
    // g_idle_add_full may be called from any thread and runs deliver on the default main loop.
    // G_PRIORITY_DEFAULT puts answers ahead of ordinary idle work. The source owns the released
    // handle and deletes it after deliver returns.
    g_idle_add_full(G_PRIORITY_DEFAULT, &PendingReply::deliver, handle.release(),
                    [](gpointer data) { delete static_cast<std::shared_ptr<PendingReply>*>(data); });
  }
};

// Wraps the vector without copying its bytes: the vector moves to the heap, the GBytes points into
// it, and the free function deletes it with the last reference. The caller owns the returned
// reference.
GBytes* bytes_from(std::vector<std::uint8_t> data) {
  auto owner = std::make_unique<std::vector<std::uint8_t>>(std::move(data));
  // Start and size are read before the call, because the order in which arguments are evaluated is
  // not fixed and release() empties the owner.
  const auto* start = owner->data();
  const auto size = owner->size();
  return g_bytes_new_with_free_func(start, size,
                                    [](gpointer holder) { delete static_cast<std::vector<std::uint8_t>*>(holder); },
                                    owner.release());
}

// Scales each 0 to 255 component to GTK's 0 to 1 range, so 51 becomes 0.2; the colour is fully
// opaque.
GdkRGBA background_rgba() {
  return {kWindowBackground.red / 255.0, kWindowBackground.green / 255.0, kWindowBackground.blue / 255.0, 1.0};
}

std::string background_css() {
  // Room for the hash sign, six hex digits and the terminating null: 16, 32, 255 gives #1020ff.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", kWindowBackground.red, kWindowBackground.green,
                kWindowBackground.blue);
  // The selector matches the widget name "main" that build sets; the two must change together.
  return std::string("window#main { background-color: ") + colour + "; }";
}

// Right-click keeps only what edits or copies text; page navigation entries never show.
bool keeps_context_item(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      return true;
    // An action not listed above is dropped, so a new kind of entry stays hidden until it is named
    // here.
    default:
      return false;
  }
}

}  // namespace

// GLib and WebKit hold this object's raw address as callback data, so it must stay at one place in
// memory; MainWindow keeps it on the heap.
struct MainWindow::Impl {
  const AppScheme& scheme;
  const CommandBridge& bridge;
  TaskRunner& runner;
  std::string scheme_name;
  // Empty unless add_probe has set it.
  std::function<void(const std::string&)> probe_message;
  // An extra reference that lets add_probe register scripts and handlers after build has returned.
  GObjectPtr<WebKitUserContentManager> content_manager;
  GtkWidget* window = nullptr;         // owned by GTK's toplevel list until destroyed
  WebKitWebView* web_view = nullptr;   // owned by window

  Impl(const BuildSettings& settings, const AppScheme& app_scheme, const CommandBridge& command_bridge,
       TaskRunner& task_runner)
      : scheme(app_scheme), bridge(command_bridge), runner(task_runner), scheme_name(settings.app_scheme) {}

  // The order matters: the scheme is registered first, the content manager is filled before the
  // view is created with it, signals are connected before anything can raise them, and the load
  // comes last.
  void build(const BuildSettings& settings) {
    WebKitWebContext* context = webkit_web_context_get_default();
    // The null destroy callback means WebKit does not free the Impl passed as data.
    webkit_web_context_register_uri_scheme(context, scheme_name.c_str(), &Impl::on_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marking the scheme secure keeps WebKit from treating its pages as insecure content; the CORS
    // mark lets cross-origin requests be made to it.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme_name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme_name.c_str());

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The flag is set before any page script runs, in the top frame only.
    WebKitUserScript* flag = webkit_user_script_new(kHostFlagScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The manager takes its own reference, so the local one is dropped straight away; the style
    // sheet below follows the same pattern.
    webkit_user_content_manager_add_script(content.get(), flag);
    webkit_user_script_unref(flag);
    // At user level an !important rule outranks the page's own declarations, even those marked
    // !important, so the sheet wins without changing the page's styles.
    WebKitUserStyleSheet* fonts = webkit_user_style_sheet_new(kDesktopFontsSheet, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content.get(), fonts);
    webkit_user_style_sheet_unref(fonts);
    // The part after the colons limits the signal to messages posted to this one handler name. It
    // is connected before the handler is registered so that no message can arrive unheard.
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeName;
    g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(&Impl::on_script_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kBridgeName, nullptr);

    // Both properties can be set only at construction, hence g_object_new. The new view has a
    // floating reference, which the window takes over in gtk_container_add.
    web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content.get(), nullptr));
    content_manager = retain(content.get());
    WebKitSettings* view_settings = webkit_web_view_get_settings(web_view);
    webkit_settings_set_enable_developer_extras(view_settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(view_settings, FALSE);
    // Compositing through a software rasterizer is slower and larger than painting without it.
    if (!gpu_rendering_available()) {
      webkit_settings_set_hardware_acceleration_policy(view_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    const GdkRGBA background = background_rgba();
    webkit_web_view_set_background_color(web_view, &background);  // before the first paint
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(&Impl::on_decide_policy), this);
    g_signal_connect(web_view, "context-menu", G_CALLBACK(&Impl::on_context_menu), nullptr);

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, "main");
    gtk_window_set_role(GTK_WINDOW(window), "main");
    GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
    const std::string rules = background_css();
    gtk_css_provider_load_from_data(css.get(), rules.c_str(), -1, nullptr);
    // The provider applies to this window's style context alone, not to its children, and the
    // context keeps its own reference after css goes out of scope.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The title is set once; the page's document title is never copied to the window.
    const std::string title(settings.product_name);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), kInitialWidth, kInitialHeight);
    GdkGeometry hints{};
    hints.min_width = kMinimumWidth;
    hints.min_height = kMinimumHeight;
    // Only the minimum fields are read, because GDK_HINT_MIN_SIZE is the one flag passed.
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_widget_set_size_request(GTK_WIDGET(web_view), kMinimumWidth, kMinimumHeight);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
    // Closing the window destroys it, which ends the main loop.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    const std::string start = start_uri(scheme_name);
    webkit_web_view_load_uri(web_view, start.c_str());
  }

  // The bridge answers only the app origin's main frame. WebKitGTK names no sending frame, so
  // the main frame's address is checked here; other frames can only hold app pages, because
  // the navigation policy below refuses every other address in any frame.
  bool main_frame_on_app_origin() const {
    // The address is null until something has been loaded, and that counts as outside the app.
    const char* uri = webkit_web_view_get_uri(web_view);
    return uri != nullptr && is_app_uri(uri, scheme_name);
  }

  // Every path replies or hands the reply on. Returning TRUE tells WebKit the message was handled,
  // and an exception before the hand-over gets the generic error at the end.
  static gboolean on_script_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    bool answered = false;
    guarded("a command from the page", [&] {
      if (!self->main_frame_on_app_origin()) {
        std::fprintf(stderr, "quillon: refused a command from a page outside the app\n");
        webkit_script_message_reply_return_error_message(reply, "commands are only available to the app");
        answered = true;
        return;
      }
      // When no JSON text comes back, the bridge receives an empty message. The C copy is wiped as
      // soon as its text is in the string, so it does not linger in freed memory.
      CharPtr json(jsc_value_to_json(value, 0));
      std::string message = json ? std::string(json.get()) : std::string();
      if (json) wipe(json.get(), std::strlen(json.get()));

      // Shared because std::function needs a copyable callable. The worker hands its reference
      // over before queueing, so WebKit objects are released on the main thread only.
      auto pending = std::make_shared<PendingReply>();
      // The extra reference keeps the reply valid after this callback returns, since the result
      // may come much later.
      pending->reply.reset(webkit_script_message_reply_ref(reply));
      pending->context = retain(jsc_value_get_context(value));
      // From here the pending object owes the answer, so the fallback below must not reply a
      // second time.
      answered = true;
      // The result is stored before queueing, because deliver may run on the main thread at once.
      // The lambda is mutable so that it can move its own reference out.
      self->bridge.dispatch(self->runner, std::move(message), [pending](CommandResult result) mutable {
        pending->result = std::move(result);
        PendingReply::queue(std::move(pending));
      });
    });
    if (!answered) webkit_script_message_reply_return_error_message(reply, kGenericCommandError);
    return TRUE;
  }

  // Only a navigation action judged `stay` is carried out. A request for a new window is ignored
  // even when its address is judged `stay`, so no second view opens.
  static gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;  // responses: WebKit's own handling
    }
    auto* self = static_cast<Impl*>(data);
    bool handled = false;
    guarded("deciding a navigation", [&] {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
      const auto verdict = decide_navigation(uri != nullptr ? uri : "", gesture, self->scheme_name);
      if (verdict == Navigation::stay && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
      } else {
        // Ignoring comes first, so the page stays where it is whether or not the browser starts.
        webkit_policy_decision_ignore(decision);
        if (verdict == Navigation::open_in_browser) self->open_in_browser(uri);
      }
      handled = true;
    });
    // A failure while deciding refuses the navigation instead of leaving it to WebKit's default.
    if (!handled) webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // Passes the address to the desktop's default handler; a failure is only logged, and the page is
  // not told.
  void open_in_browser(const char* uri) const {
    ErrorPtr error;
    if (gtk_show_uri_on_window(GTK_WINDOW(window), uri, GDK_CURRENT_TIME, ErrorOut(error)) == FALSE) {
      std::fprintf(stderr, "quillon: could not open %s in the browser: %s\n", uri, error_text(error, "unknown error").c_str());
    }
  }

  static gboolean on_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                                  WebKitHitTestResult* /*hit*/, gpointer /*data*/) {
    // Starts as false, so a failure while filtering shows no menu.
    bool show = false;
    guarded("the context menu", [&] {
      // Entries are collected first and removed afterwards, because removing one while walking the
      // list would break the walk. Separators carry no listed action and go too: Back, Reload,
      // Copy leaves only Copy, and Back, Reload leaves no menu.
      std::vector<WebKitContextMenuItem*> drop;
      for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        if (!keeps_context_item(webkit_context_menu_item_get_stock_action(entry))) drop.push_back(entry);
      }
      for (auto* entry : drop) webkit_context_menu_remove(menu, entry);
      show = webkit_context_menu_get_n_items(menu) > 0;
    });
    return show ? FALSE : TRUE;  // TRUE: no menu at all
  }

  // Turns the request path into an AppResponse and finishes the request with either its error or
  // its body.
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto* self = static_cast<const Impl*>(data);
    bool finished = false;
    guarded("serving the app", [&] {
      const char* raw_path = webkit_uri_scheme_request_get_path(request);
      AppResponse answer = self->scheme.answer(raw_path != nullptr ? raw_path : "");
      if (!answer.ok) {
        ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, answer.error.c_str()));
        // Set before the finishing call, so the fallback below cannot finish the same request
        // twice.
        finished = true;
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
      }
      // Read before the body is moved away on the next line.
      const auto length = static_cast<gint64>(answer.body.size());
      GBytes* bytes = bytes_from(std::move(answer.body));
      // The stream holds its own reference to the bytes, so the local one can be dropped right
      // after.
      GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
      g_bytes_unref(bytes);
      GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
      webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
      webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
      // Response headers pass to the response (transfer full).
      std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
      for (const auto& [name, value] : answer.headers) soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
      webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
      finished = true;
      webkit_uri_scheme_request_finish_with_response(request, response.get());
      // Reported only once the response is with WebKit; an exception here is logged and leaves the
      // finished request alone.
      self->scheme.served(answer.served_key);
    });
    if (!finished) {
      ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the app could not be served"));
      webkit_uri_scheme_request_finish_error(request, error.get());
    }
  }
};

MainWindow::MainWindow(const BuildSettings& settings, const AppScheme& scheme, const CommandBridge& bridge,
                       TaskRunner& runner)
    : impl_(std::make_unique<Impl>(settings, scheme, bridge, runner)) {
  // Loading starts here, although the window stays hidden until show().
  impl_->build(settings);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
MainWindow::~MainWindow() = default;

void MainWindow::add_probe(const std::string& script, std::function<void(const std::string&)> message) {
  impl_->probe_message = std::move(message);
  WebKitUserScript* probe = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(impl_->content_manager.get(), probe);
  webkit_user_script_unref(probe);
  // The plus sign turns the captureless lambda into the plain function pointer that G_CALLBACK
  // casts. This signal carries no reply, so the page gets nothing back.
  g_signal_connect(impl_->content_manager.get(), "script-message-received::quillonStartupProbe",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                     guarded("the start-up probe", [result, data] {
                       auto* self = static_cast<Impl*>(data);
                       CharPtr text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
                       if (self->probe_message) self->probe_message(text ? text.get() : "");
                     });
                   }),
                   impl_.get());
  webkit_user_content_manager_register_script_message_handler(impl_->content_manager.get(), "quillonStartupProbe");
}

// Shows the web view along with the window that contains it.
void MainWindow::show() { gtk_widget_show_all(impl_->window); }

void MainWindow::present() { gtk_window_present(GTK_WINDOW(impl_->window)); }

void MainWindow::run_in_page(const std::string& script) {
  // The script is dropped silently when the main frame is elsewhere, so callers cannot assume it
  // ran.
  if (!impl_->main_frame_on_app_origin()) return;
  // Without a completion callback, neither the script's result nor its errors come back.
  webkit_web_view_evaluate_javascript(impl_->web_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quillon::gtk
