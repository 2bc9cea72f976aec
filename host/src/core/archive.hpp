// Read-only view of the UI archive embedded in the executable. Opening it only checks the
// header; a lookup is one hash and one key comparison; entries are decompressed on demand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive_format.hpp"

namespace quillon {

struct ArchiveEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
  std::uint32_t raw_length = 0;
  archive_format::ContentKind kind = archive_format::ContentKind::Binary;
};

class Archive {
 public:
  // Checks the header and bounds in constant time; returns nothing for a malformed blob.
  static std::optional<Archive> open(std::span<const std::uint8_t> blob);

  // Never throws; a damaged entry reads as absent.
  std::optional<ArchiveEntry> find(std::string_view key) const;
  std::size_t size() const { return count_; }
  // Entry by slot, for enumeration in tests and benchmarks; throws for a damaged entry.
  ArchiveEntry at(std::size_t slot) const;

 private:
  Archive() = default;

  std::span<const std::uint8_t> blob_;
  const std::uint32_t* pilots_ = nullptr;
  const archive_format::Entry* entries_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t bucket_count_ = 0;
  std::uint64_t seed_ = 0;
};

// Decompresses an entry; throws std::runtime_error when the stored bytes are corrupt.
std::vector<std::uint8_t> decompress(const ArchiveEntry& entry);

}  // namespace quillon
