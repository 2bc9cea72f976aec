/*
 * Covers the rules the secret store applies before and after it calls its backend: which names it
 * accepts, how entries are keyed, how long a value may be and what text it will return. The fake
 * backend keeps entries in a map that the tests can inspect or fill directly. The last test checks
 * utf16_length, the kind of counting that the size cap is based on.
 */
#include <gtest/gtest.h>

#include "test_text.hpp"

#include "core/utf8.hpp"
#include "fake_secret_backend.hpp"

namespace quillon {
namespace {

using testing::repeat;

class SecretStoreTest : public ::testing::Test {
 protected:
  testing::FakeSecretBackend backend;
  SecretStore store{backend, "Fenwarden"};
};

TEST_F(SecretStoreTest, KeysEntriesByTargetNameAndUserName) {
  store.set("session", R"({"session":"t"})");
  store.set("saved-sign-in", "x");
  // The target joins the secret name and the service name with a dot, and the fake backend adds
  // the user name after a bar.
  EXPECT_EQ(backend.entries.at("session.Fenwarden|session"), R"({"session":"t"})");
  EXPECT_EQ(backend.entries.at("saved-sign-in.Fenwarden|saved-sign-in"), "x");
  EXPECT_EQ(store.get("session")->view(), R"({"session":"t"})");
}

TEST_F(SecretStoreTest, MissingEntryReadsNothingAndDeletesAsDone) {
  EXPECT_FALSE(store.get("session"));
  EXPECT_NO_THROW(store.remove("saved-sign-in"));
  EXPECT_NO_THROW(store.remove("saved-sign-in"));
}

TEST_F(SecretStoreTest, UnknownNamesFailBeforeTheStoreIsTouched) {
  // Near misses matter here: names are compared exactly, so neither a capital letter, a trailing
  // space nor the full target name is accepted.
  for (std::string_view name : {"token", "Session", "session ", "", "session.Fenwarden"}) {
    try {
      store.set(name, "value");
      FAIL() << "accepted " << name;
    } catch (const SecretError& error) {
      EXPECT_EQ(std::string(error.what()), "unknown secret " + std::string(name));
    }
    EXPECT_THROW(store.get(name), SecretError);
    EXPECT_THROW(store.remove(name), SecretError);
  }
  // Counts all three operations for all five names, so even reading or removing an unknown name
  // must stay away from the backend.
  EXPECT_EQ(backend.calls, 0);
}

TEST_F(SecretStoreTest, SizeCapCountsUtf16CodeUnits) {
  // The cap is 1280 units, not bytes or characters. The 1280 é take 2560 bytes and are accepted;
  // the 640 emoji fill the cap exactly, so a single "a" more is refused.
  const struct {
    std::string value;
    bool stored;
  } cases[] = {
      {repeat("a", 1280), true},
      {repeat("a", 1281), false},
      {repeat("\xC3\xA9", 1280), true},              // é: two UTF-8 bytes, one unit
      {repeat("\xF0\x9F\x98\x80", 640), true},       // 😀: a surrogate pair, two units
      {repeat("\xF0\x9F\x98\x80", 640) + "a", false},
      {"", true},
  };
  for (const auto& c : cases) {
    if (c.stored) {
      EXPECT_NO_THROW(store.set("session", c.value)) << c.value.size();
      // Also covers the empty value, which must come back as a present, empty text and not as a
      // missing entry.
      EXPECT_EQ(store.get("session")->view(), c.value);
    } else {
      EXPECT_THROW(store.set("session", c.value), SecretError) << c.value.size();
    }
  }
}

TEST_F(SecretStoreTest, RefusedValueLeavesTheOldOneInPlace) {
  store.set("session", "old");
  // The length has to be checked before the backend is written to, or the old value would already
  // be lost.
  EXPECT_THROW(store.set("session", repeat("a", 1281)), SecretError);
  EXPECT_EQ(store.get("session")->view(), "old");
}

TEST_F(SecretStoreTest, StoreFailuresSurfaceWithTheStoreText) {
  backend.fail = true;
  try {
    store.get("session");
    FAIL();
  } catch (const SecretError& error) {
    EXPECT_STREQ(error.what(), "the keyring is locked");
  }
}

TEST_F(SecretStoreTest, BadlyEncodedStoredValueIsAnError) {
  // Placed straight into the map, so the bad bytes are first met when the value is read.
  backend.entries["session.Fenwarden|session"] = "\xED\xA0\x80";  // an encoded lone surrogate
  EXPECT_THROW(store.get("session"), SecretError);
}

TEST(Utf16Length, CountsAndRejects) {
  EXPECT_EQ(utf16_length("abc"), 3U);
  // U+10000 is the first character that needs a surrogate pair, so its four bytes count as two
  // units.
  EXPECT_EQ(utf16_length("\xF0\x90\x80\x80"), 2U);
  EXPECT_FALSE(utf16_length("\xC0\xAF"));          // overlong
  EXPECT_FALSE(utf16_length("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(utf16_length("\xE2\x82"));          // cut short
}

}  // namespace
}  // namespace quillon
