// Process start on Windows: the archive and configuration are prepared on a start-up thread
// with an 8 MiB stack; then the app (core/app.hpp) gets its Credential Manager, WinHTTP and
// installer services and its window, whose message loop runs on the main thread until it closes.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "core/app.hpp"
#include "core/build_settings.hpp"
#include "core/embedded_archive.hpp"
#include "platform/windows/credential_manager_backend.hpp"
#include "platform/windows/main_window.hpp"
#include "platform/windows/nsis_installer.hpp"
#include "platform/windows/system_host_name.hpp"
#include "platform/windows/winhttp_http_client.hpp"

namespace {

constexpr int kStartupFailure = 101;
constexpr SIZE_T kStartupStack = 8U * 1024U * 1024U;

[[noreturn]] void fatal(const std::string& message, int code) {
  std::fprintf(stderr, "quillon: fatal: %s\n", message.c_str());
  std::fflush(stderr);
  std::exit(code);  // NOLINT(concurrency-mt-unsafe): single-threaded at this point
}

struct StartupJob {
  std::optional<quillon::PreparedStart> prepared;
  std::string failure;
};

DWORD WINAPI run_startup(void* data) {
  auto* job = static_cast<StartupJob*>(data);
  try {
    job->prepared = quillon::prepare_start(quillon::build_settings(), quillon::embedded_archive());
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return 0;
}

quillon::PreparedStart prepare_on_startup_thread() {
  StartupJob job;
  HANDLE thread = CreateThread(nullptr, kStartupStack, &run_startup, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) fatal("cannot create the start-up thread", kStartupFailure);
  const DWORD waited = WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (waited != WAIT_OBJECT_0) fatal("cannot join the start-up thread", kStartupFailure);
  if (!job.failure.empty() || !job.prepared) fatal("start-up failed: " + job.failure, kStartupFailure);
  return std::move(*job.prepared);
}

// COM for this thread (the web view lives in a single-threaded apartment), released at the end.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/, int show_command) {
  // The program takes no options of its own.
  quillon::PreparedStart prepared = prepare_on_startup_thread();
  const auto& settings = quillon::build_settings();
  const ComApartment com;

  quillon::win::CredentialManagerBackend secret_backend;
  quillon::win::WinHttpClient http;
  quillon::win::NsisInstaller installer;
  const DWORD main_thread = GetCurrentThreadId();
  try {
    quillon::App app(settings, std::move(prepared),
                     {secret_backend, http, installer, &quillon::win::system_host_name,
                      // The installer has started and replaces this program: end the message loop.
                      [main_thread] { PostThreadMessageW(main_thread, WM_QUIT, 0, 0); },
                      nullptr});  // no desktop notifier on Windows yet: notify answers that nothing was shown
    {
      quillon::win::MainWindow window(instance, settings, app.scheme(), app.bridge(), app.runner());
      window.show(show_command);
      MSG message{};
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    app.close();  // before the services above go: no command outlives what it uses
  } catch (const std::exception& error) {
    fatal(error.what(), 1);
  }
  return 0;
}
