// Arbitrary raw (still escaped) request paths of the app scheme against a small archive: the
// escapes decode or are refused, and every request is answered from the archive.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive_fixture.hpp"
#include "core/app_request.hpp"
#include "core/asset_lookup.hpp"

namespace {
const quillon::testing::BuiltArchive& archive() {
  using quillon::testing::input;
  static const auto built = quillon::testing::build({
      input("/index.html", "<!doctype html><div id=root></div>"),
      input("/assets/index-abc.js", "console.log(1)"),
      input("/ark/items.json", "[]"),
      input("/ark/icons/Cannon_Icon.webp", "RIFF"),
      input("/guide/index.html", "guide"),
      input("/docs.html", "docs"),
  });
  return built;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  if (const auto path = quillon::decode_request_path(raw)) {
    // Decoding only shrinks, and never yields a NUL.
    if (path->size() > raw.size() || path->find('\0') != std::string::npos) std::abort();
  }
  const auto answer = quillon::answer_app_request(archive().archive, "default-src 'self'", raw);
  if (!answer.ok || answer.served_key.empty()) std::abort();  // the start document always answers
  const bool start = answer.served_key == quillon::kStartDocumentKey;
  const bool has_policy = std::any_of(answer.headers.begin(), answer.headers.end(),
                                      [](const auto& header) { return header.first == "Content-Security-Policy"; });
  if (start != has_policy) std::abort();  // the policy goes with the start document only
  return 0;
}
