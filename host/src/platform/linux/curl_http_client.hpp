// HTTP GET for the updater on libcurl: https only (plain http to loopback for the local
// service), redirects followed by hand so each hop passes the same rule, bounded size and
// time, and every transfer cancellable when the program closes.
#pragma once

#include <atomic>

#include "core/update/updater.hpp"

namespace quillon::gtk {

// libcurl is loaded by the first fetch (curl_library.hpp), not when the client is made.
class CurlHttpClient final : public HttpClient {
 public:
  void fetch(const HttpRequest& request, const ByteSink& sink, const DownloadProgress& progress) override;
  void cancel_all() override { cancelled_.store(true); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace quillon::gtk
