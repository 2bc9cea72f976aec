// Signature checks in the Windows build (libsodium built with the cross compiler), against a
// key pair and a signature that the minisign command made when the build was configured.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/update/minisign.hpp"

namespace quillon {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLON_SIGNED_FIXTURE) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MinisignOnWindows, AcceptsTheSignedFileAndNothingElse) {
  const auto key = minisign::parse_public_key_file(fixture("test.pub"));
  const auto other_key = minisign::parse_public_key_file(fixture("other.pub"));
  const auto signature = minisign::parse_signature_file(fixture("release.minisig"));
  EXPECT_EQ(signature.trusted_comment, "quillon 0.2.4 windows-x86_64");
  const std::string file = fixture("release.bin");
  ASSERT_FALSE(file.empty());
  const std::vector<std::uint8_t> bytes(file.begin(), file.end());
  EXPECT_NO_THROW(minisign::verify(key, signature, bytes));

  std::vector<std::uint8_t> tampered = bytes;
  tampered.back() ^= 1U;
  EXPECT_THROW(minisign::verify(key, signature, tampered), minisign::Error);
  EXPECT_THROW(minisign::verify(other_key, signature, bytes), minisign::Error);
}

}  // namespace
}  // namespace quillon
