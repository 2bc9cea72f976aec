// HTTP GET for the updater on libcurl: https only (plain http to loopback for the local
// service), redirects followed by hand so each hop passes the same rule, bounded size.
#pragma once

#include "core/update/updater.hpp"

namespace quillon::gtk {

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  std::vector<std::uint8_t> get(const std::string& url, const std::string& accept,
                                const DownloadProgress& progress) override;
};

}  // namespace quillon::gtk
