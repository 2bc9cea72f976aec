// Small archives built in memory with the real packer.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive_writer.hpp"
#include "core/archive.hpp"
#include "core/asset_lookup.hpp"

namespace quillon::testing {

inline packer::ArchiveInput input(std::string key, std::string body) {
  // Worked out before key is moved from; the braces below evaluate left to right, so asking there
  // would read a moved-out string.
  const auto kind = kind_for_file_name(key);
  return {std::move(key), std::vector<std::uint8_t>(body.begin(), body.end()), kind};
}

inline std::string text_of(const ArchiveEntry& entry) {
  const auto bytes = decompress(entry);
  return {bytes.begin(), bytes.end()};
}

// The archive is a view of blob, so keep the two together. Moving the pair keeps the buffer, but a
// copy's archive would still point into the original's blob.
struct BuiltArchive {
  std::vector<std::uint8_t> blob;
  Archive archive;
};

inline BuiltArchive build(std::vector<packer::ArchiveInput> inputs) {
  packer::WriteOptions fast;
  fast.text_quality = 5;
  auto blob = packer::write_archive(std::move(inputs), fast);
  auto archive = Archive::open(blob);
  if (!archive) throw std::runtime_error("packed archive does not open");
  return {std::move(blob), *archive};  // the view points into the vector's heap buffer
}

}  // namespace quillon::testing
