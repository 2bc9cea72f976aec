/*
 * Compares the archive linked into the program with the fixture file it was generated from, byte
 * by byte, and checks the alignment of its first byte.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "core/embedded_archive.hpp"

namespace quillon {
namespace {

TEST(EmbeddedArchive, TheGeneratedSourceHoldsTheFileByteForByte) {
  std::ifstream in(QUILLON_EMBED_FIXTURE, std::ios::binary);
  const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Without this, an unreadable fixture and an empty archive would compare as equal.
  ASSERT_FALSE(expected.empty());
  const auto embedded = embedded_archive();
  EXPECT_EQ(std::vector<std::uint8_t>(embedded.begin(), embedded.end()), expected);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(embedded.data()) % 64, 0U) << "aligned like the .incbin copy";
}

}  // namespace
}  // namespace quillon
