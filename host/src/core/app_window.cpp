/*
 * Builds the app's own addresses and sorts navigation targets by them. App pages and their object
 * URLs stay, web pages need a user gesture to reach the browser, and the rest is refused.
 */
#include "core/app_window.hpp"

namespace quillon {

std::string app_origin(std::string_view scheme) { return std::string(scheme) + "://app"; }

std::string start_uri(std::string_view scheme) { return app_origin(scheme) + "/index.html"; }

bool is_app_uri(std::string_view uri, std::string_view scheme) {
  const std::string origin = app_origin(scheme);
  if (!uri.starts_with(origin)) return false;
  const std::string_view rest = uri.substr(origin.size());
  return rest.empty() || rest.front() == '/';
}

Navigation decide_navigation(std::string_view uri, bool user_gesture, std::string_view scheme) {
  if (is_app_uri(uri, scheme)) return Navigation::stay;
  // Object URLs the app made itself (a file the user saves) belong to the app origin.
  if (uri.starts_with("blob:") && is_app_uri(uri.substr(5), scheme)) return Navigation::stay;
  const bool web = uri.starts_with("https://") || uri.starts_with("http://");
  return web && user_gesture ? Navigation::open_in_browser : Navigation::refuse;
}

}  // namespace quillon
