/*
 * Parses minisign key and signature texts and checks a file against them with libsodium. The
 * parsers split the text into lines, require an exact line count and the comment prefixes, and
 * decode the base64 lines to fixed sizes. `StreamVerifier` then compares key ids, takes in the
 * file through `update` and decides in `finish`; `verify` runs the same steps on a file already in
 * memory. Malformed or mismatching input is thrown as `Error`, while `decode_base64` reports bad
 * text by returning nothing.
 */
#include "core/update/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillon::minisign {

namespace {

// `sodium_init` returns 1 when the library is already initialised, so only a negative result is a
// failure and repeated calls do no harm.
void ensure_sodium() {
  if (sodium_init() < 0) throw Error("the signature library could not start");
}

// The views point into `text`, which must outlive them. Blank lines at the end are dropped, but
// one in the middle stays and so breaks the exact line count the parsers ask for.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The size is checked before the copy because `memcpy` reads N bytes whatever was decoded. `what`
// completes the error text.
template <std::size_t N>
std::array<std::uint8_t, N> decode_exact(std::string_view base64, const char* what) {
  const auto bytes = decode_base64(base64);
  if (!bytes || bytes->size() != N) throw Error(std::string("malformed ") + what);
  std::array<std::uint8_t, N> out{};
  std::memcpy(out.data(), bytes->data(), N);
  return out;
}

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment:";

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  ensure_sodium();
  // Three bytes for every four characters plus three spare: the 56 characters of a 42-byte key get
  // room for 45.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can succeed with characters left over, so comparing `end` with
  // the end of the text is what refuses trailing input.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

PublicKey parse_public_key_file(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) throw Error("malformed update public key");
  // The 42 bytes are 2 for the algorithm, 8 for the key id from offset 2 and 32 for the key from
  // offset 10.
  const auto raw = decode_exact<42>(lines[1], "update public key");
  if (raw[0] != 'E' || raw[1] != 'd') throw Error("the update public key is not an Ed25519 key");
  PublicKey key;
  std::copy_n(raw.begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw.begin() + 10, 32, key.key.begin());
  return key;
}

PublicKey parse_public_key_setting(std::string_view base64) {
  const auto text = decode_base64(base64);
  if (!text) throw Error("malformed update public key");
  return parse_public_key_file(*text);
}

Signature parse_signature_file(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    throw Error("malformed signature");
  }
  // Same layout as the key but with a 64-byte signature from offset 10, so 74 bytes. The case of
  // the second letter selects the form.
  const auto raw = decode_exact<74>(lines[1], "signature");
  Signature signature;
  if (raw[0] == 'E' && raw[1] == 'd') {
    signature.prehashed = false;
  } else if (raw[0] == 'E' && raw[1] == 'D') {
    signature.prehashed = true;
  } else {
    throw Error("unsupported signature algorithm");
  }
  std::copy_n(raw.begin() + 2, 8, signature.key_id.begin());
  std::copy_n(raw.begin() + 10, 64, signature.signature.begin());
  // The prefix is cut off because the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  signature.global_signature = decode_exact<64>(lines[3], "signature");
  return signature;
}

void verify(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> file) {
  StreamVerifier verifier(key, signature);
  verifier.update(file);
  verifier.finish();
}

struct StreamVerifier::State {
  crypto_generichash_state hash;
};

// A foreign key id is refused before any data arrives. `state_` is created for the pre-hashed form
// alone, and its presence selects the branch in `update` and `finish`.
StreamVerifier::StreamVerifier(const PublicKey& key, const Signature& signature) : key_(key), signature_(signature) {
  ensure_sodium();
  if (signature.key_id != key.key_id) throw Error("the update was signed with another key");
  if (signature.prehashed) {
    state_ = std::make_unique<State>();
    static_assert(crypto_generichash_BYTES_MAX == 64);
    crypto_generichash_init(&state_->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
  }
}

StreamVerifier::~StreamVerifier() = default;

void StreamVerifier::update(std::span<const std::uint8_t> chunk) {
  if (state_) {
    crypto_generichash_update(&state_->hash, chunk.data(), chunk.size());
  } else {
    whole_.insert(whole_.end(), chunk.begin(), chunk.end());  // the legacy form signs the file itself
  }
}

// Call it once, after the last chunk: finalising ends the hash state.
void StreamVerifier::finish() {
  int result = 0;
  if (state_) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_final(&state_->hash, digest.data(), digest.size());
    result = crypto_sign_verify_detached(signature_.signature.data(), digest.data(), digest.size(), key_.key.data());
  } else {
    result = crypto_sign_verify_detached(signature_.signature.data(), whole_.data(), whole_.size(), key_.key.data());
  }
  if (result != 0) throw Error("the update's signature does not match the download");

  // The trusted comment is signed together with the file signature.
  std::vector<std::uint8_t> global(signature_.signature.begin(), signature_.signature.end());
  // The signed message is the 64 signature bytes followed directly by the comment, so a 30-byte
  // comment makes 94 bytes.
  global.insert(global.end(), signature_.trusted_comment.begin(), signature_.trusted_comment.end());
  if (crypto_sign_verify_detached(signature_.global_signature.data(), global.data(), global.size(), key_.key.data()) != 0) {
    throw Error("the update's trusted comment was tampered with");
  }
}

}  // namespace quillon::minisign
