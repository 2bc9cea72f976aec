/*
 * Reads entries straight out of one block of bytes without copying it. `open` checks the header
 * and the two tables and keeps pointers into the block, `find` and `at` check an entry's own
 * ranges and return views, and `decompress` makes the first owned copy. The block must therefore
 * outlive the archive and the entries taken from it.
 */
#include "core/archive.hpp"

#include <brotli/decode.h>

#include <cstring>
#include <stdexcept>

namespace quillon {

namespace fmt = archive_format;

namespace {

bool in_bounds(std::uint64_t offset, std::uint64_t length, std::size_t total) {
  // Subtracting avoids a sum that could wrap. With a total of 100, offset 90 and length 20, 20
  // exceeds the 10 left and is refused.
  return offset <= total && length <= total - offset;
}

}  // namespace

std::optional<Archive> Archive::open(std::span<const std::uint8_t> blob) {
  if (blob.size() < sizeof(fmt::Header)) return std::nullopt;
  fmt::Header header{};
  std::memcpy(&header, blob.data(), sizeof header);
  if (std::memcmp(header.magic, fmt::kMagic, sizeof header.magic) != 0) return std::nullopt;
  if (header.total_size != blob.size()) return std::nullopt;
  if (header.count > 0 && header.bucket_count == 0) return std::nullopt;
  // Counts are widened before multiplying so that a huge count cannot wrap to a small size. The
  // tables are read in place through casts, so the offsets and the block's own address must be
  // aligned.
  if (!in_bounds(header.pilots_offset, std::uint64_t{header.bucket_count} * sizeof(std::uint32_t), blob.size()) ||
      !in_bounds(header.entries_offset, std::uint64_t{header.count} * sizeof(fmt::Entry), blob.size()) ||
      header.pilots_offset % alignof(std::uint32_t) != 0 || header.entries_offset % alignof(fmt::Entry) != 0 ||
      reinterpret_cast<std::uintptr_t>(blob.data()) % alignof(fmt::Entry) != 0) {
    return std::nullopt;
  }
  Archive archive;
  archive.blob_ = blob;
  archive.pilots_ = reinterpret_cast<const std::uint32_t*>(blob.data() + header.pilots_offset);
  archive.entries_ = reinterpret_cast<const fmt::Entry*>(blob.data() + header.entries_offset);
  archive.count_ = header.count;
  archive.bucket_count_ = header.bucket_count;
  archive.seed_ = header.seed;
  return archive;
}

// `slot` itself is not checked; callers stay below `size()`.
ArchiveEntry Archive::at(std::size_t slot) const {
  const fmt::Entry& e = entries_[slot];
  // Entry offsets are checked here rather than at open, so opening stays constant-time.
  if (!in_bounds(e.key_offset, e.key_length, blob_.size()) || !in_bounds(e.data_offset, e.data_length, blob_.size())) {
    throw std::runtime_error("archive entry out of bounds");
  }
  return ArchiveEntry{
      std::string_view(reinterpret_cast<const char*>(blob_.data() + e.key_offset), e.key_length),
      blob_.subspan(e.data_offset, e.data_length),
      e.raw_length,
      static_cast<fmt::ContentKind>(e.kind),
  };
}

std::optional<ArchiveEntry> Archive::find(std::string_view key) const {
  if (count_ == 0) return std::nullopt;
  const std::uint64_t h = fmt::hash_key(key, seed_);
  // The hash picks a bucket, and that bucket's pilot turns the same hash into the one slot the key
  // can occupy. An unknown key lands on some slot as well, so the stored key still has to be
  // compared.
  const std::uint32_t slot = fmt::slot_of(h, pilots_[fmt::bucket_of(h, bucket_count_)], count_);
  const fmt::Entry& e = entries_[slot];
  // The range check must come before `memcmp`, which reads the stored key.
  if (e.key_length != key.size() || !in_bounds(e.key_offset, e.key_length, blob_.size()) ||
      std::memcmp(blob_.data() + e.key_offset, key.data(), key.size()) != 0) {
    return std::nullopt;
  }
  // A damaged entry reads as absent: lookups never throw.
  if (!in_bounds(e.data_offset, e.data_length, blob_.size())) return std::nullopt;
  return ArchiveEntry{
      std::string_view(reinterpret_cast<const char*>(blob_.data() + e.key_offset), e.key_length),
      blob_.subspan(e.data_offset, e.data_length),
      e.raw_length,
      static_cast<fmt::ContentKind>(e.kind),
  };
}

std::vector<std::uint8_t> decompress(const ArchiveEntry& entry) {
  // One spare byte: brotli wants a real buffer even for an empty entry, and a stream that
  // decodes to more than the recorded length must fail rather than be cut short.
  std::vector<std::uint8_t> out(std::size_t{entry.raw_length} + 1);
  // Goes in as the buffer size and comes back as the bytes written. For a recorded length of 5 the
  // buffer has 6: a stream of 6 bytes fits but fails the comparison, and a longer one fails in the
  // decoder.
  std::size_t decoded = out.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &decoded, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.raw_length) {
    throw std::runtime_error("archive entry " + std::string(entry.key) + " is corrupt");
  }
  out.resize(decoded);
  return out;
}

}  // namespace quillon
