/*
 * Finds the archive entry that answers a request path, and converts between file names, content
 * kinds and Content-Type values. A lookup tries the path as given, then as a page name, then as a
 * directory, building each key in one stack buffer. When all three miss, the start document is
 * looked up instead.
 */
#include "core/asset_lookup.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace quillon {

using archive_format::ContentKind;

namespace {

// Request paths longer than this cannot be archive keys; refusing them early keeps the
// candidate buffer on the stack.
constexpr std::size_t kMaxPath = 1024;

// Archive keys start with a slash, so one is added when the base lacks it: "docs/setup" with
// ".html" gives 1 + 10 + 5 = 16 bytes, "/docs/setup.html". The key is a view of the caller's
// buffer, which the next attempt overwrites.
std::optional<ArchiveEntry> find_with_suffix(const Archive& archive, std::string_view base, std::string_view suffix,
                                             std::array<char, kMaxPath + 16>& buffer) {
  const bool absolute = !base.empty() && base.front() == '/';
  const std::size_t length = (absolute ? 0 : 1) + base.size() + suffix.size();
  if (length > buffer.size()) return std::nullopt;
  char* out = buffer.data();
  if (!absolute) *out++ = '/';
  out = std::copy(base.begin(), base.end(), out);
  std::copy(suffix.begin(), suffix.end(), out);
  return archive.find(std::string_view(buffer.data(), length));
}

}  // namespace

std::optional<ArchiveEntry> lookup_asset(const Archive& archive, std::string_view path) {
  // One trailing slash is dropped, so "/docs/" and "/docs" find the same entry and "/" becomes
  // empty, which stands for the index page.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty()) path = "index.html";
  if (path.size() <= kMaxPath) {
    // The longest key is 1 + 1024 + 11 = 1036 bytes, within the 1040 reserved.
    std::array<char, kMaxPath + 16> buffer{};
    // Order matters: an exact match wins, then "/docs.html", then "/docs/index.html".
    for (std::string_view suffix : {std::string_view{}, std::string_view{".html"}, std::string_view{"/index.html"}}) {
      if (auto entry = find_with_suffix(archive, path, suffix, buffer)) return entry;
    }
  }
  return archive.find(kStartDocumentKey);
}

std::string_view content_type(ContentKind kind) {
  switch (kind) {
    case ContentKind::Html: return "text/html; charset=utf-8";
    case ContentKind::JavaScript: return "text/javascript; charset=utf-8";
    case ContentKind::Css: return "text/css; charset=utf-8";
    case ContentKind::Json: return "application/json";
    case ContentKind::Webp: return "image/webp";
    case ContentKind::Png: return "image/png";
    case ContentKind::Svg: return "image/svg+xml";
    case ContentKind::Icon: return "image/x-icon";
    case ContentKind::Woff2: return "font/woff2";
    case ContentKind::Text: return "text/plain; charset=utf-8";
    // Leaves the switch for the fallback below, which also serves values outside the enum.
    case ContentKind::Binary: break;
  }
  return "application/octet-stream";
}

// Only the text after the last dot counts: "app.min.JS" is JavaScript, while no dot, a trailing
// dot or an unlisted extension gives Binary.
ContentKind kind_for_file_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return ContentKind::Binary;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::pair<std::string_view, ContentKind> kTable[] = {
      {"html", ContentKind::Html}, {"htm", ContentKind::Html},   {"js", ContentKind::JavaScript},
      {"mjs", ContentKind::JavaScript}, {"css", ContentKind::Css}, {"json", ContentKind::Json},
      {"webp", ContentKind::Webp}, {"png", ContentKind::Png},    {"svg", ContentKind::Svg},
      {"ico", ContentKind::Icon},  {"woff2", ContentKind::Woff2}, {"txt", ContentKind::Text},
  };
  for (const auto& [candidate, kind] : kTable) {
    if (candidate == ext) return kind;
  }
  return ContentKind::Binary;
}

}  // namespace quillon
