// UTF-8 (the core's text) to UTF-16 (Windows' text) and back, and the system's error texts.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace quillon::win {

// Nothing for text that is not valid UTF-8 / UTF-16.
std::optional<std::wstring> widen(std::string_view text);
std::optional<std::string> narrow(std::wstring_view text);

// "{what}: {the system's message for code}" on one line.
std::string system_error_text(const std::string& what, DWORD code);

}  // namespace quillon::win
