/*
 * Checks the archive format by packing small inputs in memory with the real packer and reading
 * them back. One group proves that keys and bodies survive and that lookups never return the wrong
 * entry. The other damages the blob or a single entry and expects a refusal, an absent entry or an
 * exception, depending on where the damage sits. The damage tests patch raw bytes through the
 * format's own structs, so they follow its layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "archive_fixture.hpp"

namespace quillon {
namespace {

using testing::build;
using testing::input;
using testing::text_of;

// Returns count + 1 inputs, as the start document is added last; many_keys(0) is therefore an
// archive with one entry.
std::vector<packer::ArchiveInput> many_keys(std::size_t count) {
  std::vector<packer::ArchiveInput> inputs;
  for (std::size_t i = 0; i < count; ++i) {
    inputs.push_back(input("/ark/icons/Item_" + std::to_string(i) + "_Icon.webp", "icon " + std::to_string(i)));
  }
  inputs.push_back(input("/index.html", "<!doctype html>"));
  return inputs;
}

// The values sit at the edges of 32 and 64 bits, where a carry between half products would get
// lost. Every pair is tried in both orders.
TEST(ArchiveFormat, PortableProductsMatchThe128BitOnes) {
  // Where no 128-bit type exists the portable product is used; both must hash alike.
  const std::uint64_t values[] = {0, 1, 0xffffffffULL, 0x100000000ULL, ~0ULL, archive_format::detail::kP0,
                                  archive_format::detail::kP1, 0x8000000000000001ULL, 0x123456789abcdef0ULL};
  for (const auto a : values) {
    for (const auto b : values) {
      EXPECT_EQ(archive_format::detail::fold_multiply_portable(a, b), archive_format::detail::fold_multiply(a, b))
          << a << " * " << b;
      // Keeps the low 32 bits, so 0x100000000 becomes 0 and a range of zero is covered too.
      const auto n = static_cast<std::uint32_t>(b);
      EXPECT_EQ(archive_format::reduce_portable(a, n), archive_format::reduce(a, n)) << a << " * " << n;
    }
  }
}

TEST(Archive, EveryKeyRoundTrips) {
  // Sizes from one entry up to 1362, as many_keys adds one.
  for (std::size_t count : {0U, 1U, 2U, 7U, 1361U}) {
    auto inputs = many_keys(count);
    std::vector<std::pair<std::string, std::string>> expected;
    // Copied before build, which takes the inputs by move.
    for (const auto& in : inputs) expected.emplace_back(in.key, std::string(in.bytes.begin(), in.bytes.end()));
    const auto built = build(std::move(inputs));
    ASSERT_EQ(built.archive.size(), expected.size());
    for (const auto& [key, body] : expected) {
      const auto entry = built.archive.find(key);
      ASSERT_TRUE(entry) << key;
      EXPECT_EQ(entry->key, key);
      EXPECT_EQ(text_of(*entry), body) << key;
    }
  }
}

TEST(Archive, EverySlotHoldsADistinctKey) {
  const auto built = build(many_keys(500));
  std::set<std::string, std::less<>> seen;
  for (std::size_t slot = 0; slot < built.archive.size(); ++slot) {
    // emplace reports false for a key already seen. With as many slots as entries, a repeated key
    // would mean that another one was missing.
    EXPECT_TRUE(seen.emplace(built.archive.at(slot).key).second);
  }
}

TEST(Archive, RejectsNearMisses) {
  const auto built = build(many_keys(300));
  for (std::size_t slot = 0; slot < built.archive.size(); ++slot) {
    const std::string key(built.archive.at(slot).key);
    std::vector<std::string> misses{key.substr(0, key.size() - 1), key + "x", key + "/", "/" + key, ""};
    for (std::size_t i = 0; i < key.size(); ++i) {
      std::string changed = key;
      // Flipping the lowest bit gives the closest wrong key of the same length. Some results are
      // real keys: "Item_0" becomes "Item_1", which is why a hit is accepted when its key equals
      // the one asked for.
      changed[i] = static_cast<char>(changed[i] ^ 0x01);
      misses.push_back(changed);
    }
    for (const auto& miss : misses) {
      const auto found = built.archive.find(miss);
      EXPECT_TRUE(!found || found->key == miss) << "found " << key << " for " << miss;
      EXPECT_FALSE(found && found->key != miss);
    }
  }
}

TEST(Archive, EmptyEntryAndBinaryBytesSurvive) {
  std::string binary(300, '\0');
  // The cast keeps the low byte, and as 7 is odd the first 256 steps produce every byte value,
  // null included.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  const auto built = build({input("/index.html", ""), input("/ark/icons/a.webp", binary)});
  EXPECT_EQ(text_of(*built.archive.find("/index.html")), "");
  EXPECT_EQ(text_of(*built.archive.find("/ark/icons/a.webp")), binary);
}

TEST(Archive, RefusesDuplicateAndRelativeKeys) {
  // The packer's own refusal: build's "does not open" error is a runtime_error and wouldn't
  // satisfy this check.
  EXPECT_THROW(build({input("/a.js", "1"), input("/a.js", "2")}), std::invalid_argument);
  EXPECT_THROW(build({input("a.js", "1")}), std::invalid_argument);
}

TEST(Archive, OpenRejectsDamagedBlobs) {
  auto built = build(many_keys(10));
  EXPECT_FALSE(Archive::open(std::span(built.blob).first(20)));
  auto truncated = built.blob;
  // One missing byte at the end is enough to be refused.
  truncated.pop_back();
  EXPECT_FALSE(Archive::open(truncated));
  auto bad_magic = built.blob;
  bad_magic[0] = 'X';
  EXPECT_FALSE(Archive::open(bad_magic));
  auto bad_offset = built.blob;
  // This is 2^64 - 5, so adding a size of 5 or more wraps round to a small number; a bounds check
  // that simply added the two would accept it.
  const std::uint64_t huge = ~std::uint64_t{0} - 4;
  std::memcpy(bad_offset.data() + offsetof(archive_format::Header, entries_offset), &huge, sizeof huge);
  EXPECT_FALSE(Archive::open(bad_offset));
}

TEST(Archive, CorruptEntryFailsToDecompressInsteadOfServingGarbage) {
  auto built = build({input("/index.html", std::string(2000, 'a'))});
  auto entry = *built.archive.find("/index.html");
  std::vector<std::uint8_t> damaged(entry.compressed.begin(), entry.compressed.end());
  // Flips all bits of one byte in the middle of the compressed data.
  damaged[damaged.size() / 2] ^= 0xFF;
  // compressed is only a view, so damaged has to stay alive until decompress has run.
  entry.compressed = damaged;
  EXPECT_THROW(decompress(entry), std::runtime_error);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(Archive, DamagedEntryReadsAsAbsentInsteadOfThrowing) {
  auto built = testing::build({testing::input("/index.html", "START"), testing::input("/a.js", "A")});
  // Point every entry's data far past the end of the blob.
  archive_format::Header header{};
  std::memcpy(&header, built.blob.data(), sizeof header);
  for (std::uint32_t slot = 0; slot < header.count; ++slot) {
    // The address of this slot's data_offset field: start of the entry table, plus whole entries,
    // plus the field's place in an entry.
    const std::size_t at = header.entries_offset + slot * sizeof(archive_format::Entry) +
                           offsetof(archive_format::Entry, data_offset);
    const std::uint32_t far = 0xFFFFFF00U;
    std::memcpy(built.blob.data() + at, &far, sizeof far);
  }
  const auto archive = Archive::open(built.blob);
  // The archive still opens: bad data offsets surface when an entry is looked up, not here.
  ASSERT_TRUE(archive);
  EXPECT_FALSE(archive->find("/a.js"));
  // Every slot was damaged, the start document's included, so no intact entry is left to answer in
  // its place.
  EXPECT_FALSE(lookup_asset(*archive, "/a.js"));
}

}  // namespace
}  // namespace quillon
