// The one window of the program: a fixed title, a minimum size, and a web view showing the
// app origin, with the command bridge and the host-detection flag installed.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "core/build_settings.hpp"
#include "core/command_bridge.hpp"
#include "core/task_runner.hpp"
#include "platform/linux/app_scheme.hpp"

namespace quillon::gtk {

inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 820;
inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 680;

// Name of the script message handler and of the page flag the UI reads.
inline constexpr const char* kBridgeHandlerName = "quillon";
inline constexpr const char* kHostFlagScript =
    "Object.defineProperty(window, '__QUILLON_HOST__', {value: true, writable: false, configurable: false});";

class MainWindow {
 public:
  MainWindow(const BuildSettings& settings, AppScheme& scheme, const CommandBridge& bridge, TaskRunner& runner);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void show();

 private:
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);

  const CommandBridge& bridge_;
  TaskRunner& runner_;
  GtkWidget* window_ = nullptr;  // owned by GTK's toplevel list until destroyed
  WebKitWebView* web_view_ = nullptr;  // owned by window_
};

}  // namespace quillon::gtk
