// Small text helpers shared by the C++ tests.
#pragma once

#include <sodium.h>

#include <string>
#include <string_view>

namespace quillon::testing {

inline std::string repeat(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

inline std::string base64(const std::string& raw) {
  // The length macro counts the terminating NUL that sodium_bin2base64 writes, so the buffer has
  // room for it: "abc" needs 5 bytes here and comes back as the 4 characters "YWJj".
  std::string out(sodium_base64_ENCODED_LEN(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(raw.data()), raw.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminator
  return out;
}

}  // namespace quillon::testing
