// The UI archive linked into the executable by the build (an assembler .incbin).
#pragma once

#include <cstdint>
#include <span>

extern "C" {
extern const std::uint8_t quillon_ui_archive[];
extern const std::uint8_t quillon_ui_archive_end[];
}

namespace quillon::gtk {

inline std::span<const std::uint8_t> embedded_archive() {
  return {quillon_ui_archive, static_cast<std::size_t>(quillon_ui_archive_end - quillon_ui_archive)};
}

}  // namespace quillon::gtk
