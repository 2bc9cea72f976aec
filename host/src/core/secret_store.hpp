// The two secrets the UI keeps ("session", "saved-sign-in"), with the name table, size cap
// and error texts every platform store shares. Platform backends only read and write entries.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/command_error.hpp"
#include "core/secure_memory.hpp"

namespace quillon {

// A failure the page sees as the command's error text.
class SecretError : public CommandError {
 public:
  using CommandError::CommandError;
};

// Identifies one entry in the platform store: the target name ("{secret}.{service}") and
// the user name (the secret name itself).
struct SecretKey {
  std::string target;
  std::string user;
};

class SecretBackend {
 public:
  virtual ~SecretBackend() = default;
  // Nothing when no entry exists. Throws SecretError with the store's own text on failure.
  virtual std::optional<SecretText> read(const SecretKey& key) = 0;
  virtual void write(const SecretKey& key, std::string_view value) = 0;
  // A missing entry counts as removed.
  virtual void remove(const SecretKey& key) = 0;
};

inline constexpr std::size_t kMaxSecretUtf16Units = 1280;  // 2560 bytes of UTF-16

class SecretStore {
 public:
  SecretStore(SecretBackend& backend, std::string service_name);

  std::optional<SecretText> get(std::string_view name);
  void set(std::string_view name, std::string_view value);
  void remove(std::string_view name);

 private:
  SecretKey key_for(std::string_view name) const;  // throws "unknown secret {name}"

  SecretBackend& backend_;
  std::string service_name_;
};

}  // namespace quillon
