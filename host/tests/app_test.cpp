// The whole program without a platform: fakes stand in for the keyring, the network and the
// installer, and the archive is a small one built here. No GUI toolkit is linked.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "archive_fixture.hpp"
#include "core/app.hpp"
#include "core/computer_name.hpp"
#include "core/host_commands.hpp"
#include "fake_secret_backend.hpp"

namespace quillon {
namespace {

// Stands for an unreachable server: every fetch is counted and then fails, so a test can tell
// "never asked" from "asked and failed".
class CountingHttp final : public HttpClient {
 public:
  void fetch(const HttpRequest&, const ByteSink&, const DownloadProgress&) override {
    ++fetches;
    throw UpdateError("couldn't reach the update server");
  }
  void cancel_all() override { cancelled = true; }
  int fetches = 0;
  bool cancelled = false;
};

class RecordingNotifier final : public Notifier {
 public:
  // Records the notice before returning the configured answer, so a notice reported as not shown
  // is still counted in shown.
  bool show(const DesktopNotice& notice) override {
    const std::lock_guard lock(mutex);
    shown.push_back(notice);
    return answer;
  }
  std::mutex mutex;
  std::vector<DesktopNotice> shown;
  bool answer = true;
};

// Both steps throw, so a test that reached an install by mistake would get an error instead of
// changing anything.
class NoInstaller final : public UpdateInstaller {
 public:
  std::unique_ptr<StagedBuild> stage() override { throw UpdateError("no installs here"); }
  void install(StagedBuild&) override { throw UpdateError("no installs here"); }
};

BuildSettings settings_with_key(std::string_view key) {
  // Static, so the array outlives this call in case the returned settings keep only a view of it.
  static const std::string_view aliases[] = {"localhost"};
  BuildSettings settings{};
  settings.product_name = "Quillon";
  settings.version = "0.2.3";
  settings.credential_service_name = "Fenwarden";
  settings.service_base_url = "http://127.0.0.1:8080";
  settings.service_host_aliases = aliases;
  settings.local_service_origin = "http://127.0.0.1:8080";
  settings.app_scheme = "quillon";
  settings.local_file_scheme = "quillon-file";
  settings.update_public_key = key;
  settings.update_platform = "linux-x86_64";
  settings.update_installer_kind = "executable";
  return settings;
}

// The fakes are fixture members and each App is a local of the test body, so the App is destroyed
// before the fakes it uses.
class AppTest : public ::testing::Test {
 protected:
  testing::BuiltArchive built = testing::build({testing::input("/index.html", "START")});
  testing::FakeSecretBackend secrets;
  CountingHttp http;
  NoInstaller installer;

  RecordingNotifier notifier;

  // An empty key makes a build without updates, and a null notices pointer one without a notifier.
  // The computer name lookup is a lambda answering "pc".
  std::unique_ptr<App> make(std::string_view key, Notifier* notices = nullptr) {
    const auto settings = settings_with_key(key);
    return std::make_unique<App>(settings, prepare_start(settings, built.blob),
                                 PlatformServices{secrets, http, installer, [] { return std::optional<std::string>("pc"); }, {}, notices});
  }

  // Turns the callback into a plain return value. Capturing answer by reference works because
  // get() blocks until the callback has set it; a command that never answered would hang the test
  // here.
  static CommandResult call(App& app, const std::string& message) {
    std::promise<CommandResult> answer;
    app.bridge().dispatch(app.runner(), message, [&](CommandResult result) { answer.set_value(std::move(result)); });
    return answer.get_future().get();
  }
};

TEST_F(AppTest, WiresEveryCommandTheSchemeAndTheStores) {
  auto app = make("");
  // The expected list is in alphabetical order, so a new command has to be added at its sorted
  // place.
  EXPECT_EQ(app->bridge().names(), (std::vector<std::string>{"computer_name", "notify", "secret_delete", "secret_get",
                                                             "secret_set", "update_check", "update_install"}));
  const auto start = app->scheme().answer("/");
  ASSERT_TRUE(start.ok);
  EXPECT_EQ(std::string(start.body.begin(), start.body.end()), "START");
  // Index 2 is the Content-Security-Policy header, so this depends on the order in which the start
  // document's headers are built.
  EXPECT_NE(start.headers[2].second.find("connect-src"), std::string::npos) << start.headers[2].second;

  // The system's own name answers only where the environment names no computer (Windows always does).
  const auto named = environment_variable("COMPUTERNAME").value_or(environment_variable("HOSTNAME").value_or("pc"));
  EXPECT_EQ(call(*app, R"({"command":"computer_name"})").payload, Json(named).dump());
  EXPECT_TRUE(call(*app, R"({"command":"secret_set","args":{"name":"session","value":"s"}})").ok);
  // "Fenwarden" is the credential_service_name from settings_with_key; the two have to change
  // together.
  EXPECT_EQ(secrets.entries.at("session.Fenwarden|session"), "s");
  // No update key in this build: the check answers "nothing newer" without asking the network.
  EXPECT_EQ(call(*app, R"({"command":"update_check"})").payload, "null");
  EXPECT_EQ(http.fetches, 0);
}

TEST_F(AppTest, NotifyHandsTheNoticeToThePlatformAndSaysWhetherItWasShown) {
  auto app = make("", &notifier);
  EXPECT_EQ(call(*app, R"({"command":"notify","args":{"title":"Island PvE","body":"Bot 4f2a9c crashed.","id":"bot:b1"}})").payload,
            R"({"shown":true})");
  // Read without the notifier's mutex: call() has already returned, and the future orders the
  // runner's work before this line.
  ASSERT_EQ(notifier.shown.size(), 1U);
  EXPECT_EQ(notifier.shown[0].title, "Island PvE");
  EXPECT_EQ(notifier.shown[0].body, "Bot 4f2a9c crashed.");
  EXPECT_EQ(notifier.shown[0].id, "bot:b1");

  notifier.answer = false;  // no notification service on this desktop
  // An empty body is accepted here, unlike the empty title refused below.
  EXPECT_EQ(call(*app, R"({"command":"notify","args":{"title":"t","body":"","id":"x"}})").payload, R"({"shown":false})");

  // One byte over the limit: 129 characters against the 128 named in the error text.
  const std::string long_id(kNoticeIdMax + 1, 'i');
  // Each message breaks one rule and is otherwise valid, so the expected error can come from that
  // argument alone: a missing title, an empty one, a body that isn't text, an id that is too long.
  const std::pair<std::string, std::string> refused[] = {
      {R"({"command":"notify","args":{"body":"b","id":"x"}})", "missing argument title"},
      {R"({"command":"notify","args":{"title":"","body":"b","id":"x"}})", "argument title must be 1 to 200 bytes"},
      {R"({"command":"notify","args":{"title":"t","body":7,"id":"x"}})", "argument body must be text"},
      {R"({"command":"notify","args":{"title":"t","body":"b","id":")" + long_id + R"("}})", "argument id must be 1 to 128 bytes"},
  };
  for (const auto& [message, error] : refused) {
    const auto result = call(*app, message);
    EXPECT_FALSE(result.ok) << message;
    EXPECT_EQ(result.payload, error);
  }
  // Two notices from the two accepted calls, the one answered false included; the four refused
  // messages never reached the notifier.
  EXPECT_EQ(notifier.shown.size(), 2U);
}

// The id lands inside JavaScript source, so a quote must not end the string. U+2028 is escaped
// too, as older JavaScript engines treat it as a line break inside a string literal.
TEST(NoticeActivatedScript, CarriesTheIdAsJsonWhateverItHolds) {
  EXPECT_EQ(notice_activated_script("bot:b\"1</script>\u2028"),
            "window.dispatchEvent(new CustomEvent(\"quillon-host\", {detail: "
            "{\"event\":\"notification-activated\",\"id\":\"bot:b\\\"1</script>\\u2028\"}}));");
}

TEST_F(AppTest, NotifyWithoutANotifierShowsNothing) {
  auto app = make("");
  EXPECT_EQ(call(*app, R"({"command":"notify","args":{"title":"t","body":"b","id":"x"}})").payload, R"({"shown":false})");
}

TEST_F(AppTest, ClosingCancelsTransfersAndRefusesLaterCommands) {
  // Any non-empty key makes update_check go to the network, where CountingHttp fails it; the
  // error's text becomes the payload.
  auto app = make("a2V5");
  EXPECT_EQ(call(*app, R"({"command":"update_check"})").payload, "couldn't reach the update server");
  EXPECT_EQ(http.fetches, 1);
  app->close();
  EXPECT_TRUE(http.cancelled);
  // computer_name needs no network, so this refusal comes from the closed app and not from the
  // cancelled transfers.
  EXPECT_EQ(call(*app, R"({"command":"computer_name"})").payload, kBusyCommandError);
}

TEST_F(AppTest, StartRefusesADamagedArchiveOrBadSettings) {
  std::vector<std::uint8_t> damaged = built.blob;
  // Keeps only the first ten bytes of a valid archive.
  damaged.resize(10);
  EXPECT_THROW(prepare_start(settings_with_key(""), damaged), std::runtime_error);
  auto bad = settings_with_key("");
  bad.service_base_url = "not a service address";
  // A different exception type from the damaged archive's: invalid_argument is not a
  // runtime_error, so neither check can pass on the other's failure.
  EXPECT_THROW(prepare_start(bad, built.blob), std::invalid_argument);
}

}  // namespace
}  // namespace quillon
