// Semantic versions (2.0.0) and their precedence: pre-releases order below their release,
// build metadata is ignored.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers

  static std::optional<SemanticVersion> parse(std::string_view text);
};

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b);
inline bool operator<(const SemanticVersion& a, const SemanticVersion& b) { return compare(a, b) < 0; }
inline bool operator>(const SemanticVersion& a, const SemanticVersion& b) { return compare(a, b) > 0; }
inline bool operator==(const SemanticVersion& a, const SemanticVersion& b) { return compare(a, b) == 0; }

}  // namespace quillon
