// Maps a request path of the app origin onto an archive entry. Never fails: anything
// unknown is answered with the start document, so deep links land in the UI.
#pragma once

#include <optional>
#include <string_view>

#include "core/archive.hpp"

namespace quillon {

inline constexpr std::string_view kStartDocumentKey = "/index.html";

// The entry to serve for a request path; nothing only when the archive lacks a start document.
std::optional<ArchiveEntry> lookup_asset(const Archive& archive, std::string_view path);

std::string_view content_type(archive_format::ContentKind kind);

// The kind a file name is packed as (by extension, case-insensitive).
archive_format::ContentKind kind_for_file_name(std::string_view name);

}  // namespace quillon
