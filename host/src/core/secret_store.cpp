/*
 * Checks secret names and values before they reach the platform backend, which is held by
 * reference and must outlive the store. Each operation first turns the name into a key, so an
 * unknown name throws before the backend is touched.
 */
#include "core/secret_store.hpp"

#include <array>

#include "core/utf8.hpp"

namespace quillon {

namespace {
constexpr std::array<std::string_view, 2> kSecretNames{"session", "saved-sign-in"};
}  // namespace

SecretStore::SecretStore(SecretBackend& backend, std::string service_name)
    : backend_(backend), service_name_(std::move(service_name)) {}

// With service name "app", "session" gives target "session.app" and user "session".
SecretKey SecretStore::key_for(std::string_view name) const {
  for (auto known : kSecretNames) {
    if (known == name) return SecretKey{std::string(name) + "." + service_name_, std::string(name)};
  }
  throw SecretError("unknown secret " + std::string(name));
}

std::optional<SecretText> SecretStore::get(std::string_view name) {
  const SecretKey key = key_for(name);
  auto value = backend_.read(key);
  if (value && !is_valid_utf8(value->view())) throw SecretError("the stored secret " + key.user + " has a bad encoding");
  return value;
}

void SecretStore::set(std::string_view name, std::string_view value) {
  const SecretKey key = key_for(name);
  const auto units = utf16_length(value);
  if (!units) throw SecretError("the secret " + key.user + " is not valid text");
  // The limit counts UTF-16 units, not the bytes passed in: 1280 units (2560 bytes) pass, while
  // 1281 are refused as 2562 bytes.
  if (*units > kMaxSecretUtf16Units) {
    throw SecretError("the secret " + key.user + " is too long (" + std::to_string(*units * 2) +
                      " bytes; the store keeps at most 2560)");
  }
  backend_.write(key, value);
}

void SecretStore::remove(std::string_view name) { backend_.remove(key_for(name)); }

}  // namespace quillon
