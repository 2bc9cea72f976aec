#include "platform/linux/curl_http_client.hpp"

#include <curl/curl.h>

#include <memory>

namespace quillon::gtk {

namespace {

constexpr int kMaxRedirects = 5;
constexpr std::uint64_t kMaxBody = 512ULL * 1024 * 1024;  // far above any build; stops a runaway body

struct CurlEasyCleanup {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct CurlSlistFree {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

struct Transfer {
  std::vector<std::uint8_t> body;
  const DownloadProgress* progress = nullptr;
  std::optional<std::uint64_t> total;
  bool too_large = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer->body.size() + bytes > kMaxBody) {
    transfer->too_large = true;
    return 0;  // aborts the transfer
  }
  transfer->body.insert(transfer->body.end(), data, data + bytes);
  if (transfer->progress != nullptr && *transfer->progress) (*transfer->progress)(transfer->body.size(), transfer->total);
  return bytes;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  constexpr std::string_view kLength = "content-length:";
  if (line.size() > kLength.size()) {
    std::string name(line.substr(0, kLength.size()));
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == kLength) {
      try {
        transfer->total = std::stoull(std::string(line.substr(kLength.size())));
      } catch (...) {
        transfer->total.reset();
      }
    }
  }
  return size * count;
}

}  // namespace

CurlHttpClient::CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

std::vector<std::uint8_t> CurlHttpClient::get(const std::string& start_url, const std::string& accept,
                                              const DownloadProgress& progress) {
  std::string url = start_url;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (!is_allowed_update_url(url)) throw UpdateError("refused to fetch an update from " + url + " (https only)");
    std::unique_ptr<CURL, CurlEasyCleanup> curl(curl_easy_init());
    if (!curl) throw UpdateError("the network library could not start");
    const std::string accept_header = "Accept: " + accept;
    std::unique_ptr<curl_slist, CurlSlistFree> headers(curl_slist_append(nullptr, accept_header.c_str()));
    Transfer transfer;
    transfer.progress = &progress;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked here
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &on_data);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);    // give up on a stalled download
    curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Quillon updater");

    const CURLcode result = curl_easy_perform(curl.get());
    if (transfer.too_large) throw UpdateError("the update download is too large");
    if (result != CURLE_OK) {
      throw UpdateError("couldn't reach the update server: " + std::string(error[0] != '\0' ? error : curl_easy_strerror(result)));
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      curl_easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
      if (location == nullptr) throw UpdateError("the update server sent a redirect without an address");
      url = location;
      continue;
    }
    if (status != 200) throw UpdateError("the update server answered " + std::to_string(status) + " for " + url);
    if (transfer.total && *transfer.total != transfer.body.size()) throw UpdateError("the update download was cut short");
    return std::move(transfer.body);
  }
  throw UpdateError("the update server redirected too often");
}

}  // namespace quillon::gtk
