// Looks at the program's window from another Windows process under Wine, as a user's tools
// would: its title, whether it can be made smaller than the minimum, the text it shows; then
// closes it. Prints what it found and exits non-zero when something is wrong.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

BOOL CALLBACK find_text(HWND child, LPARAM found) {
  wchar_t text[2048] = {};
  GetWindowTextW(child, text, 2048);
  *reinterpret_cast<std::wstring*>(found) += text;
  return TRUE;
}

}  // namespace

int wmain() {
  HWND window = nullptr;
  for (int waited = 0; waited < 600 && window == nullptr; ++waited) {
    window = FindWindowW(L"com.fenwarden.desktop.main", nullptr);
    if (window == nullptr) Sleep(100);
  }
  check(window != nullptr, "the program's window appeared");
  if (window == nullptr) return 1;
  Sleep(500);

  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  check(std::wstring(title) == L"Quillon", "the window is titled \"Quillon\"");

  const UINT dpi = GetDpiForWindow(window);
  SetWindowPos(window, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(300);
  RECT client{};
  GetClientRect(window, &client);
  std::printf("content after asking for 600 x 400: %ld x %ld at %u dpi\n", client.right, client.bottom, dpi);
  check(client.right >= MulDiv(1024, static_cast<int>(dpi), 96) && client.bottom >= MulDiv(680, static_cast<int>(dpi), 96),
        "the window refuses to be smaller than 1024 x 680");

  std::wstring text;
  EnumChildWindows(window, &find_text, reinterpret_cast<LPARAM>(&text));
  check(text.find(L"needs the Microsoft Edge WebView2 Runtime") != std::wstring::npos &&
            text.find(L"https://developer.microsoft.com/microsoft-edge/webview2/") != std::wstring::npos,
        "without a WebView2 runtime the window says so, with the address to get it");

  PostMessageW(window, WM_CLOSE, 0, 0);
  return failures == 0 ? 0 : 1;
}
