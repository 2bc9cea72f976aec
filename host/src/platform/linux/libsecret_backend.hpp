// Secret store backend on the freedesktop Secret Service (GNOME Keyring, KWallet) via libsecret.
#pragma once

#include "core/secret_store.hpp"

namespace quillon::gtk {

class LibsecretBackend final : public SecretBackend {
 public:
  explicit LibsecretBackend(std::string label_prefix) : label_prefix_(std::move(label_prefix)) {}

  std::optional<SecretText> read(const SecretKey& key) override;
  void write(const SecretKey& key, std::string_view value) override;
  void remove(const SecretKey& key) override;

 private:
  std::string label_prefix_;
};

}  // namespace quillon::gtk
