// Secret store backend on the Windows Credential Manager: one generic credential per secret,
// the text as UTF-16 little-endian without a terminator, enterprise persistence (it roams with
// the Windows profile).
#pragma once

#include "core/secret_store.hpp"

namespace quillon::win {

class CredentialManagerBackend final : public SecretBackend {
 public:
  std::optional<SecretText> read(const SecretKey& key) override;
  void write(const SecretKey& key, std::string_view value) override;
  void remove(const SecretKey& key) override;
};

}  // namespace quillon::win
