/*
 * Checks UTF-8 and counts how many UTF-16 units the same text would take. `utf16_length` steps
 * through the text by the lengths `decode_one` returns and gives up at the first malformed
 * sequence; validity is simply whether that count exists, so empty text is valid with length 0.
 */
#include "core/utf8.hpp"

#include <cstdint>

namespace quillon {

namespace {

// Decodes one scalar value at text[i]; returns its byte length, 0 when malformed
// (overlong forms, surrogates and values past U+10FFFF are malformed).
std::size_t decode_one(std::string_view text, std::size_t i, char32_t& out) noexcept {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t minimum = 0;
  if (b0 < 0x80) {
    out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, value = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, value = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, value = b0 & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte with no lead byte before it ends up here, as do bytes from 0xF8 up.
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    // E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

}  // namespace

std::optional<std::size_t> utf16_length(std::string_view text) noexcept {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t value = 0;
    const std::size_t length = decode_one(text, i, value);
    if (length == 0) return std::nullopt;
    // Values from 0x10000 need a surrogate pair, so a four-byte sequence counts as 2.
    units += value >= 0x10000 ? 2 : 1;
    i += length;
  }
  return units;
}

bool is_valid_utf8(std::string_view text) noexcept { return utf16_length(text).has_value(); }

}  // namespace quillon
