// The UI archive linked into the executable by the build: with the GNU assembler's .incbin
// (platform/linux/embedded_archive.S.in) or, where that is missing, as a generated C++ array
// (tools/embed_archive_source.cpp). Both define the same two symbols.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" {
extern const std::uint8_t quillon_ui_archive[];
extern const std::size_t quillon_ui_archive_size;
}

namespace quillon {

inline std::span<const std::uint8_t> embedded_archive() { return {quillon_ui_archive, quillon_ui_archive_size}; }

}  // namespace quillon
