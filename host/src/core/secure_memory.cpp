#include "core/secure_memory.hpp"

#include <cstring>
#include <string_view>
#include <utility>

namespace quillon {

void wipe(void* data, std::size_t size) noexcept {
  if (data == nullptr || size == 0) return;
  // Volatile writes: the compiler may not drop them as dead stores before a free.
  auto* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

SecretText::SecretText(std::string_view text) : data_(new char[text.size() + 1]), size_(text.size()) {
  std::memcpy(data_, text.data(), text.size());
  data_[size_] = '\0';
}

SecretText::SecretText(SecretText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SecretText::~SecretText() { release(); }

void SecretText::release() noexcept {
  wipe(data_, size_ + 1);
  delete[] data_;  // NOLINT(cppcoreguidelines-owning-memory): the one owner, wiped first
  data_ = nullptr;
  size_ = 0;
}

}  // namespace quillon
