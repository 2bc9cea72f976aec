// Serves the app origin (e.g. quillon://app/) from the embedded UI archive.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/archive.hpp"

namespace quillon::gtk {

class AppScheme {
 public:
  AppScheme(const Archive& archive, std::string content_policy) : archive_(archive), content_policy_(std::move(content_policy)) {}

  // Registers the scheme on the context and marks it secure and CORS-enabled. The object
  // must outlive the context.
  void install(WebKitWebContext* context, const char* scheme);

  // Called after each answer with the archive key served (the start-up benchmark uses it).
  void on_served(std::function<void(std::string_view key)> observer) { observer_ = std::move(observer); }

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void answer(WebKitURISchemeRequest* request) const;

  const Archive& archive_;
  std::string content_policy_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace quillon::gtk
