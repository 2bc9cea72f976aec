// The one window of the program on GTK and WebKitGTK: the window rules of core/app_window.hpp,
// the app scheme served from the archive, and the command bridge for the app origin's main
// frame only. GTK stays behind the pointer to the implementation.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/app_scheme.hpp"
#include "core/build_settings.hpp"
#include "core/command_bridge.hpp"
#include "core/task_runner.hpp"

namespace quillon::gtk {

class MainWindow {
 public:
  // `scheme`, `bridge` and `runner` must outlive the window's web context (the process).
  MainWindow(const BuildSettings& settings, const AppScheme& scheme, const CommandBridge& bridge, TaskRunner& runner);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  void show();

  // Brings the window to the front (a clicked notification).
  void present();
  // Runs `script` in the page, when the page is the app's own.
  void run_in_page(const std::string& script);

  // Start-up benchmark builds only: runs `script` in the start document from its start; each text it
  // posts to window.webkit.messageHandlers.quillonStartupProbe reaches `message` on the main thread.
  void add_probe(const std::string& script, std::function<void(const std::string&)> message);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillon::gtk
