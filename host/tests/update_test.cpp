/*
 * Exercises the update path without a network or a real installation: version ordering, manifest
 * parsing, the URL rules and then the updater itself. The updater tests share a fixture that signs
 * a small build with throwaway keys and gives the updater a scripted HTTP client and an installer
 * that records what it receives. A test puts a manifest, and for installs a build, into the
 * response map, calls the updater, and then checks the result, the recorded requests and the
 * recorded installs. The updater keeps using the same client object, so responses may be changed
 * between calls.
 */
#include <gtest/gtest.h>

#include "test_text.hpp"

#include <map>

#include "core/update/update_commands.hpp"
#include "core/update/updater.hpp"
#include "minisign_fixture.hpp"

namespace quillon {
namespace {

TEST(SemanticVersion, OrdersBySemverPrecedence) {
  // Each version is lower than the next.
  const char* ascending[] = {"0.2.2",         "0.2.3-alpha",   "0.2.3-alpha.1", "0.2.3-alpha.beta", "0.2.3-beta",
                             "0.2.3-beta.2",  "0.2.3-beta.11", "0.2.3-rc.1",    "0.2.3",            "0.2.4",
                             "0.10.0",        "1.0.0",         "10.0.0"};
  // Only neighbours are compared, so a failure names the exact pair. The list includes places
  // where text order would go wrong: beta.2 comes before beta.11, and 0.2.4 before 0.10.0.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    const auto lower = SemanticVersion::parse(ascending[i]);
    const auto higher = SemanticVersion::parse(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_LT(*lower, *higher) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(*higher, *lower);
  }
  // Build metadata doesn't count in comparisons, and a leading v is accepted and dropped.
  EXPECT_EQ(*SemanticVersion::parse("0.2.3+build.7"), *SemanticVersion::parse("0.2.3"));
  EXPECT_EQ(*SemanticVersion::parse("v0.2.3"), *SemanticVersion::parse("0.2.3"));
  // Among the refused are leading zeros, even in a numeric pre-release part (0.2.3-01), empty
  // parts (0.2.3-a..b) and a dangling - or +.
  for (const char* bad : {"", "0.2", "0.2.3.4", "01.2.3", "0.2.x", "0.2.3-", "0.2.3-01", "0.2.3-a..b", "-1.0.0", "0.2.3+"}) {
    EXPECT_FALSE(SemanticVersion::parse(bad)) << bad;
  }
}

TEST(UpdateManifest, ChoosesThePlatformEntryByKeyOrder) {
  const std::vector<std::string> keys = update_platform_keys("linux-x86_64", "executable");
  ASSERT_EQ(keys, (std::vector<std::string>{"linux-x86_64-executable", "linux-x86_64"}));
  // The more specific key wins when both are present, and the top-level entry serves a manifest
  // without platforms. In the last case the specific entry has a number as its url, so it is
  // passed over and the plain key is used instead of failing.
  const struct {
    const char* manifest;
    const char* url;
  } cases[] = {
      {R"({"version":"0.2.4","platforms":{"linux-x86_64":{"url":"https://a/plain","signature":"s"},
          "linux-x86_64-executable":{"url":"https://a/kind","signature":"s"}}})", "https://a/kind"},
      {R"({"version":"0.2.4","platforms":{"linux-x86_64":{"url":"https://a/plain","signature":"s"}}})", "https://a/plain"},
      {R"({"version":"0.2.4","url":"https://a/top","signature":"s"})", "https://a/top"},
      {R"({"version":"0.2.4","platforms":{"linux-x86_64-executable":{"url":5},"linux-x86_64":{"url":"https://a/ok","signature":"s"}}})",
       "https://a/ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_update_manifest(c.manifest, keys).entry.url, c.url) << c.manifest;

  const std::pair<const char*, const char*> failures[] = {
      {"{", "the update manifest is not valid JSON"},
      {R"({"platforms":{}})", "the update manifest has no version"},
      {R"({"version":"latest","url":"u","signature":"s"})", "the update manifest's version latest is not a version number"},
      {R"({"version":"0.2.4","platforms":{"windows-x86_64-nsis":{"url":"u","signature":"s"}}})",
       "the update manifest has no entry for this platform"},
      {R"({"version":"0.2.4"})", "the update manifest has no entry for this platform"},
  };
  for (const auto& [manifest, error] : failures) {
    try {
      parse_update_manifest(manifest, keys);
      // Reached only if the parse didn't throw. ADD_FAILURE lets the remaining rows run, where
      // FAIL would leave the test.
      ADD_FAILURE() << manifest;
    } catch (const UpdateError& e) {
      EXPECT_STREQ(e.what(), error);
    }
  }
}

TEST(UpdateManifest, AddressAndAllowedUrls) {
  // A trailing slash on the service address must not produce a double slash in the path.
  EXPECT_EQ(manifest_url("https://svc.example/"), "https://svc.example/download/app/latest.json");
  EXPECT_EQ(manifest_url("http://127.0.0.1:8080"), "http://127.0.0.1:8080/download/app/latest.json");
  const std::pair<const char*, bool> urls[] = {
      {"https://downloads.example/quillon", true}, {"http://127.0.0.1:8080/x", true}, {"http://127.8.9.10/x", true},
      {"http://localhost:9/x", true},              {"http://[::1]:9/x", true},         {"http://example.com/x", false},
      {"http://127.evil.example/x", false},        {"http://127.0.0.1.evil/x", false}, {"ftp://127.0.0.1/x", false},
      {"file:///etc/passwd", false},               {"http://10.0.0.1/x", false},       {"https://user@host/x", false},
  };
  for (const auto& [url, allowed] : urls) EXPECT_EQ(is_allowed_update_url(url), allowed) << url;
}

// Answers from the response map and records each request before it can fail, so a test can also
// prove that nothing was requested. A URL without a response acts as an unreachable server.
class FakeHttp final : public HttpClient {
 public:
  void fetch(const HttpRequest& request, const ByteSink& sink, const DownloadProgress&) override {
    requests.push_back(request);
    const auto it = responses.find(request.url);
    if (it == responses.end()) throw UpdateError("couldn't reach the update server");
    // A body of exactly max_bytes passes; one byte more throws before the sink has received
    // anything.
    if (it->second.size() > request.max_bytes) throw UpdateError("the update download is too large");
    // In two pieces, as a network would deliver it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(it->second.data());
    // With an odd size the second piece gets the extra byte: 5 bytes arrive as 2 and then 3.
    const std::size_t half = it->second.size() / 2;
    sink(std::span(bytes, half));
    sink(std::span(bytes + half, it->second.size() - half));
  }
  void cancel_all() override {}
  std::map<std::string, std::string> responses;
  std::vector<HttpRequest> requests;
};

// Keeps staged bytes in memory. Installing copies them into a list, so a test can read them after
// the staged build is gone.
class FakeInstaller final : public UpdateInstaller {
 public:
  struct Staged final : StagedBuild {
    void write(std::span<const std::uint8_t> bytes) override { content.append(bytes.begin(), bytes.end()); }
    std::string content;
  };
  std::unique_ptr<StagedBuild> stage() override { return std::make_unique<Staged>(); }
  // The cast to a reference throws std::bad_cast if the build didn't come from this class's
  // stage().
  void install(StagedBuild& build) override { installed.push_back(dynamic_cast<Staged&>(build).content); }
  std::vector<std::string> installed;
};

using testing::base64;

class UpdaterTest : public ::testing::Test {
 protected:
  static constexpr const char* kManifest = "https://svc.example/download/app/latest.json";

  void SetUp() override {
    // The updater is given the public half of "release"; "other" exists to make signatures it must
    // refuse. The build has to be written here because manifest() signs that file.
    folder.make_key("release");
    folder.make_key("other");
    folder.write("new-build", "#!/bin/sh\necho new version\n");
  }

  // The release signs its version into the trusted comment, as scripts/release.sh does.
  std::string manifest(const std::string& version, const std::string& signer, const char* notes = nullptr,
                       const std::string& signed_version = "") {
    // An empty signed_version means the signature names the same version as the manifest. Passing
    // "9.9.9" with a signed version of "0.1.0" offers 9.9.9 under the comment "quillon 0.1.0
    // linux-x86_64".
    const std::string comment = "quillon " + (signed_version.empty() ? version : signed_version) + " linux-x86_64";
    const std::string signature = base64(folder.sign(signer, "new-build", false, comment));
    std::string json = R"({"version":")" + version + R"(","platforms":{"linux-x86_64":{"url":"https://dl.example/b",)" +
                       R"("signature":")" + signature + R"("}})";
    // The notes are pasted in without escaping, so they must not contain quotes or backslashes. A
    // null pointer leaves the field out altogether.
    if (notes != nullptr) json += R"(,"notes":")" + std::string(notes) + "\"";
    return json + "}";
  }

  Updater make(bool with_key = true) {
    // The running version is fixed at 0.2.3, which decides what counts as newer in the tests
    // below.
    return Updater({kManifest, "0.2.3", update_platform_keys("linux-x86_64", "executable"),
                    with_key ? base64(testing::MinisignFolder::read(folder.path("release.pub"))) : ""},
                   http, installer);
  }

  testing::MinisignFolder folder;
  FakeHttp http;
  FakeInstaller installer;
};

TEST_F(UpdaterTest, OffersOnlyANewerVersion) {
  auto updater = make();
  http.responses[kManifest] = manifest("0.2.3", "release");
  EXPECT_FALSE(updater.check());
  // A pre-release ranks below its release, so 0.2.3-rc.9 is older than the running 0.2.3.
  http.responses[kManifest] = manifest("0.2.3-rc.9", "release");
  EXPECT_FALSE(updater.check());
  http.responses[kManifest] = manifest("0.2.4", "release", "Faster bots page");
  const auto offer = updater.check();
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, "0.2.4");
  EXPECT_EQ(offer->notes, "Faster bots page");
  EXPECT_EQ(http.requests.back().url, kManifest);
  EXPECT_EQ(http.requests.back().accept, "application/json");
  EXPECT_EQ(http.requests.back().max_bytes, 64U * 1024U);
  EXPECT_GT(http.requests.back().total_timeout.count(), 0);
}

TEST_F(UpdaterTest, InstallsAVerifiedDownload) {
  auto updater = make();
  http.responses[kManifest] = manifest("0.2.4", "release");
  // These are the same bytes that manifest() signed, so the signature matches the download.
  http.responses["https://dl.example/b"] = testing::MinisignFolder::read(folder.path("new-build"));
  updater.install();
  ASSERT_EQ(installer.installed.size(), 1U);
  // The client delivered two pieces, so this also shows that both reached the staged build in
  // order.
  EXPECT_EQ(installer.installed[0], "#!/bin/sh\necho new version\n");
  EXPECT_EQ(http.requests.back().accept, "application/octet-stream");
  EXPECT_GT(http.requests.back().total_timeout.count(), 0);
}

TEST_F(UpdaterTest, RefusesForeignSignaturesAndVanishedOffers) {
  auto updater = make();
  http.responses["https://dl.example/b"] = testing::MinisignFolder::read(folder.path("new-build"));
  http.responses[kManifest] = manifest("0.2.4", "other");
  EXPECT_THROW(updater.install(), minisign::Error);
  // install() fetches the manifest again and compares versions itself; it doesn't rely on an
  // earlier check().
  http.responses[kManifest] = manifest("0.2.3", "release");  // fell back between check and install
  try {
    updater.install();
    FAIL();
  } catch (const UpdateError& error) {
    EXPECT_STREQ(error.what(), "there's no newer version");
  }
  EXPECT_TRUE(installer.installed.empty());
}

TEST_F(UpdaterTest, InstallsOnlyTheVersionItsSignatureNames) {
  auto updater = make();
  http.responses["https://dl.example/b"] = testing::MinisignFolder::read(folder.path("new-build"));
  // An old build, correctly signed as 0.1.0, offered as 9.9.9: a rollback.
  http.responses[kManifest] = manifest("9.9.9", "release", nullptr, "0.1.0");
  try {
    updater.install();
    FAIL();
  } catch (const UpdateError& error) {
    EXPECT_STREQ(error.what(), "the update's signature is for another version than 9.9.9");
  }
  EXPECT_TRUE(installer.installed.empty());

  // The version must stand exactly once as a whole word, with spaces or tabs around it. 0.2.40 and
  // 0.2.4-rc.1 don't match 0.2.4, and a comment that names a second version, or the same one
  // twice, is refused.
  const std::pair<const char*, bool> comments[] = {
      {"quillon 0.2.4 linux-x86_64", true}, {"0.2.4", true},          {"  quillon\t0.2.4 ", true},
      {"quillon 0.2.40 linux-x86_64", false}, {"quillon 0.2.4-rc.1", false}, {"timestamp:1700000000 file:q hashed", false},
      {"quillon 0.2.4 replaces 0.2.3", false}, {"quillon 0.2.4 0.2.4", false}, {"", false},
  };
  for (const auto& [comment, names] : comments) EXPECT_EQ(trusted_comment_names_version(comment, "0.2.4"), names) << comment;
}

TEST_F(UpdaterTest, ABuildWithoutAKeyNeverChecksOrInstalls) {
  auto updater = make(false);
  http.responses[kManifest] = manifest("0.2.4", "release");
  EXPECT_FALSE(updater.check());
  EXPECT_THROW(updater.install(), UpdateError);
  // A newer manifest was ready, yet nothing was requested: the missing key is noticed before any
  // fetch.
  EXPECT_TRUE(http.requests.empty());
}

TEST_F(UpdaterTest, CommandsAnswerOffersAndErrors) {
  auto updater = make();
  CommandBridge bridge;
  int ended = 0;
  // The callback must run only after a successful install, so the count stays 0 through the
  // refused one and becomes 1 at the end.
  add_update_commands(bridge, updater, [&] { ++ended; });
  http.responses[kManifest] = manifest("0.2.4", "release", "notes");
  EXPECT_EQ(bridge.handle(R"({"command":"update_check"})").payload, R"({"notes":"notes","version":"0.2.4"})");
  http.responses[kManifest] = manifest("0.2.4", "release");
  // Without notes in the manifest the page gets an explicit null, not a missing field.
  EXPECT_EQ(bridge.handle(R"({"command":"update_check"})").payload, R"({"notes":null,"version":"0.2.4"})");
  http.responses.erase(kManifest);
  EXPECT_EQ(bridge.handle(R"({"command":"update_check"})").payload, "couldn't reach the update server");
  // One byte over the 64 KiB cap. The client refuses it before any parsing, so the error speaks of
  // size and not of invalid JSON.
  http.responses[kManifest] = std::string(64 * 1024 + 1, ' ');  // an oversized manifest is refused
  EXPECT_EQ(bridge.handle(R"({"command":"update_check"})").payload, "the update download is too large");
  http.responses[kManifest] = manifest("0.2.3", "release");
  EXPECT_EQ(bridge.handle(R"({"command":"update_install"})").payload, "there's no newer version");
  EXPECT_EQ(ended, 0);
  http.responses[kManifest] = manifest("0.2.4", "release");
  http.responses["https://dl.example/b"] = testing::MinisignFolder::read(folder.path("new-build"));
  EXPECT_TRUE(bridge.handle(R"({"command":"update_install"})").ok);
  EXPECT_EQ(ended, 1);
}

}  // namespace
}  // namespace quillon
