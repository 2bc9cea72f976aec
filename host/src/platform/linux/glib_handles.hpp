// Owning handles for the GLib/GObject values the host keeps, so every ref is released once.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace quillon::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes an extra reference: for objects borrowed from a signal that we keep beyond it.
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GErrorFree {
  void operator()(GError* error) const noexcept {
    if (error != nullptr) g_error_free(error);
  }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
using CharPtr = std::unique_ptr<gchar, GFree>;

// Borrowed out-parameter for GError**: `call(..., ErrorOut(error))`.
class ErrorOut {
 public:
  explicit ErrorOut(ErrorPtr& target) : target_(target) {}
  ErrorOut(const ErrorOut&) = delete;
  ErrorOut& operator=(const ErrorOut&) = delete;
  ~ErrorOut() { target_.reset(raw_); }
  operator GError**() noexcept { return &raw_; }  // NOLINT(google-explicit-constructor)

 private:
  ErrorPtr& target_;
  GError* raw_ = nullptr;
};

inline std::string error_text(const ErrorPtr& error, const char* fallback) {
  return error && error->message != nullptr ? std::string(error->message) : std::string(fallback);
}

}  // namespace quillon::gtk
