// UTF-8 checks used where text crosses into the secret store or comes from the system.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quillon {

bool is_valid_utf8(std::string_view text) noexcept;

// Number of UTF-16 code units the text takes (characters outside the Basic Multilingual
// Plane count two); nothing for invalid UTF-8.
std::optional<std::size_t> utf16_length(std::string_view text) noexcept;

}  // namespace quillon
