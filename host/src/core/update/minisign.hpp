// Verification of minisign signatures (Ed25519; legacy and BLAKE2b-512 pre-hashed forms),
// including the trusted comment's global signature.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_error.hpp"

namespace quillon::minisign {

// Its texts say what failed for the user (a foreign key, a tampered download).
class Error : public CommandError {
 public:
  using CommandError::CommandError;
};

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED": the signed message is BLAKE2b-512 of the file
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The public-key file text (comment line, then base64 of "Ed" + key id + key).
PublicKey parse_public_key_file(std::string_view text);
// The build setting: base64 of the whole public-key file.
PublicKey parse_public_key_setting(std::string_view base64);

// The signature file text (untrusted comment, signature, trusted comment, global signature).
Signature parse_signature_file(std::string_view text);

// Throws Error naming what failed: key id, file signature or trusted comment.
void verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> file);

// The same check for a file that arrives in pieces (a download streamed to disk). The key id
// is checked at construction, the rest by `finish`; both throw Error like `verify`.
class StreamVerifier {
 public:
  StreamVerifier(const PublicKey& key, const Signature& signature);
  StreamVerifier(const StreamVerifier&) = delete;
  StreamVerifier& operator=(const StreamVerifier&) = delete;
  ~StreamVerifier();

  void update(std::span<const std::uint8_t> chunk);
  void finish();

 private:
  struct State;
  PublicKey key_;
  Signature signature_;
  std::unique_ptr<State> state_;        // hash state of the pre-hashed form
  std::vector<std::uint8_t> whole_;     // the legacy form needs the whole file
};

// Decodes standard base64 (padding required, whitespace not allowed).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace quillon::minisign
