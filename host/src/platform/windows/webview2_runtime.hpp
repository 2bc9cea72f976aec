// Finding the WebView2 runtime without Microsoft's loader library: the Evergreen runtime
// records its version under EdgeUpdate's client key for WebView2, per machine and per user
// (Microsoft's documented way to detect it); a WebView2Loader.dll placed beside the program is
// used when one is there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillon::win {

// True for a version the runtime records when it is installed: not empty, not "0.0.0.0".
bool is_installed_runtime_version(const std::optional<std::wstring>& version);

// The installed runtime's version: per machine first, then per user; nothing when none is installed.
std::optional<std::wstring> installed_webview2_version();

// WebView2Loader.dll beside the running program, when there is one.
std::optional<std::filesystem::path> loader_beside_program();

}  // namespace quillon::win
