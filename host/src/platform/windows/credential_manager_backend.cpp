/*
 * Stores, reads and deletes secrets as generic credentials. A credential is looked up by the key's
 * target alone; the key's user is saved with it and names the secret in error messages. Values are
 * UTF-8 for the caller and UTF-16 in the store, so write and read convert in opposite directions
 * and reject text that does not convert. An absent credential is a normal result for read and
 * remove; other system failures become SecretError.
 */
#include "platform/windows/credential_manager_backend.hpp"

#include <windows.h>
#include <wincred.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/secure_memory.hpp"
#include "platform/windows/wide_text.hpp"

namespace quillon::win {

namespace {

constexpr wchar_t kComment[] = L"Kept by Quillon for its sign-in";

struct CredentialFree {
  // Zeroes the blob before CredFree, because freeing the memory would leave the secret's bytes in
  // it. The blob may be null for an empty secret.
  void operator()(CREDENTIALW* credential) const noexcept {
    if (credential->CredentialBlob != nullptr) SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
  }
};

// UTF-16 code units that are zeroed when they go.
class WideSecret {
 public:
  WideSecret() = default;
  WideSecret(const WideSecret&) = delete;
  WideSecret& operator=(const WideSecret&) = delete;
  // Zeroes the units the vector holds at the end, also when an exception unwinds. Size it once:
  // growing it later could move the data and leave the old block unzeroed.
  ~WideSecret() { SecureZeroMemory(units_.data(), units_.size() * sizeof(wchar_t)); }
  std::vector<wchar_t>& units() { return units_; }

 private:
  std::vector<wchar_t> units_;
};

std::wstring wide_name(const std::string& name) {
  auto wide = widen(name);
  if (!wide) throw SecretError("the secret's name is not valid text");
  return *wide;
}

}  // namespace

std::optional<SecretText> CredentialManagerBackend::read(const SecretKey& key) {
  const std::wstring target = wide_name(key.target);
  CREDENTIALW* raw = nullptr;
  if (CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &raw) == FALSE) {
    // Taken before the error text is built, since later calls may overwrite the thread's last
    // error.
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return std::nullopt;
    throw SecretError(system_error_text("the Credential Manager could not read the secret " + key.user, error));
  }
  const std::unique_ptr<CREDENTIALW, CredentialFree> credential(raw);
  const DWORD bytes = credential->CredentialBlobSize;
  // UTF-16 units take two bytes, so an odd count, such as 7, cannot be text that write stored.
  if (bytes % 2 != 0) throw SecretError("the stored secret " + key.user + " has a bad encoding");
  // An empty secret exists and differs from a missing one, which gives nullopt. It must return
  // here, as the conversion below fails on a length of zero.
  if (bytes == 0) return SecretText(std::string_view());
  const int units = static_cast<int>(bytes / 2);
  // The blob is not aligned for wchar_t: copy it first.
  WideSecret wide;
  wide.units().resize(static_cast<std::size_t>(units));
  std::memcpy(wide.units().data(), credential->CredentialBlob, bytes);
  // The first call measures and the second fills. An unpaired surrogate makes the measurement
  // zero, which is reported as a bad encoding.
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.units().data(), units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) throw SecretError("the stored secret " + key.user + " has a bad encoding");
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.units().data(), units, text.data(), length, nullptr, nullptr);
  SecretText secret(text);
  // The intermediate UTF-8 string is wiped here; the destructors zero the wide copy and the blob.
  wipe(text);
  return secret;
}

void CredentialManagerBackend::write(const SecretKey& key, std::string_view value) {
  const std::wstring target = wide_name(key.target);
  const std::wstring user = wide_name(key.user);
  WideSecret wide;
  // An empty value skips the conversion, which rejects a zero length, and is stored as a null blob
  // of size 0.
  if (!value.empty()) {
    const int size = static_cast<int>(value.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, value.data(), size, nullptr, 0);
    if (units <= 0) throw SecretError("the secret " + key.user + " is not valid text");
    wide.units().resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, value.data(), size, wide.units().data(), units);
  }
  const std::size_t bytes = wide.units().size() * sizeof(wchar_t);
  // The limit applies to the UTF-16 size, not to the UTF-8 length: 100 ASCII letters count as 200
  // bytes here.
  if (bytes > kMaxSecretUtf16Units * 2) {
    throw SecretError("the secret " + key.user + " is too long (" + std::to_string(bytes) +
                      " bytes; the store keeps at most 2560)");
  }
  std::wstring comment(kComment);
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = const_cast<wchar_t*>(target.c_str());
  credential.UserName = const_cast<wchar_t*>(user.c_str());
  credential.Comment = comment.data();
  credential.CredentialBlobSize = static_cast<DWORD>(bytes);
  credential.CredentialBlob = bytes > 0 ? reinterpret_cast<BYTE*>(wide.units().data()) : nullptr;
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  if (CredWriteW(&credential, 0) == FALSE) {
    throw SecretError(system_error_text("the Credential Manager refused the secret " + key.user, GetLastError()));
  }
}

void CredentialManagerBackend::remove(const SecretKey& key) {
  const std::wstring target = wide_name(key.target);
  if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) == FALSE) {
    const DWORD error = GetLastError();
    if (error == ERROR_NOT_FOUND) return;  // nothing to remove counts as done
    throw SecretError(system_error_text("the Credential Manager could not remove the secret " + key.user, error));
  }
}

}  // namespace quillon::win
