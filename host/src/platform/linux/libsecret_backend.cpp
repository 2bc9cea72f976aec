#include "platform/linux/libsecret_backend.hpp"

#include <libsecret/secret.h>

#include <cstring>

#include "platform/linux/glib_handles.hpp"

namespace quillon::gtk {

namespace {

// The "target" attribute plays the role of the Credential Manager's target name; "user"
// its user name. Together they find exactly one entry.
const SecretSchema& schema() {
  static const SecretSchema kSchema = {
      "com.fenwarden.desktop.Secret",
      SECRET_SCHEMA_NONE,
      {
          {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
  };
  return kSchema;
}

struct SecretPasswordFree {
  void operator()(gchar* password) const noexcept { secret_password_free(password); }  // zeroes, then frees
};

}  // namespace

std::optional<SecretText> LibsecretBackend::read(const SecretKey& key) {
  ErrorPtr error;
  std::unique_ptr<gchar, SecretPasswordFree> password(secret_password_lookup_sync(
      &schema(), nullptr, ErrorOut(error), "target", key.target.c_str(), "user", key.user.c_str(), nullptr));
  if (error) throw SecretError(error_text(error, "the secret store could not be read"));
  if (!password) return std::nullopt;
  return SecretText(password.get());
}

void LibsecretBackend::write(const SecretKey& key, std::string_view value) {
  const SecretText terminated(value);  // libsecret wants a NUL-terminated text
  const std::string label = label_prefix_ + " (" + key.user + ")";
  ErrorPtr error;
  const gboolean stored =
      secret_password_store_sync(&schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), terminated.view().data(), nullptr,
                                 ErrorOut(error), "target", key.target.c_str(), "user", key.user.c_str(), nullptr);
  if (error || stored == FALSE) throw SecretError(error_text(error, "the secret store refused the secret"));
}

void LibsecretBackend::remove(const SecretKey& key) {
  ErrorPtr error;
  secret_password_clear_sync(&schema(), nullptr, ErrorOut(error), "target", key.target.c_str(), "user",
                             key.user.c_str(), nullptr);
  // FALSE without an error means there was nothing to remove, which counts as done.
  if (error) throw SecretError(error_text(error, "the secret store could not remove the secret"));
}

}  // namespace quillon::gtk
