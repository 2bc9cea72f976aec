// Runs against a real Secret Service (see with-keyring.sh).
#include <gtest/gtest.h>

#include "test_text.hpp"

#include "core/secret_store.hpp"
#include "platform/linux/libsecret_backend.hpp"

namespace quillon {
namespace {

using testing::repeat;

// Uses the same service name as the tests with the fake backend, but entries here live in a real
// keyring and outlast both the fixture and the process.
class Keyring : public ::testing::Test {
 protected:
  // Clears both names before each test, since an earlier or interrupted run may have left values
  // behind. Removing a missing entry must therefore succeed.
  void SetUp() override {
    store.remove("session");
    store.remove("saved-sign-in");
  }
  gtk::LibsecretBackend backend{"Quillon test"};
  // Declared after the backend because it is constructed with it.
  SecretStore store{backend, "Fenwarden"};
};

TEST_F(Keyring, SetGetDeleteOnTheRealStore) {
  EXPECT_FALSE(store.get("session"));
  store.set("session", R"({"session":"qa_abc","expiresAt":"2026-12-15T12:00:00Z"})");
  store.set("saved-sign-in", R"({"username":"ana","token":"qa_x"})");
  EXPECT_EQ(store.get("session")->view(), R"({"session":"qa_abc","expiresAt":"2026-12-15T12:00:00Z"})");
  EXPECT_EQ(store.get("saved-sign-in")->view(), R"({"username":"ana","token":"qa_x"})");
  // A second set under the same name must replace the value, and the removal below must leave the
  // other name alone.
  store.set("session", "replaced");
  EXPECT_EQ(store.get("session")->view(), "replaced");
  store.remove("session");
  EXPECT_FALSE(store.get("session"));
  EXPECT_EQ(store.get("saved-sign-in")->view(), R"({"username":"ana","token":"qa_x"})");
}

TEST_F(Keyring, DeleteTwiceSucceeds) {
  store.set("saved-sign-in", "x");
  EXPECT_NO_THROW(store.remove("saved-sign-in"));
  EXPECT_NO_THROW(store.remove("saved-sign-in"));
}

TEST_F(Keyring, UnknownNameWritesNothing) {
  EXPECT_THROW(store.set("token", "v"), SecretError);
  // A direct backend read under that target proves nothing reached the store.
  EXPECT_FALSE(backend.read({"token.Fenwarden", "token"}));
}

TEST_F(Keyring, SizeCapAndNonBmpText) {
  // 1280 is the largest accepted length. One more is refused, and the value stored before must
  // survive the refusal.
  store.set("session", repeat("a", 1280));
  EXPECT_EQ(store.get("session")->view().size(), 1280U);
  EXPECT_THROW(store.set("session", repeat("a", 1281)), SecretError);
  EXPECT_EQ(store.get("session")->view().size(), 1280U);

  // Each emoji takes four UTF-8 bytes but two UTF-16 units, so 2560 bytes still fit. One more
  // emoji makes 1282 units and is refused.
  const std::string emoji = repeat("\xF0\x9F\xA6\x96", 640);  // 🦖 x 640 = 1280 code units
  store.set("saved-sign-in", emoji);
  EXPECT_EQ(store.get("saved-sign-in")->view(), emoji);
  EXPECT_THROW(store.set("saved-sign-in", emoji + "\xF0\x9F\xA6\x96"), SecretError);
}

}  // namespace
}  // namespace quillon
