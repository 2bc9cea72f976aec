/*
 * Downloads over HTTP one hop at a time, pushing the body into the caller's sink as it arrives.
 * For each hop fetch() checks the URL, makes a fresh curl handle and Transfer, and blocks in
 * easy_perform while the header, data and progress callbacks record what they see in that
 * Transfer. A redirect goes round the loop with a new URL, a complete 200 returns, and anything
 * else throws. The deadline spans all hops. Cancelling is permanent: nothing resets the flag, so
 * later fetches on the same client throw at once.
 */
#include "platform/linux/curl_http_client.hpp"

#include <cctype>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/curl_library.hpp"

namespace quillon::gtk {

namespace {

// Hops count from 0 to 5, so up to six requests are made, and a redirect from the sixth ends in
// "redirected too often".
constexpr int kMaxRedirects = 5;

struct CurlEasyCleanup {
  void operator()(CURL* handle) const noexcept { curl_library().easy_cleanup(handle); }
};
struct CurlSlistFree {
  void operator()(curl_slist* list) const noexcept { curl_library().slist_free_all(list); }
};

// State shared with libcurl's C callbacks, which must never let an exception through: a
// failure is kept here, the transfer aborted, and the failure raised after curl returns.
struct Transfer {
  const CurlLibrary* curl = nullptr;
  CURL* handle = nullptr;
  const HttpRequest* request = nullptr;
  const ByteSink* sink = nullptr;
  const DownloadProgress* progress = nullptr;
  const std::atomic<bool>* cancelled = nullptr;
  // Body bytes of a 200 answer only, so it can be compared with the announced length.
  std::uint64_t received = 0;
  // Stays empty when the server announces no length; progress then has no total and the final
  // length check is skipped.
  std::optional<std::uint64_t> total;
  bool too_large = false;
  std::exception_ptr failure;
};

// Returning anything but the byte count makes curl abort. The limit is tested before the sink sees
// the chunk: with max_bytes 100 and 90 received, 10 more bytes pass and 20 more set too_large.
std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (transfer->received + bytes > transfer->request->max_bytes) {
    transfer->too_large = true;
    return 0;  // aborts the transfer
  }
  long status = 0;
  transfer->curl->easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
  // Reported as consumed so that the transfer runs to its end and fetch() can act on the status.
  if (status != 200) return bytes;  // a redirect's or an error's body is no part of the download
  try {
    transfer->received += bytes;
    (*transfer->sink)(std::span(reinterpret_cast<const std::uint8_t*>(data), bytes));
    if (*transfer->progress) (*transfer->progress)(transfer->received, transfer->total);
  } catch (...) {
    transfer->failure = std::current_exception();
    return 0;
  }
  return bytes;
}

// Reads the value of a Content-Length line, whatever the case of its name: "Content-Length:
// 1234\r\n" gives 1234. Another header, an empty value or a non-digit gives nothing.
std::optional<std::uint64_t> content_length(std::string_view line) {
  constexpr std::string_view kLength = "content-length:";
  if (line.size() <= kLength.size()) return std::nullopt;
  for (std::size_t i = 0; i < kLength.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != kLength[i]) return std::nullopt;
  }
  std::uint64_t value = 0;
  bool digits = false;
  for (const char c : line.substr(kLength.size())) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // The bound leaves room for one more digit: a value that passes still fits in 64 bits after
    // times ten plus nine.
    if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    digits = true;
  }
  return digits ? std::optional(value) : std::nullopt;
}

// curl passes one header line per call, without a terminating NUL, hence the view built from the
// byte count.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (const auto length = content_length(std::string_view(data, bytes))) {
    transfer->total = length;
    // Refused before a byte of the body arrives.
    if (*length > transfer->request->max_bytes) {
      transfer->too_large = true;
      return 0;
    }
  }
  return bytes;
}

// curl also calls this while no data moves, so a cancel reaches a stalled transfer too.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  const auto* transfer = static_cast<const Transfer*>(user);
  return transfer->cancelled->load() ? 1 : 0;  // non-zero aborts
}

}  // namespace

void CurlHttpClient::fetch(const HttpRequest& request, const ByteSink& sink, const DownloadProgress& progress) {
  const CurlLibrary& lib = curl_library();
  // Set once, before the loop, so redirects share one time budget: with 60 s in total and 20 s
  // spent on the first hop, the second gets about 40 s.
  const auto deadline = std::chrono::steady_clock::now() + request.total_timeout;
  std::string url = request.url;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (cancelled_.load()) throw UpdateError("the program is closing");
    if (!is_allowed_update_url(url)) throw UpdateError("refused to fetch an update from " + url + " (https only)");
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Zero must not get as far as CURLOPT_TIMEOUT_MS, where it would mean no time limit.
    if (left.count() <= 0) throw UpdateError("the update server took too long to answer");
    std::unique_ptr<CURL, CurlEasyCleanup> curl(lib.easy_init());
    if (!curl) throw UpdateError("the network library could not start");
    const std::string accept_header = "Accept: " + request.accept;
    // curl keeps the pointer and does not copy the list, so the list has to live until
    // easy_perform has returned.
    std::unique_ptr<curl_slist, CurlSlistFree> headers(lib.slist_append(nullptr, accept_header.c_str()));
    Transfer transfer;
    transfer.curl = &lib;
    transfer.handle = curl.get();
    transfer.request = &request;
    transfer.sink = &sink;
    transfer.progress = &progress;
    transfer.cancelled = &cancelled_;
    char error[CURL_ERROR_SIZE] = {};
    lib.easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    lib.easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked here
    lib.easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    lib.easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &on_data);
    lib.easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    lib.easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &on_header);
    lib.easy_setopt(curl.get(), CURLOPT_HEADERDATA, &transfer);
    // Without this curl never calls on_progress, and a running transfer could not be cancelled.
    lib.easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &on_progress);
    lib.easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    lib.easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_bytes));
    lib.easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    lib.easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    lib.easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));  // the whole transfer
    lib.easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);  // give up on a stalled download
    lib.easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps curl from using signals for its timeouts, which does not go with several threads.
    lib.easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl.get(), CURLOPT_USERAGENT, "Quillon updater");

    const CURLcode result = lib.easy_perform(curl.get());
    // What the callbacks recorded comes before curl's own result: a sink that threw shows up there
    // only as a write error, and the caller should get the original exception.
    if (transfer.failure) std::rethrow_exception(transfer.failure);
    if (transfer.too_large || result == CURLE_FILESIZE_EXCEEDED) throw UpdateError("the update download is too large");
    if (result == CURLE_ABORTED_BY_CALLBACK && cancelled_.load()) throw UpdateError("the program is closing");
    if (result == CURLE_OPERATION_TIMEDOUT) throw UpdateError("the update server took too long to answer");
    if (result != CURLE_OK) {
      // The buffer starts empty, so a first character other than NUL means curl wrote a more
      // precise message than the generic one for the code.
      throw UpdateError("couldn't reach the update server: " + std::string(error[0] != '\0' ? error : lib.easy_strerror(result)));
    }
    long status = 0;
    lib.easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400) {
      char* location = nullptr;
      // With following switched off, curl reports here the absolute URL it would have gone to,
      // relative addresses already resolved. The string belongs to the handle, so it is copied
      // into url before this hop's handle is cleaned up.
      lib.easy_getinfo(curl.get(), CURLINFO_REDIRECT_URL, &location);
      if (location == nullptr) throw UpdateError("the update server sent a redirect without an address");
      url = location;
      continue;
    }
    if (status != 200) throw UpdateError("the update server answered " + std::to_string(status) + " for " + url);
    // For example, 1000 bytes announced and 800 received must not pass as a finished download.
    if (transfer.total && *transfer.total != transfer.received) throw UpdateError("the update download was cut short");
    return;
  }
  throw UpdateError("the update server redirected too often");
}

}  // namespace quillon::gtk
