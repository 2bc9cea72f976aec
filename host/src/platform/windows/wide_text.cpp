/*
 * Converts strictly between UTF-8 and UTF-16 and builds readable text from system error codes.
 * Both conversions measure first, then fill a string of exactly that size, and return nullopt for
 * invalid input.
 */
#include "platform/windows/wide_text.hpp"

#include <memory>

namespace quillon::win {

std::optional<std::wstring> widen(std::string_view text) {
  // The system call treats a length of zero as an error, so empty text is answered here and stays
  // distinct from invalid text.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), units);
  return wide;
}

std::optional<std::string> narrow(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  // The flag makes an unpaired surrogate fail instead of becoming a replacement character.
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string narrow_text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, narrow_text.data(), bytes, nullptr, nullptr);
  return narrow_text;
}

std::string system_error_text(const std::string& what, DWORD code) {
  struct LocalFreeDeleter {
    void operator()(wchar_t* text) const noexcept { LocalFree(text); }
  };
  wchar_t* raw = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in raw, hence the
  // cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 as they are, as
  // no arguments are given.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(raw);
  std::wstring message = length > 0 ? std::wstring(raw, length) : std::wstring();
  // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
  // is denied".
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ' ||
                              message.back() == L'.')) {
    message.pop_back();
  }
  const auto text = narrow(message);
  // Codes without a system text still show their number, as in "cannot write the update (error
  // 1234)".
  if (!text || text->empty()) return what + " (error " + std::to_string(code) + ")";
  return what + ": " + *text;
}

}  // namespace quillon::win
