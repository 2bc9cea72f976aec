// Builds the UI archive blob: brotli-compressed entries indexed by a minimal perfect hash
// that is searched here, at build time, so the host never builds a table at start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/archive_format.hpp"

namespace quillon::packer {

struct ArchiveInput {
  std::string key;  // absolute path inside the UI, starting with "/"
  std::vector<std::uint8_t> bytes;
  archive_format::ContentKind kind = archive_format::ContentKind::Binary;
};

struct WriteOptions {
  int text_quality = 11;   // HTML, scripts, styles, JSON: packed once, read many times
  int binary_quality = 5;  // already compressed images barely shrink; don't spend minutes on them
  unsigned threads = 0;    // 0: one per core
};

// Throws std::invalid_argument for duplicate or malformed keys, std::runtime_error when
// compression fails or no perfect hash is found.
std::vector<std::uint8_t> write_archive(std::vector<ArchiveInput> inputs, const WriteOptions& options = {});

// The pilot search on its own: for each key's hash, a slot in [0, n) with no two alike.
struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> pilots;
};
PerfectHash find_perfect_hash(const std::vector<std::string>& keys);

}  // namespace quillon::packer
