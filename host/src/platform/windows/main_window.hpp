// The program's one window on Win32: the window rules of core/app_window.hpp in logical pixels
// on any monitor (per-monitor DPI aware), the theme's background from the first paint, and
// the web view's place. Without a WebView2 runtime the window says so in plain words instead.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "core/app_scheme.hpp"
#include "core/build_settings.hpp"
#include "core/command_bridge.hpp"
#include "core/task_runner.hpp"

namespace quillon::win {

// The text the window shows when no WebView2 runtime is installed.
std::wstring missing_runtime_text(const std::wstring& product);

class MainWindow {
 public:
  // `scheme`, `bridge` and `runner` must outlive the window.
  MainWindow(HINSTANCE instance, const BuildSettings& settings, const AppScheme& scheme, const CommandBridge& bridge,
             TaskRunner& runner);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  void show(int show_command);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace quillon::win
