/*
 * Downloads one URL over WinHTTP for the updater, blocking the calling thread while the library
 * itself works asynchronously. fetch opens a fresh session, connection and AsyncRequest for each
 * redirect hop, then goes through send, receive, status, headers and body in that order. Each of
 * the send, receive and read steps is a starting() call, one WinHTTP call and a wait(). on_status
 * records the outcome in a heap State and signals the event that wait() sleeps on. cancel_all
 * wakes the waits from another thread, and every failure leaves as an UpdateError.
 */
#include "platform/windows/winhttp_http_client.hpp"

#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/windows/wide_text.hpp"

namespace quillon::win {

namespace {

// Counts redirects, not requests: hops 0 to 5 allow six requests, and a sixth redirect ends in the
// error after the loop.
constexpr int kMaxRedirects = 5;
constexpr DWORD kConnectTimeoutMs = 20'000;

using Clock = std::chrono::steady_clock;

// WinHTTP handles need WinHttpCloseHandle, not CloseHandle or delete; unique_ptr skips the call
// for a null handle.
struct InternetClose {
  void operator()(void* handle) const noexcept { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetClose>;

// One request in WinHTTP's asynchronous mode. Each step is started, then waited for until it
// completes, the deadline passes or the client is cancelled. What WinHTTP may still write to
// after a step was given up (the events, the read buffer) is owned by WinHTTP's handle and
// freed by its last callback, so giving up never waits for the server.
class AsyncRequest {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // Takes the session and connection along: they close with the request.
  AsyncRequest(InternetHandle session, InternetHandle connection_handle, const std::wstring& path, bool secure)
      : session_(std::move(session)), connection_(std::move(connection_handle)) {
    HINTERNET connection = connection_.get();
    // Held by a unique_ptr until the request handle exists, so both throws below free it; no
    // callback could do so yet.
    auto state = std::make_unique<State>();
    if (state->completed == nullptr) throw UpdateError("the network library could not start");
    handle_ = WinHttpOpenRequest(connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 secure ? WINHTTP_FLAG_SECURE : 0);
    if (handle_ == nullptr) throw UpdateError(system_error_text("couldn't reach the update server", GetLastError()));
    state_ = state.release();  // from here on freed by on_status when the handle closes
    // The option's value is the pointer itself, hence its address here. It is set before the
    // callback is registered, so the closing callback gets the State it has to delete.
    WinHttpSetOption(handle_, WINHTTP_OPTION_CONTEXT_VALUE, &state_, sizeof state_);
    WinHttpSetStatusCallback(handle_, &AsyncRequest::on_status,
                             WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES, 0);
  }
  // A copy would close the same request handle twice.
  AsyncRequest(const AsyncRequest&) = delete;
  AsyncRequest& operator=(const AsyncRequest&) = delete;
  // A request given up in the middle of a step may make WinHTTP wait for the server before its handles
  // close (Wine's does): then they close on a thread of their own, and the caller goes on at once.
  ~AsyncRequest() {
    // With no step pending the request closes here, and the members follow in reverse order of
    // declaration: connection, then session.
    if (idle_) {
      WinHttpCloseHandle(handle_);
      return;
    }
    // The lambda owns the three handles and never touches this object, which is gone by the time
    // the thread gets far. It closes child before parent, and on_status frees the State.
    std::thread([request = handle_, connection = std::move(connection_), session = std::move(session_)]() mutable {
      WinHttpCloseHandle(request);
      connection.reset();
      session.reset();
    }).detach();
  }

  HINTERNET get() const { return handle_; }
  std::uint8_t* buffer() const { return state_->buffer.data(); }

  // Waits for the step just started; returns the bytes it read (for a read).
  // Call before starting each step.
  void starting() { idle_ = false; }

  DWORD wait(HANDLE cancel_event, Clock::time_point deadline, const std::atomic<bool>& cancelled) {
    // The order matters: index 1 is the cancel event. If both events are set, the wait reports
    // index 0, so the cancelled flag is tested as well.
    const HANDLE events[] = {state_->completed, cancel_event};
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, milliseconds_left(deadline));
    if (woken == WAIT_OBJECT_0 + 1 || cancelled.load()) throw UpdateError("the program is closing");
    if (woken == WAIT_TIMEOUT) throw UpdateError("the update server took too long to answer");
    // Reached only once the step has completed. The throws above leave idle_ false, which sends
    // the destructor down its separate-thread path; a step that completed with an error still
    // counts as idle.
    idle_ = true;
    if (state_->error != 0) fail(state_->error, cancelled, deadline);
    return state_->bytes;
  }

  static DWORD milliseconds_left(Clock::time_point deadline);
  // Throws the text for a failed step: cancelled, timed out, or the system's reason.
  [[noreturn]] static void fail(DWORD error, const std::atomic<bool>& cancelled, Clock::time_point deadline);

 private:
  struct State {
    // Auto-reset and initially unset: each successful wait consumes one completion, so the next
    // step can't be woken by the previous one.
    State() : completed(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
      if (completed != nullptr) CloseHandle(completed);
    }
    HANDLE completed;
    DWORD error = 0;
    DWORD bytes = 0;
    // Lives in State, not in AsyncRequest, because an abandoned read may still write here after
    // the AsyncRequest is destroyed.
    std::array<std::uint8_t, kBufferSize> buffer{};
  };

  // Runs on WinHTTP's threads, possibly after the AsyncRequest is gone, so it is static and
  // touches nothing but the State passed as context.
  static void CALLBACK on_status(HINTERNET /*handle*/, DWORD_PTR context, DWORD status, void* info, DWORD length) {
    auto* state = reinterpret_cast<State*>(context);
    if (state == nullptr) return;
    const auto complete = [state](DWORD error, DWORD bytes) {
      state->error = error;
      state->bytes = bytes;
      SetEvent(state->completed);  // the waiting thread reads the two fields after this
    };
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        complete(0, 0);
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        // For a finished read, length is the number of bytes placed in the buffer; 0 marks the end
        // of the body.
        complete(0, length);
        break;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        complete(static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError, 0);
        break;
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        // No code may use state after this, which is why closing the request handle has to be the
        // owner's last act.
        delete state;  // the last callback for this handle
        break;
      default:
        break;
    }
  }

  InternetHandle session_;
  InternetHandle connection_;
  HINTERNET handle_ = nullptr;
  State* state_ = nullptr;
  bool idle_ = true;  // no step pending
};

DWORD AsyncRequest::milliseconds_left(Clock::time_point deadline) {
  // Rounds down to whole milliseconds, so 0.4 ms left counts as 0 and throws. Callers therefore
  // never start a wait with a zero timeout.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (left <= 0) throw UpdateError("the update server took too long to answer");
  // The cap keeps the result below INFINITE (0xFFFFFFFF), which would wait forever, and lets fetch
  // cast it to int without going negative.
  return static_cast<DWORD>(std::min<long long>(left, 0x7fffffff));
}

// Asks twice: first for the size, then for the text. The first size includes the terminating null
// and the second doesn't, hence the final resize: "512" needs 8 bytes, giving 4 characters, then
// reports 6 and shrinks to 3. A header that is absent gives nothing.
std::optional<std::wstring> header(HINTERNET request, DWORD query) {
  DWORD bytes = 0;
  WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &bytes, WINHTTP_NO_HEADER_INDEX);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &bytes, WINHTTP_NO_HEADER_INDEX) == FALSE) {
    return std::nullopt;
  }
  value.resize(bytes / sizeof(wchar_t));
  return value;
}

// Gives nothing for text without digits or with other characters; fetch then treats the size as
// unknown and relies on its running count.
std::optional<std::uint64_t> parse_length(const std::wstring& text) {
  std::uint64_t value = 0;
  bool digits = false;
  for (const wchar_t c : text) {
    if (c == L' ') continue;
    // Tested before multiplying: the largest value let through is 1844674407370955160, and ten
    // times that plus 9 still fits in 64 bits.
    if (c < L'0' || c > L'9' || value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    digits = true;
  }
  return digits ? std::optional(value) : std::nullopt;
}

// A Location header made absolute against the address that answered with it.
std::string redirect_target(const std::string& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const auto scheme_end = from.find("://");
  const auto path_start = from.find('/', scheme_end + 3);
  const std::string origin = path_start == std::string::npos ? from : from.substr(0, path_start);
  // Must come before the single-slash test, which would match too. "//b.example/z" keeps only the
  // "https:" of the old address.
  if (location.starts_with("//")) return from.substr(0, scheme_end + 1) + location;
  if (location.starts_with("/")) return origin + location;
  return origin + "/" + location;
}

// Cancellation is tested first, since closing the program can make a step fail with some unrelated
// error code.
void AsyncRequest::fail(DWORD error, const std::atomic<bool>& cancelled, Clock::time_point deadline) {
  if (cancelled.load()) throw UpdateError("the program is closing");  // its handle was closed under it
  // WinHTTP's own timeout code, or the socket's where WinHTTP passes that on (Wine does).
  if (error == ERROR_WINHTTP_TIMEOUT || error == WSAETIMEDOUT || Clock::now() >= deadline) {
    throw UpdateError("the update server took too long to answer");
  }
  throw UpdateError(system_error_text("couldn't reach the update server", error));
}

}  // namespace

WinHttpClient::WinHttpClient() : cancel_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WinHttpClient::~WinHttpClient() {
  if (cancel_event_ != nullptr) CloseHandle(cancel_event_);
}

void WinHttpClient::cancel_all() {
  // The flag is never cleared, so later fetches on this client are refused too. It is set before
  // the event, so a thread woken by the event finds it true.
  cancelled_.store(true);
  if (cancel_event_ != nullptr) SetEvent(cancel_event_);
}

void WinHttpClient::fetch(const HttpRequest& request, const ByteSink& sink, const DownloadProgress& progress) {
  // Fixed once for all hops, so redirects share one time budget instead of each starting a new
  // one.
  const auto deadline = Clock::now() + request.total_timeout;
  std::string url = request.url;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    if (cancelled_.load()) throw UpdateError("the program is closing");
    // Inside the loop, so a redirect's target is held to the same rule as the first address.
    if (!is_allowed_update_url(url)) throw UpdateError("refused to fetch an update from " + url + " (https only)");
    const DWORD left = AsyncRequest::milliseconds_left(deadline);

    const auto wide_url = widen(url);
    if (!wide_url) throw UpdateError("the update address is not valid text");
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks WinHttpCrackUrl to point into wide_url instead of
    // copying. The parts are not null-terminated, so each is read with its length.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (WinHttpCrackUrl(wide_url->c_str(), 0, 0, &parts) == FALSE) throw UpdateError("the update address " + url + " is not valid");
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

    // The system's proxy settings; older systems lack the automatic kind.
    InternetHandle session(WinHttpOpen(L"Quillon updater", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session) {
      session.reset(WinHttpOpen(L"Quillon updater", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    }
    if (!session) throw UpdateError(system_error_text("the network library could not start", GetLastError()));
    const int step_timeout = static_cast<int>(left);
    // The order is resolve, connect, send, receive. With 60 s left connecting gets 20 s; with 5 s
    // left it gets 5 s.
    WinHttpSetTimeouts(session.get(), step_timeout, static_cast<int>(std::min(left, kConnectTimeoutMs)), step_timeout, step_timeout);
    InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection) throw UpdateError(system_error_text("couldn't reach the update server", GetLastError()));
    AsyncRequest call(std::move(session), std::move(connection), path, secure);
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;  // each hop is checked here
    WinHttpSetOption(call.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);

    const auto accept = widen("Accept: " + request.accept);
    if (!accept) throw UpdateError("the update request is not valid text");
    call.starting();
    // The length -1 tells WinHTTP that the header text is null-terminated.
    if (WinHttpSendRequest(call.get(), accept->c_str(), static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) == FALSE) {
      AsyncRequest::fail(GetLastError(), cancelled_, deadline);
    }
    call.wait(cancel_event_, deadline, cancelled_);
    call.starting();
    if (WinHttpReceiveResponse(call.get(), nullptr) == FALSE) AsyncRequest::fail(GetLastError(), cancelled_, deadline);
    call.wait(cancel_event_, deadline, cancelled_);

    // Starts at 0 so that a failed status query ends in the "answered 0" error below.
    DWORD status = 0;
    DWORD status_size = sizeof status;
    WinHttpQueryHeaders(call.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &status_size, WINHTTP_NO_HEADER_INDEX);
    if (status >= 300 && status < 400) {
      const auto location = header(call.get(), WINHTTP_QUERY_LOCATION);
      const auto location_text = location ? narrow(*location) : std::nullopt;
      if (!location_text || location_text->empty()) throw UpdateError("the update server sent a redirect without an address");
      url = redirect_target(url, *location_text);
      continue;
    }
    if (status != 200) throw UpdateError("the update server answered " + std::to_string(status) + " for " + url);

    std::optional<std::uint64_t> total;
    if (const auto length = header(call.get(), WINHTTP_QUERY_CONTENT_LENGTH)) total = parse_length(*length);
    // Refused before a byte of the body arrives.
    if (total && *total > request.max_bytes) throw UpdateError("the update download is too large");

    std::uint64_t received = 0;
    for (;;) {
      call.starting();
      if (WinHttpReadData(call.get(), call.buffer(), AsyncRequest::kBufferSize, nullptr) == FALSE) {
        AsyncRequest::fail(GetLastError(), cancelled_, deadline);
      }
      const DWORD bytes = call.wait(cancel_event_, deadline, cancelled_);
      if (bytes == 0) break;
      // Needed even after the Content-Length check, because that header may be absent or wrong. It
      // comes before sink, which therefore never receives more than max_bytes in total.
      if (received + bytes > request.max_bytes) throw UpdateError("the update download is too large");
      received += bytes;
      // The span views the buffer that the next read overwrites, so the sink must use or copy the
      // bytes before it returns.
      sink(std::span<const std::uint8_t>(call.buffer(), bytes));
      if (progress) progress(received, total);
    }
    if (total && *total != received) throw UpdateError("the update download was cut short");
    return;
  }
  throw UpdateError("the update server redirected too often");
}

}  // namespace quillon::win
