/*
 * Runs signature checking against keys and signatures produced by the real minisign command. The
 * suite makes two key pairs and one build file up front; the tests sign that file, damage the
 * signature, the file or the comment, and expect verification to fail with an exact message.
 * Parsing of keys and signatures is covered separately with hand-written broken input.
 */
#include <gtest/gtest.h>

#include "test_text.hpp"

#include "core/update/minisign.hpp"
#include "minisign_fixture.hpp"

namespace quillon {
namespace {

using minisign::Error;

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

using testing::base64;

// Re-encodes line `index` of a signature file after flipping one byte of its decoded form.
std::string flip_in_line(const std::string& file, std::size_t index, std::size_t byte) {
  // Splits at each newline, so text after the last one would be dropped. minisign ends its lines
  // with a newline, and the loop at the end puts it back.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(file.substr(start, end - start));
  }
  // The chosen line must be valid base64, as the result is dereferenced unchecked, and the byte
  // must lie within its decoded length.
  auto raw = *minisign::decode_base64(lines[index]);
  // Changing one bit after decoding and encoding again keeps the line well formed, so the failure
  // comes from verification and not from parsing.
  raw[byte] = static_cast<char>(raw[byte] ^ 0x01);
  lines[index] = base64(raw);
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

class Minisign : public ::testing::Test {
 protected:
  // Runs once for the whole suite, because each key pair costs a run of an external program. Tests
  // share the folder and must leave its keys and build.bin unchanged.
  static void SetUpTestSuite() {
    folder = std::make_unique<testing::MinisignFolder>();
    folder->make_key("release");
    folder->make_key("other");
    folder->write("build.bin", std::string(100'000, 'q') + "end of build");
  }
  static void TearDownTestSuite() { folder.reset(); }

  static minisign::PublicKey key(const std::string& name) {
    return minisign::parse_public_key_file(testing::MinisignFolder::read(folder->path(name + ".pub")));
  }
  static std::vector<std::uint8_t> build() { return bytes(testing::MinisignFolder::read(folder->path("build.bin"))); }

  static std::unique_ptr<testing::MinisignFolder> folder;
};
std::unique_ptr<testing::MinisignFolder> Minisign::folder;

TEST_F(Minisign, AcceptsGoodSignaturesInBothForms) {
  for (bool legacy : {true, false}) {
    const auto signature = minisign::parse_signature_file(folder->sign("release", "build.bin", legacy));
    // The legacy form signs the file itself, the newer one signs a hash of it, and the parser has
    // to tell them apart.
    EXPECT_EQ(signature.prehashed, !legacy);
    EXPECT_NO_THROW(minisign::verify(key("release"), signature, build())) << (legacy ? "legacy" : "prehashed");
  }
}

TEST_F(Minisign, BuildSettingHoldsTheWholePublicKeyFileInBase64) {
  const std::string file = testing::MinisignFolder::read(folder->path("release.pub"));
  const std::string setting = base64(file);
  // 152 base64 characters are 38 groups of four, which fits a key file of 112 to 114 bytes,
  // comment line included.
  EXPECT_EQ(setting.size(), 152U);
  const auto parsed = minisign::parse_public_key_setting(setting);
  EXPECT_EQ(parsed.key, key("release").key);
  EXPECT_EQ(parsed.key_id, key("release").key_id);
}

TEST_F(Minisign, RefusesWhatDoesNotVerify) {
  const std::string good = folder->sign("release", "build.bin", false);
  auto flipped_file = build();
  flipped_file[500] ^= 0x01;
  // In the decoded signature line, bytes 0 and 1 name the algorithm, 2 to 9 hold the key id and
  // the next 64 the signature. Flipping byte 3 therefore looks like another key, while flipping
  // byte 40 leaves the id intact and breaks the signature.
  const struct {
    const char* what;
    std::string signature_file;
    std::vector<std::uint8_t> file;
    minisign::PublicKey key;
    const char* error;
  } cases[] = {
      {"signed with another key", folder->sign("other", "build.bin", false), build(), key("release"),
       "the update was signed with another key"},
      {"flipped byte in the file", good, flipped_file, key("release"), "the update's signature does not match the download"},
      {"flipped byte in the signature", flip_in_line(good, 1, 40), build(), key("release"),
       "the update's signature does not match the download"},
      {"wrong key id", flip_in_line(good, 1, 3), build(), key("release"), "the update was signed with another key"},
      {"tampered trusted comment", [&] {
         // Both texts are 24 characters long, so only one letter changes. The file signature still
         // matches; the second signature, which also covers the trusted comment, does not.
         std::string s = good;
         const auto at = s.find("trusted comment: release");
         s.replace(at, 24, "trusted comment: rElease");
         return s;
       }(),
       build(), key("release"), "the update's trusted comment was tampered with"},
      {"legacy signature, other key", folder->sign("other", "build.bin", true), build(), key("release"),
       "the update was signed with another key"},
  };
  for (const auto& c : cases) {
    try {
      // Parsing happens inside the try block too, so a parse error would be caught and reported as
      // a wrong message.
      minisign::verify(c.key, minisign::parse_signature_file(c.signature_file), c.file);
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Error& error) {
      EXPECT_STREQ(error.what(), c.error) << c.what;
    }
  }
}

TEST_F(Minisign, RejectsMalformedFiles) {
  // In order: no content, too few lines, a signature line that is not base64, and four lines
  // without the expected comments.
  for (const std::string text : {"", "untrusted comment: x\n", "untrusted comment: x\n!!!\ntrusted comment: t\nAAAA\n",
                                  "hello\nworld\nthree\nfour\n"}) {
    EXPECT_THROW(minisign::parse_signature_file(text), Error) << text;
  }
  EXPECT_THROW(minisign::parse_public_key_setting("not base64"), Error);
  // AAAA is valid base64 but decodes to three bytes, far too few for a key.
  EXPECT_THROW(minisign::parse_public_key_file("untrusted comment: k\nAAAA\n"), Error);
}

}  // namespace
}  // namespace quillon
