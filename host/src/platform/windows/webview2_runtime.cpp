/*
 * Detects the runtime from registry values and the loader from the file system, without loading
 * either. A failed lookup gives an empty result, not an exception.
 */
#include "platform/windows/webview2_runtime.hpp"

#include <windows.h>

#include <array>
#include <string>

namespace quillon::win {

namespace {

constexpr wchar_t kRuntimeClient[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::optional<std::wstring> read_text(HKEY root, const std::wstring& key, const wchar_t* value) {
  DWORD bytes = 0;
  // Called without a buffer to learn the size; a missing value or one that is not a plain string
  // ends here.
  if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS || bytes == 0) {
    return std::nullopt;
  }
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The byte count includes the terminator: "1.2" comes back as 8 bytes, or four units, and the
  // loop below cuts it to three.
  text.resize(bytes / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

}  // namespace

bool is_installed_runtime_version(const std::optional<std::wstring>& version) {
  return version && !version->empty() && *version != L"0.0.0.0";
}

std::optional<std::wstring> installed_webview2_version() {
  const std::wstring machine_key = std::wstring(L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\") + kRuntimeClient;
  const std::wstring user_key = std::wstring(L"Software\\Microsoft\\EdgeUpdate\\Clients\\") + kRuntimeClient;
  for (const auto& [root, key] : {std::pair{HKEY_LOCAL_MACHINE, machine_key}, std::pair{HKEY_CURRENT_USER, user_key}}) {
    auto version = read_text(root, key, L"pv");
    if (is_installed_runtime_version(version)) return version;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> loader_beside_program() {
  std::array<wchar_t, 32768> buffer{};
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A path that does not fit is cut off and the returned length equals the buffer size, so that
  // case is rejected.
  if (length == 0 || length >= buffer.size()) return std::nullopt;
  const auto loader = std::filesystem::path(std::wstring(buffer.data(), length)).parent_path() / L"WebView2Loader.dll";
  std::error_code error;
  // The error_code overload makes an unreadable path count as absent instead of throwing.
  if (!std::filesystem::is_regular_file(loader, error)) return std::nullopt;
  return loader;
}

}  // namespace quillon::win
