// The Windows platform layer against the real thing under Wine: its Credential Manager, its
// registry, its environment, its WinHTTP over loopback and its file system.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "core/computer_name.hpp"
#include "core/secret_store.hpp"
#include "loopback_server.hpp"
#include "platform/windows/credential_manager_backend.hpp"
#include "platform/windows/nsis_installer.hpp"
#include "platform/windows/system_host_name.hpp"
#include "platform/windows/web_message.hpp"
#include "platform/windows/webview2_runtime.hpp"
#include "platform/windows/winhttp_http_client.hpp"

namespace quillon {
namespace {

using test::LoopbackServer;

// --- Credential Manager ----------------------------------------------------------------

class CredentialManagerTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ends a test early, so no entry stays in the credential store to
  // disturb the next test.
  void TearDown() override {
    store.remove("session");
    store.remove("saved-sign-in");
  }
  // Declared before the store, which is built on it. The service name keeps test entries apart, as
  // in "session.QuillonTest".
  win::CredentialManagerBackend backend;
  SecretStore store{backend, "QuillonTest"};
};

TEST_F(CredentialManagerTest, WritesReadsBackOverwritesAndDeletes) {
  EXPECT_FALSE(store.get("session").has_value());  // missing: nothing, not an error
  store.set("session", R"({"token":"abc"})");
  EXPECT_EQ(store.get("session")->view(), R"({"token":"abc"})");
  store.set("session", "second");
  EXPECT_EQ(store.get("session")->view(), "second");
  store.remove("session");
  EXPECT_FALSE(store.get("session").has_value());
  store.remove("session");  // twice in a row: still done
}

TEST_F(CredentialManagerTest, StoresUnderTheTargetNameAsUtf16WithTheNameAsUser) {
  store.set("saved-sign-in", "\xF0\x9F\x90\x89 dragon");  // outside the Basic Multilingual Plane
  CREDENTIALW* raw = nullptr;
  // Reads through the system API and not through the store, so the stored form itself is checked;
  // a round trip would hide a wrong encoding that both directions share.
  ASSERT_TRUE(CredReadW(L"saved-sign-in.QuillonTest", CRED_TYPE_GENERIC, 0, &raw));
  EXPECT_STREQ(raw->UserName, L"saved-sign-in");
  EXPECT_EQ(raw->CredentialBlobSize, 9U * 2U);  // a surrogate pair and 7 units, no terminator
  // The blob has no terminator, so the length must be given. The literal has the same 9 units
  // because wchar_t is 16 bits wide on Windows.
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(raw->CredentialBlob), 9), L"\U0001F409 dragon");
  CredFree(raw);
  EXPECT_EQ(store.get("saved-sign-in")->view(), "\xF0\x9F\x90\x89 dragon");
}

TEST_F(CredentialManagerTest, KeepsTheSizeCap) {
  // The cap counts UTF-16 units and each 'x' is one unit, so this secret is exactly at the limit
  // and one more letter exceeds it.
  const std::string largest(kMaxSecretUtf16Units, 'x');
  store.set("session", largest);
  EXPECT_EQ(store.get("session")->view(), largest);
  EXPECT_THROW(store.set("session", largest + "x"), SecretError);
  EXPECT_EQ(store.get("session")->view(), largest);  // the refused write changed nothing
  // The backend itself refuses too, whoever calls it.
  EXPECT_THROW(backend.write({"session.QuillonTest", "session"}, largest + "x"), SecretError);
}

TEST_F(CredentialManagerTest, AnOddLengthSecretIsABadEncoding) {
  CREDENTIALW credential{};
  wchar_t target[] = L"session.QuillonTest";
  wchar_t user[] = L"session";
  // Three bytes are one whole UTF-16 unit and half of another. They are written with the system
  // API because text passed through the store is encoded in whole units.
  BYTE blob[] = {'a', 0, 'b'};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target;
  credential.UserName = user;
  credential.CredentialBlobSize = sizeof blob;
  credential.CredentialBlob = blob;
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  ASSERT_TRUE(CredWriteW(&credential, 0));
  try {
    store.get("session");
    FAIL() << "an odd-length secret was read";
  } catch (const SecretError& error) {
    EXPECT_STREQ(error.what(), "the stored secret session has a bad encoding");
  }
}

// --- Computer name ---------------------------------------------------------------------

void set_variable(const char* name, const char* value) {
  _putenv_s(name, value == nullptr ? "" : value);  // an empty value removes the variable
}

TEST(ComputerNameTest, TakesComputerNameThenHostNameThenTheSystemsName) {
  // Read up front because the last row, with both variables removed, expects exactly this name.
  const auto system_name = win::system_host_name();
  ASSERT_TRUE(system_name.has_value());
  EXPECT_FALSE(system_name->empty());
  struct Case {
    const char* computer_name;
    const char* host_name;
    std::string expected;
  };
  const Case cases[] = {
      {"DESK-1", "desk.local", "DESK-1"},
      {nullptr, "desk.local", "desk.local"},
      {nullptr, nullptr, *system_name},
  };
  // The sources are built once, before the variables change, so the rows pass only if the
  // environment is read on each computer_name() call.
  const auto sources = system_computer_name_sources(&win::system_host_name);
  for (const auto& row : cases) {
    set_variable("COMPUTERNAME", row.computer_name);
    set_variable("HOSTNAME", row.host_name);
    EXPECT_EQ(computer_name(sources), row.expected);
  }
}

// --- WebView2 runtime ------------------------------------------------------------------

TEST(WebView2RuntimeTest, ReadsTheVersionTheRuntimeRecordsPerUser) {
  EXPECT_FALSE(win::is_installed_runtime_version(std::nullopt));
  EXPECT_FALSE(win::is_installed_runtime_version(L""));
  EXPECT_FALSE(win::is_installed_runtime_version(L"0.0.0.0"));
  EXPECT_TRUE(win::is_installed_runtime_version(L"120.0.2210.91"));

  EXPECT_FALSE(win::installed_webview2_version().has_value());  // Wine has none
  const wchar_t* key = L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  const std::wstring version = L"120.0.2210.91";
  // The registry wants the size in bytes with the terminator included: 13 characters and the
  // terminator, at 2 bytes each, make 28.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"pv", REG_SZ, version.c_str(),
                            static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  EXPECT_EQ(win::installed_webview2_version(), version);
  // Deletes the whole branch, so that the next run again starts without a recorded version, as the
  // first check above requires.
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\EdgeUpdate");
  EXPECT_FALSE(win::installed_webview2_version().has_value());
}

// --- WinHTTP ---------------------------------------------------------------------------

struct Fetched {
  std::string body;
  std::string error;
};

// Turns an UpdateError into text, so a test can compare outcomes in one line. The error stays
// empty on success, and after a failure the body keeps whatever arrived before it. Other
// exceptions pass through and fail the test.
Fetched fetch(HttpClient& http, const std::string& url, std::uint64_t max_bytes = 1024 * 1024,
              std::chrono::seconds timeout = std::chrono::seconds(10)) {
  Fetched result;
  try {
    http.fetch({url, "application/json", max_bytes, timeout},
               [&](std::span<const std::uint8_t> bytes) { result.body.append(bytes.begin(), bytes.end()); }, {});
  } catch (const UpdateError& error) {
    result.error = error.what();
  }
  return result;
}

LoopbackServer::Answer hang_after_headers() {
  return [](SOCKET client, const std::atomic<bool>& stopping) {
    // Promises 100 bytes but sends 2, then holds the connection open, so the client sees neither a
    // complete body nor a close. Polling the flag lets the server's destructor join this worker
    // soon after it stops.
    LoopbackServer::send_text(client, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{ ");
    while (!stopping.load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
}

TEST(WinHttpClientTest, FetchesAManifestAndADownloadAndFollowsARedirect) {
  const std::string download(300 * 1024, 'b');
  LoopbackServer server({
      {"/latest.json", LoopbackServer::body(R"({"version":"0.2.4"})")},
      {"/build", LoopbackServer::body(download)},
      {"/moved", [](SOCKET client, const std::atomic<bool>&) {
         // The location is relative, so the client must resolve it against the address it asked
         // for.
         LoopbackServer::send_text(client, "HTTP/1.1 302 Found\r\nLocation: /latest.json\r\nContent-Length: 0\r\n\r\n");
       }},
  });
  // Declared after the server, so the client is destroyed first, while the server is still
  // running.
  win::WinHttpClient http;
  EXPECT_EQ(fetch(http, server.url("/latest.json")).body, R"({"version":"0.2.4"})");
  std::uint64_t last_progress = 0;
  std::string received;
  // Calls the client directly because the helper passes no progress callback. The total is
  // expected to be the announced Content-Length on each report, and the last report must equal the
  // full size.
  http.fetch({server.url("/build"), "application/octet-stream", kMaxBuildBytes, std::chrono::seconds(10)},
             [&](std::span<const std::uint8_t> bytes) { received.append(bytes.begin(), bytes.end()); },
             [&](std::uint64_t done, std::optional<std::uint64_t> total) {
               last_progress = done;
               EXPECT_EQ(total, download.size());
             });
  EXPECT_EQ(received, download);
  EXPECT_EQ(last_progress, download.size());
  EXPECT_EQ(fetch(http, server.url("/moved")).body, R"({"version":"0.2.4"})");
}

TEST(WinHttpClientTest, RefusesWhatTheRulesForbid) {
  LoopbackServer server({
      {"/announced", [](SOCKET client, const std::atomic<bool>&) {
         // Announces 600,000,000 bytes but sends 2, so the size error can only come from the
         // header, not from counting.
         LoopbackServer::send_text(client, "HTTP/1.1 200 OK\r\nContent-Length: 600000000\r\n\r\n{}");
       }},
      {"/grows", [](SOCKET client, const std::atomic<bool>&) {
         // There is no Content-Length, so the body ends when the connection closes and the client
         // has to count. The 200 KiB sent exceed the 64 KiB cap used below.
         LoopbackServer::send_text(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
         LoopbackServer::send_text(client, std::string(200 * 1024, 'g'));
       }},
      {"/to-plain-http", [](SOCKET client, const std::atomic<bool>&) {
         // The first request goes to loopback and is allowed; the target isn't. The expected error
         // names the target, which shows that the rule is applied to redirects too.
         LoopbackServer::send_text(client, "HTTP/1.1 302 Found\r\nLocation: http://updates.example/x\r\nContent-Length: 0\r\n\r\n");
       }},
      {"/missing-answer", LoopbackServer::body("nope")},
  });
  win::WinHttpClient http;
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {server.url("/announced"), "the update download is too large"},
      {server.url("/grows"), "the update download is too large"},
      {server.url("/to-plain-http"), "refused to fetch an update from http://updates.example/x (https only)"},
      {server.url("/nothing-here"), "the update server answered 404 for " + server.url("/nothing-here")},
      {"http://updates.example/latest.json", "refused to fetch an update from http://updates.example/latest.json (https only)"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(fetch(http, row.url, 64 * 1024).error, row.error) << row.url;
  }
}

TEST(WinHttpClientTest, AHangingAnswerEndsAtTheTotalTimeout) {
  LoopbackServer server({{"/hangs", hang_after_headers()}});
  win::WinHttpClient http;
  const auto started = std::chrono::steady_clock::now();
  const auto result = fetch(http, server.url("/hangs"), 1024, std::chrono::seconds(2));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(result.error, "the update server took too long to answer");
  // The timeout is 2 seconds. The lower bound shows that the client really waited and didn't fail
  // at once; the upper bound leaves room for a slow machine.
  EXPECT_GE(waited, std::chrono::milliseconds(1500));
  EXPECT_LT(waited, std::chrono::seconds(8));
}

TEST(WinHttpClientTest, CancelAllEndsADownloadInProgressAndRefusesNewOnes) {
  // A download that never ends: a little more every 100 ms.
  LoopbackServer server({{"/trickles", [](SOCKET client, const std::atomic<bool>& stopping) {
                            LoopbackServer::send_text(client, "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
                            // Ends when the server stops. Once the client has hung up, send_text
                            // returns at its first failed send, so the loop only idles until then.
                            while (!stopping.load()) {
                              LoopbackServer::send_text(client, std::string(8 * 1024, 't'));
                              std::this_thread::sleep_for(std::chrono::milliseconds(100));
                            }
                          }}});
  win::WinHttpClient http;
  // Atomic because the download's thread sets it while the test's thread polls it.
  std::atomic<bool> receiving{false};
  auto pending = std::async(std::launch::async, [&] {
    std::string error;
    try {
      http.fetch({server.url("/trickles"), "application/octet-stream", kMaxBuildBytes, std::chrono::seconds(30)},
                 [&](std::span<const std::uint8_t>) { receiving.store(true); }, {});
    } catch (const UpdateError& failure) {
      error = failure.what();
    }
    return error;
  });
  // Waits up to 10 seconds for the first bytes, so that the cancel meets a download in progress
  // and not one that has yet to start.
  for (int waited = 0; waited < 100 && !receiving.load(); ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(receiving.load());
  http.cancel_all();
  // Five seconds is far below the request's own 30, so a result by now comes from the cancel and
  // not from the timeout.
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(pending.get(), "the program is closing");
  // Cancelling is lasting: a later request on the same client is refused with the same text.
  EXPECT_EQ(fetch(http, server.url("/trickles")).error, "the program is closing");
}

// --- Bridge messages -------------------------------------------------------------------

TEST(WebMessageTest, ReadsTheEnvelopeThePagePostsAndNothingElse) {
  const auto call = win::parse_web_message(R"({"id":"7","command":"secret_get","args":{"name":"session"}})");
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->id, "7");
  // Compared as parsed JSON, so key order and spacing don't matter. The id is split off and isn't
  // part of the command.
  EXPECT_EQ(Json::parse(call->command_json), Json::parse(R"({"command":"secret_get","args":{"name":"session"}})"));
  // A message without args still yields an empty object, so a command can count on the field being
  // there.
  EXPECT_EQ(Json::parse(win::parse_web_message(R"({"id":"8","command":"computer_name"})")->command_json)["args"], Json::object());
  // The refused messages include a missing id, a numeric id, a missing command and args that
  // aren't an object.
  for (const char* refused : {"", "not json", "[]", R"({"command":"computer_name"})", R"({"id":7,"command":"computer_name"})",
                              R"({"id":"7"})", R"({"id":"7","command":"secret_get","args":"session"})"}) {
    EXPECT_FALSE(win::parse_web_message(refused).has_value()) << refused;
  }
}

TEST(WebMessageTest, AnswersCarryTheRequestsIdWithTheValueOrTheErrorText) {
  // A successful payload is already JSON and is embedded as a value, not as a string. An error
  // payload is plain text, so its quotes must be escaped.
  EXPECT_EQ(Json::parse(win::web_message_answer("7", {true, R"({"version":"0.2.4"})"})),
            Json::parse(R"({"id":"7","ok":true,"value":{"version":"0.2.4"}})"));
  EXPECT_EQ(Json::parse(win::web_message_answer("8", {false, "unknown secret \"token\""})),
            Json::parse(R"({"id":"8","ok":false,"error":"unknown secret \"token\""})"));
}

TEST(WebMessageTest, OnlyTheAppOriginsMainFrameReachesTheBridge) {
  struct Case {
    const char* source;
    bool main_frame;
    bool accepted;
  };
  // The right address in a subframe is refused, and so is the host app.evil: it begins with app,
  // but the whole host must match.
  const Case cases[] = {
      {"quillon://app/index.html", true, true},
      {"quillon://app/index.html", false, false},
      {"quillon://app.evil/index.html", true, false},
      {"https://example.com/", true, false},
      {"about:blank", true, false},
  };
  for (const auto& row : cases) EXPECT_EQ(win::accepts_web_message(row.source, row.main_frame, "quillon"), row.accepted) << row.source;
}

// --- Installer staging -----------------------------------------------------------------

TEST(NsisInstallerTest, AStagedInstallerThatIsNotStartedIsRemoved) {
  const auto folder = std::filesystem::temp_directory_path() / "quillon-staging-test";
  std::filesystem::create_directories(folder);
  win::NsisInstaller installer(folder);
  {
    // The inner scope destroys the staged installer before the folder is checked; that destruction
    // is what removes the file.
    auto staged = installer.stage();
    const std::uint8_t bytes[] = {'M', 'Z'};
    staged->write(bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // Removes only an empty folder and throws otherwise, so it relies on the cleanup just checked.
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace quillon
