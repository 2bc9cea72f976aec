// In-memory secret backend that records what reached it.
#pragma once

#include <map>
#include <mutex>

#include "core/secret_store.hpp"

namespace quillon::testing {

// Stands in for the system keyring. Each operation takes the lock, counts itself and only then
// looks at the failure switch, so a call that throws is counted too.
class FakeSecretBackend final : public SecretBackend {
 public:
  std::optional<SecretText> read(const SecretKey& key) override {
    std::lock_guard lock(mutex_);
    ++calls;
    if (fail) throw SecretError("the keyring is locked");
    const auto it = entries.find(key.target + "|" + key.user);
    if (it == entries.end()) return std::nullopt;
    // Hands out a copy, so the caller's text stays unchanged when the entry is later replaced or
    // erased.
    return SecretText(it->second);
  }
  void write(const SecretKey& key, std::string_view value) override {
    std::lock_guard lock(mutex_);
    ++calls;
    if (fail) throw SecretError("the keyring is locked");
    entries[key.target + "|" + key.user] = std::string(value);
  }
  void remove(const SecretKey& key) override {
    std::lock_guard lock(mutex_);
    ++calls;
    if (fail) throw SecretError("the keyring is locked");
    // Erasing an absent key does nothing, so removing twice succeeds.
    entries.erase(key.target + "|" + key.user);
  }

  std::map<std::string, std::string> entries;  // "target|user" -> value
  // Tests read and set these members without the lock, so they should do so while no command is
  // running.
  int calls = 0;
  bool fail = false;

 private:
  std::mutex mutex_;
};

}  // namespace quillon::testing
