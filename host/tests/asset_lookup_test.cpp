/*
 * Checks how a requested path is turned into one file of a packed archive. The fixture builds a
 * small archive in memory whose file bodies are short marker words, so the text that comes back
 * tells which entry was chosen. Path cases go through serve, while the content type cases call
 * lookup_asset directly and read the kind of the entry. Paths that match nothing are expected to
 * yield the start document.
 */
#include <gtest/gtest.h>

#include "archive_fixture.hpp"

namespace quillon {
namespace {

using archive_format::ContentKind;
using testing::build;
using testing::input;

class AssetLookup : public ::testing::Test {
 protected:
  testing::BuiltArchive built = build({
      input("/index.html", "START"),
      input("/assets/index-abc123.js", "JS"),
      input("/assets/index-abc123.css", "CSS"),
      input("/ark/items.json", "ITEMS"),
      input("/ark/icons/Cannon_Icon.webp", "WEBP"),
      input("/docs.html", "DOCS"),
      input("/guide/index.html", "GUIDE"),
  });

  // Turns a lookup without a result into a marker that no fixture file contains, so a missing
  // entry shows up as a plain string mismatch rather than a dereferenced empty optional.
  std::string serve(std::string_view path) {
    const auto entry = lookup_asset(built.archive, path);
    return entry ? testing::text_of(*entry) : "<none>";
  }
};

TEST_F(AssetLookup, ResolvesPathsAsTheUiExpects) {
  // The last path is built with an explicit length of 4, because a plain literal would end at the
  // embedded NUL and test "/a" instead.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/", "START"},
      {"", "START"},
      {"/index.html", "START"},
      {"index.html", "START"},
      {"/assets/index-abc123.js", "JS"},
      {"/ark/items.json", "ITEMS"},
      {"/ark/items.json/", "ITEMS"},    // one trailing slash is dropped
      {"/ark/items.json//", "START"},   // only one
      {"/ark/icons/Cannon_Icon.webp", "WEBP"},
      {"/ark/icons/Missing_Icon.webp", "START"},  // unknown icon: start document, not an error
      {"/docs", "DOCS"},                // ".html" appended
      {"/guide", "GUIDE"},              // "/index.html" appended
      {"/guide/", "GUIDE"},
      {"/bots", "START"},               // a screen path falls back to the UI
      {"ark/items.json", "ITEMS"},      // keys compare as absolute paths
      {std::string_view("/a\0b", 4), "START"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(serve(path), expected) << "path " << path;
}

TEST_F(AssetLookup, OverlongPathsFallBackToTheStartDocument) {
  EXPECT_EQ(serve(std::string(5000, 'a')), "START");
}

TEST_F(AssetLookup, ContentTypesFollowTheFileKind) {
  EXPECT_EQ(content_type(lookup_asset(built.archive, "/")->kind), "text/html; charset=utf-8");
  EXPECT_EQ(content_type(lookup_asset(built.archive, "/assets/index-abc123.js")->kind), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type(lookup_asset(built.archive, "/assets/index-abc123.css")->kind), "text/css; charset=utf-8");
  EXPECT_EQ(content_type(lookup_asset(built.archive, "/ark/items.json")->kind), "application/json");
  EXPECT_EQ(content_type(lookup_asset(built.archive, "/ark/icons/Cannon_Icon.webp")->kind), "image/webp");
  // These two need no archive, as the kind comes from the name alone: an upper-case extension
  // counts like a lower-case one, and a name without an extension is Binary.
  EXPECT_EQ(kind_for_file_name("/x/ICON.WEBP"), ContentKind::Webp);
  EXPECT_EQ(kind_for_file_name("/x/noextension"), ContentKind::Binary);
}

}  // namespace
}  // namespace quillon
