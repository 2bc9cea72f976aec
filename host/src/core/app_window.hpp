// What the program's one window is on every platform: its size rules, the colour it shows
// before the page paints, the bridge's name, the page flag, and where it may navigate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 820;
inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 680;

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
// The theme's page background (--bg in assets/theme.css): window and web view show it before
// the first paint, so the start never flashes another colour. A unit test keeps the two equal.
inline constexpr Rgb kWindowBackground{0x0b, 0x0b, 0x0d};

// Name of the page's message handler and of the flag the UI reads for host detection.
inline constexpr const char* kBridgeName = "quillon";
inline constexpr const char* kHostFlagScript =
    "Object.defineProperty(window, '__QUILLON_HOST__', {value: true, writable: false, configurable: false});";

// "{scheme}://app", and the document the window opens.
std::string app_origin(std::string_view scheme);
std::string start_uri(std::string_view scheme);

// True for the app origin itself or any path on it (never a look-alike host or a port).
bool is_app_uri(std::string_view uri, std::string_view scheme);

enum class Navigation {
  stay,             // the app origin: load it in the window
  open_in_browser,  // an outside web page the user asked for: the system's browser shows it
  refuse,           // anything else: nothing loads, nothing opens
};
Navigation decide_navigation(std::string_view uri, bool user_gesture, std::string_view scheme);

}  // namespace quillon
