/*
 * Turns version text into numbers and pre-release identifiers, and orders two versions by
 * precedence. `parse` cuts the text down from the outside: an optional leading "v", the build
 * metadata after "+", the pre-release after the first "-", then exactly three numbers. It returns
 * nothing if a piece is malformed. `compare` relies on what `parse` has ensured, above all that
 * numeric identifiers carry no leading zeros.
 */
#include "core/update/semantic_version.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quillon {

namespace {

// The lambda takes unsigned char because `std::isdigit` is undefined for negative values, which a
// plain char may hold.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "0" passes and "01" does not. A number too large for 64 bits makes `from_chars` report an error
// and is refused, not wrapped.
std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;  // no leading zeros
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Keeps empty parts, so "1.2." gives "1", "2" and "". The callers' checks on each part then refuse
// a doubled or trailing separator.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = s.find(separator, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool valid_identifier(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  // Must come before the search for "-", since metadata may contain one: "1.0.0+a-b" has no
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.')) {
      if (!valid_identifier(id)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  std::string_view core = text;
  std::string_view pre;
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    pre = text.substr(dash + 1);
    if (pre.empty()) return std::nullopt;
  }
  const auto numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  SemanticVersion version;
  const auto major = numeric(numbers[0]);
  const auto minor = numeric(numbers[1]);
  const auto patch = numeric(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  if (!pre.empty()) {
    for (auto id : split(pre, '.')) {
      // An all-digit identifier must also pass `numeric`, so "rc.01" is refused while "rc.1" and
      // "rc.0a" are accepted.
      if (!valid_identifier(id) || (all_digits(id) && !numeric(id))) return std::nullopt;
      version.prerelease.emplace_back(id);
    }
  }
  return version;
}

std::strong_ordering compare(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any of its pre-releases.
  if (a.prerelease.empty() != b.prerelease.empty()) {
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const auto& x = a.prerelease[i];
    const auto& y = b.prerelease[i];
    const bool x_num = all_digits(x);
    const bool y_num = all_digits(y);
    // For "alpha.2" and "alpha.10" the second identifiers have lengths 1 and 2, so "2" ranks
    // lower, although as text it would sort after "10".
    if (x_num && y_num) {
      // Equal-length digit strings compare like numbers; a longer one (no leading zeros) is larger.
      if (auto c = x.size() <=> y.size(); c != 0) return c;
      if (auto c = x.compare(y) <=> 0; c != 0) return c;
    } else if (x_num != y_num) {
      return x_num ? std::strong_ordering::less : std::strong_ordering::greater;  // numbers rank lower
    } else if (auto c = x.compare(y) <=> 0; c != 0) {
      return c;
    }
  }
  // With all shared identifiers equal, the longer list ranks higher: "alpha" comes before
  // "alpha.1".
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace quillon
