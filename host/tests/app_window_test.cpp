// The window and app-origin rules every platform shares, checked without any GUI toolkit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

#include "archive_fixture.hpp"
#include "core/app_request.hpp"
#include "core/app_window.hpp"

namespace quillon {
namespace {

// Nearly all refused cases set gesture to true, so the refusal must come from the address and not
// from a missing click. The https help page appears with both values: true opens the browser,
// false is refused. Near misses of the origin, such as "app.evil", "appx" and "app:80", guard
// against a mere prefix comparison.
TEST(AppWindow, NavigationStaysOnTheAppOriginAndOpensOutsidePagesOnlyOnRequest) {
  const struct {
    const char* uri;
    bool gesture;
    Navigation verdict;
  } cases[] = {
      {"quillon://app/index.html", false, Navigation::stay},
      {"quillon://app/", false, Navigation::stay},
      {"quillon://app", false, Navigation::stay},
      {"quillon://app/bots?x=1#top", false, Navigation::stay},
      {"blob:quillon://app/3f0e6c1a-8d2b-4c55-9a51-0c6f1f2b7d10", false, Navigation::stay},
      {"blob:https://evil.example/3f0e6c1a", true, Navigation::refuse},
      {"https://docs.example/help", true, Navigation::open_in_browser},
      {"http://127.0.0.1:18932/page", true, Navigation::open_in_browser},
      {"https://docs.example/help", false, Navigation::refuse},  // a script, not the user
      {"quillon://app.evil/index.html", true, Navigation::refuse},
      {"quillon://app:80/index.html", true, Navigation::refuse},
      {"quillon://appx/", true, Navigation::refuse},
      {"quillon-file://app/x", true, Navigation::refuse},
      {"file:///etc/passwd", true, Navigation::refuse},
      {"javascript:alert(1)", true, Navigation::refuse},
      {"data:text/html,<p>x</p>", true, Navigation::refuse},
      {"about:blank", true, Navigation::refuse},
      {"", true, Navigation::refuse},
  };
  // Printing the uri on failure tells which row of the table broke.
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.uri, c.gesture, "quillon"), c.verdict) << c.uri;
  EXPECT_EQ(start_uri("quillon"), "quillon://app/index.html");
}

// Ties the native window's colour to the page's: changing --bg in theme.css or kWindowBackground
// alone fails here. The pattern accepts only six hex digits, so a short form such as #abc counts
// as missing.
TEST(AppWindow, BackgroundIsTheThemesPageColour) {
  std::ifstream file(QUILLON_SOURCE_DIR "/assets/theme.css");
  const std::string css{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::smatch match;
  // Also catches a stylesheet that couldn't be opened, since css is then empty. It must be an
  // ASSERT, because match[1] is used below.
  ASSERT_TRUE(std::regex_search(css, match, std::regex(R"(--bg:\s*#([0-9a-fA-F]{6})\s*;)"))) << "no --bg in theme.css";
  // Six hex digits and the terminating null.
  char expected[7];
  std::snprintf(expected, sizeof expected, "%02x%02x%02x", kWindowBackground.red, kWindowBackground.green,
                kWindowBackground.blue);
  std::string theme = match[1].str();
  // %02x prints lower case, so "1A2B3C" from the stylesheet becomes "1a2b3c" before comparing. The
  // cast to unsigned char is needed because tolower is undefined for negative values.
  for (auto& c : theme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(theme, expected);
}

// Decoding only turns escapes into bytes: "%2e%2E" becomes ".." and stays in the path unresolved.
// A cut-off escape, one with non-hex digits and an encoded null each give nothing, while an empty
// path is valid and stays empty.
TEST(AppRequest, DecodesEscapesAndRefusesBrokenOnes) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"/index.html", "/index.html"},
      {"/ark/icons/Stone%20Hatchet.webp", "/ark/icons/Stone Hatchet.webp"},
      {"/%E2%9C%93", "/\xE2\x9C\x93"},
      {"/%2e%2E/x", "/../x"},
      {"/a%", std::nullopt},
      {"/a%4", std::nullopt},
      {"/a%zz", std::nullopt},
      {"/a%00b", std::nullopt},
      {"", ""},
  };
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(decode_request_path(raw), decoded) << raw;
  // The explicit length 4 carries the null byte into the call; built from the bare literal, the
  // view would end after "/a".
  EXPECT_EQ(decode_request_path(std::string_view("/a\0b", 4)), std::nullopt);
}

TEST(AppRequest, AnswersFromTheArchiveWithThePolicyOnTheStartDocument) {
  const auto built = testing::build({testing::input("/index.html", "START"), testing::input("/a b.js", "JS")});
  const auto start = answer_app_request(built.archive, "default-src 'self'", "/");
  ASSERT_TRUE(start.ok);
  EXPECT_EQ(std::string(start.body.begin(), start.body.end()), "START");
  EXPECT_EQ(start.served_key, "/index.html");
  // Compares the whole list, so the order of the headers is part of what is checked.
  EXPECT_EQ(start.headers, (std::vector<std::pair<std::string, std::string>>{
                               {"Content-Type", "text/html; charset=utf-8"},
                               {"X-Content-Type-Options", "nosniff"},
                               {"Content-Security-Policy", "default-src 'self'"},
                               {"Cache-Control", "no-store"}}));
  const auto script = answer_app_request(built.archive, "default-src 'self'", "/a%20b.js");
  ASSERT_TRUE(script.ok);
  EXPECT_EQ(std::string(script.body.begin(), script.body.end()), "JS");
  // Two headers against the start document's four: a script gets neither the policy nor the
  // no-store rule.
  EXPECT_EQ(script.headers.size(), 2U);
  // A broken escape is no key: the start document answers, as for any unknown path.
  EXPECT_EQ(answer_app_request(built.archive, "p", "/a%2").served_key, "/index.html");
}

}  // namespace
}  // namespace quillon
