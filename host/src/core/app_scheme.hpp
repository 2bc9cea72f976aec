// The app origin (e.g. quillon://app/) served from the embedded UI archive. The platform's web
// view hands each request's raw path here and sends back what `answer` returns.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/app_request.hpp"
#include "core/archive.hpp"

namespace quillon {

class AppScheme {
 public:
  AppScheme(const Archive& archive, std::string content_policy)
      : archive_(archive), content_policy_(std::move(content_policy)) {}

  // Never throws.
  AppResponse answer(std::string_view raw_path) const noexcept {
    return answer_app_request(archive_, content_policy_, raw_path);
  }

  // Called after each answer sent, with the archive key served (the start-up benchmark uses it).
  void on_served(std::function<void(std::string_view key)> observer) { observer_ = std::move(observer); }
  void served(std::string_view key) const {
    if (observer_) observer_(key);
  }

 private:
  const Archive& archive_;
  std::string content_policy_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace quillon
