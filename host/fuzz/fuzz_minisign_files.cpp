// Arbitrary signature and public-key files: parsed or refused with minisign::Error; a parsed
// signature is checked against a fixed key and must simply fail.
#include <cstdint>
#include <string_view>

#include "core/update/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace quillon::minisign;
  try {
    const Signature signature = parse_signature_file(text);
    PublicKey key;
    key.key_id = signature.key_id;
    static const std::uint8_t file[] = {'q'};
    verify(key, signature, file);
  } catch (const Error&) {
  }
  try {
    (void)parse_public_key_file(text);
  } catch (const Error&) {
  }
  try {
    (void)parse_public_key_setting(text);
  } catch (const Error&) {
  }
  return 0;
}
