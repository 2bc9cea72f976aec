// Helpers for bytes that held a secret: they are overwritten before the memory is released.
#pragma once

#include <cstddef>
#include <string>

namespace quillon {

void wipe(void* data, std::size_t size) noexcept;
inline void wipe(std::string& text) noexcept {
  wipe(text.data(), text.capacity());
  text.clear();
}

// Owns a copy of secret text; the bytes are zeroed when it is destroyed. Moving hands over
// the buffer itself, so no stray copy is left behind.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText();

  std::string_view view() const noexcept { return {data_, size_}; }

 private:
  void release() noexcept;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillon
