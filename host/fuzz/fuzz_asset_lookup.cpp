// Arbitrary request paths against a small archive: lookup must never fail to answer, and
// whatever it answers must decompress.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive_fixture.hpp"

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
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const auto entry = quillon::lookup_asset(archive().archive, path);
  if (!entry) std::abort();  // the start document always answers
  (void)quillon::decompress(*entry);
  return 0;
}
