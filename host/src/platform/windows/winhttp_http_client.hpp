// HTTP GET for the updater on WinHTTP, with the system's own TLS and proxy settings and the
// same rules as the Linux client: https only (plain http to loopback for the local service),
// redirects followed by hand so each hop passes that rule, bounded size and total time, and
// every transfer cancellable when the program closes. WinHTTP runs asynchronously, so every
// wait ends at the deadline or at cancel_all, whatever the server does.
#pragma once

#include <atomic>
#include <memory>

#include "core/update/updater.hpp"

namespace quillon::win {

class WinHttpClient final : public HttpClient {
 public:
  WinHttpClient();
  ~WinHttpClient() override;
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;

  void fetch(const HttpRequest& request, const ByteSink& sink, const DownloadProgress& progress) override;
  void cancel_all() override;

 private:
  std::atomic<bool> cancelled_{false};
  void* cancel_event_;  // manual-reset, set by cancel_all
};

}  // namespace quillon::win
