// Process start on Linux: the archive and configuration are prepared on a start-up thread
// with a large stack; then the app (core/app.hpp) gets its GTK, libsecret and curl services and
// its window, which runs on the main thread until it is closed.
#include <gtk/gtk.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app.hpp"
#include "core/asset_lookup.hpp"
#include "core/build_settings.hpp"
#include "core/command_bridge.hpp"
#include "core/embedded_archive.hpp"
#include "core/host_commands.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/desktop_notifier.hpp"
#include "platform/linux/libsecret_backend.hpp"
#include "platform/linux/main_window.hpp"
#include "platform/linux/self_replace_installer.hpp"
#include "platform/linux/system_host_name.hpp"

namespace {

constexpr int kStartupFailure = 101;
constexpr std::size_t kStartupStack = 8U * 1024U * 1024U;

[[noreturn]] void fatal(const std::string& message, int code) {
  std::fprintf(stderr, "quillon: fatal: %s\n", message.c_str());
  std::exit(code);  // NOLINT(concurrency-mt-unsafe): single-threaded at this point
}

struct StartupJob {
  std::optional<quillon::PreparedStart> prepared;
  std::string failure;
};

void* run_startup(void* data) {
  auto* job = static_cast<StartupJob*>(data);
  try {
    job->prepared = quillon::prepare_start(quillon::build_settings(), quillon::embedded_archive());
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

quillon::PreparedStart prepare_on_startup_thread() {
  StartupJob job;
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kStartupStack) != 0 ||
      pthread_create(&thread, &attributes, &run_startup, &job) != 0) {
    fatal("cannot create the start-up thread", kStartupFailure);
  }
  pthread_attr_destroy(&attributes);
  if (pthread_join(thread, nullptr) != 0) fatal("cannot join the start-up thread", kStartupFailure);
  if (!job.failure.empty() || !job.prepared) fatal("start-up failed: " + job.failure, kStartupFailure);
  return std::move(*job.prepared);
}

#ifdef QUILLON_STARTUP_PROBE
// Benchmark builds only. Reports "painted" once the sign-in form's token field has been painted. Given a sign-in
// (QUILLON_PROBE_SIGN_IN="username token"), it then fills the program's own form the way typing would, submits it,
// and reports "bots" once the bots page has drawn QUILLON_PROBE_BOTS rows (200 by default), scrolling its list.
// With `trace`, it also posts the page's own timings once the form's frames have been drawn (see StartupTrace).
std::string startup_probe_script(const char* sign_in, const char* bots, bool trace) {
  quillon::Json given = nullptr;
  if (sign_in != nullptr) {
    const std::string text(sign_in);
    const auto space = text.find(' ');
    given = {{"username", text.substr(0, space)},
             {"token", space == std::string::npos ? "" : text.substr(space + 1)},
             {"bots", bots != nullptr ? std::atoi(bots) : 200}};
  }
  return "(() => { const signIn = " + given.dump() + ", trace = " + (trace ? "true" : "false") + R"js(;
const post = (text) => requestAnimationFrame(() => requestAnimationFrame(() =>
  window.webkit.messageHandlers.quillonStartupProbe.postMessage(text)));
// Milliseconds since the page's time origin; the host turns them into times since its own start.
const postTimings = (found) => requestAnimationFrame(() => { const firstFrame = performance.now(); requestAnimationFrame(() => {
  const navigation = performance.getEntriesByType('navigation')[0];
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  window.webkit.messageHandlers.quillonStartupProbe.postMessage('timings ' + JSON.stringify({
    origin: performance.timeOrigin, 'document received': navigation?.responseEnd, 'form found': found,
    'DOMContentLoaded': navigation?.domContentLoadedEventStart, 'first contentful paint': paint?.startTime,
    'first frame': firstFrame, 'second frame': performance.now() }));
}); });
let step = 'paint';
const type = (name, value) => {
  const input = document.querySelector(`#root input[name="${name}"]`);
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
};
const check = () => {
  if (step === 'paint' && document.querySelector('input[type=password]') && document.querySelector('button[type=submit]')) {
    if (trace) postTimings(performance.now());
    post('painted');
    step = signIn ? 'fill' : 'done';
  }
  if (step === 'fill' && !document.getElementById('start-screen') && document.querySelector('#root input[name="token"]')) {
    type('username', signIn.username);
    type('token', signIn.token);
    step = 'submit';
  }
  const button = document.querySelector('#root button[type=submit]');
  if (step === 'submit' && button && !button.disabled) {
    button.click();
    step = 'bots';
  }
  if (step === 'bots') {
    // The list draws only the rows near the view: scroll it through so that every row has been drawn once.
    for (const row of document.querySelectorAll('#root [data-bot-id]')) seen.add(row.dataset.botId);
    if (seen.size >= signIn.bots) {
      post('bots');
      step = 'done';
    } else if (seen.size > 0 && !scrolling) {
      scrolling = true;
      const area = [...ancestors(document.querySelector('#root [data-bot-id]'))].find((element) =>
        /auto|scroll/.test(getComputedStyle(element).overflowY)) ?? document.scrollingElement;
      const scroll = () => { area.scrollTop += 400; if (step === 'bots') requestAnimationFrame(scroll); };
      requestAnimationFrame(scroll);
    }
  }
  return step === 'done';
};
function* ancestors(element) { for (let node = element.parentElement; node; node = node.parentElement) yield node; }
const seen = new Set();
let scrolling = false;
// Watched from the document's start: the start document draws the form before its scripts have run.
const watch = new MutationObserver(() => { if (check()) watch.disconnect(); });
watch.observe(document, { childList: true, subtree: true, attributes: true }); })();)js";
}

// Benchmark builds only, with QUILLON_STARTUP_TRACE set: one standard error line per step of the start, in
// milliseconds since main(), and the page's own timings on the same clock, to tell where the start's time goes.
// "main" gives the wall clock at main() too, so a harness that knows when it spawned the process sees the
// time before main() (the loader, libraries' constructors).
class StartupTrace {
 public:
  StartupTrace() : on_(std::getenv("QUILLON_STARTUP_TRACE") != nullptr) {
    if (on_) std::fprintf(stderr, "startup-trace: main at %.3f ms wall clock\n", static_cast<double>(wall_start_us_) / 1000.0);
  }
  bool on() const { return on_; }
  void mark(const char* step) const {
    if (on_) std::fprintf(stderr, "startup-trace: %s after %.3f ms\n", step, since_start_ms(g_get_real_time()));
  }
  // The probe's "timings" message: page times relative to its time origin (a wall clock time).
  void page_timings(const std::string& json) const {
    const auto timings = quillon::Json::parse(json, nullptr, false);
    if (!on_ || !timings.is_object() || !timings.contains("origin") || !timings["origin"].is_number()) return;
    const double origin_ms = timings["origin"].get<double>();
    std::vector<std::pair<double, std::string>> steps{{origin_ms - since_epoch_start_ms(), "time origin"}};
    for (const auto& [name, value] : timings.items()) {
      if (name != "origin" && value.is_number()) steps.emplace_back(origin_ms + value.get<double>() - since_epoch_start_ms(), name);
    }
    std::sort(steps.begin(), steps.end());
    for (const auto& [after, name] : steps) std::fprintf(stderr, "startup-trace: page %s after %.3f ms\n", name.c_str(), after);
  }

 private:
  double since_start_ms(gint64 wall_us) const { return static_cast<double>(wall_us - wall_start_us_) / 1000.0; }
  double since_epoch_start_ms() const { return static_cast<double>(wall_start_us_) / 1000.0; }

  gint64 wall_start_us_ = g_get_real_time();
  bool on_;
};
#endif

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
#ifdef QUILLON_STARTUP_PROBE
  const auto started = std::chrono::steady_clock::now();
  const StartupTrace trace;
#endif
  // The program takes no options: GTK is not handed the command line either.
  quillon::PreparedStart prepared = prepare_on_startup_thread();
#ifdef QUILLON_STARTUP_PROBE
  trace.mark("archive opened");
#endif
  const auto& settings = quillon::build_settings();

  const std::string app_id(settings.app_id);
  const std::string product(settings.product_name);
  g_set_prgname(app_id.c_str());  // the desktop's application id and window class
  g_set_application_name(product.c_str());
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    fatal("cannot open a display (start it inside a desktop session, or under xvfb-run)", 1);
  }
#ifdef QUILLON_STARTUP_PROBE
  trace.mark("display opened");
#endif

  quillon::gtk::LibsecretBackend secret_backend(std::string(settings.product_name) + " sign-in");
  quillon::gtk::CurlHttpClient http;
  quillon::gtk::SelfReplaceInstaller installer;
  // A clicked notification brings the window up and tells the page which one (the window exists by then).
  quillon::gtk::MainWindow* shown_window = nullptr;
  quillon::gtk::DesktopNotifier notifier(app_id, [&shown_window](const std::string& id) {
    if (shown_window == nullptr) return;
    shown_window->present();
    shown_window->run_in_page(quillon::notice_activated_script(id));
  });
  quillon::App app(settings, std::move(prepared),
                   {secret_backend, http, installer, &quillon::gtk::system_host_name,
                    // After an install the new version is already running: close this one from the main thread.
                    [] { g_idle_add([](gpointer) { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr); },
                    &notifier});

#ifdef QUILLON_STARTUP_PROBE
  trace.mark("services made");
#endif
  quillon::gtk::MainWindow window(settings, app.scheme(), app.bridge(), app.runner());
  shown_window = &window;
#ifdef QUILLON_STARTUP_PROBE
  trace.mark("window made, start document asked for");
  // Benchmark builds only: report when the start document has been served, when the sign-in screen
  // has been painted and, when asked to sign in, when the bots page has drawn its rows; then quit.
  app.scheme().on_served([started, &trace](std::string_view key) {
    if (key != quillon::kStartDocumentKey) {
      if (trace.on()) trace.mark(("served " + std::string(key)).c_str());
      return;
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
    std::fprintf(stderr, "startup-probe: start document served after %.3f ms\n", elapsed.count());
  });
  const char* probe_sign_in = std::getenv("QUILLON_PROBE_SIGN_IN");
  window.add_probe(startup_probe_script(probe_sign_in, std::getenv("QUILLON_PROBE_BOTS"), trace.on()),
                   [started, &trace, signs_in = probe_sign_in != nullptr](const std::string& step) {
                     if (step.starts_with("timings ")) {
                       trace.page_timings(step.substr(std::string_view("timings ").size()));
                       return;
                     }
                     const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
                     std::fprintf(stderr, "startup-probe: %s after %.3f ms\n", step.c_str(), elapsed.count());
                     if (step == "bots" || (step == "painted" && !signs_in)) gtk_main_quit();
                   });
#endif
  window.show();
#ifdef QUILLON_STARTUP_PROBE
  trace.mark("window shown");
#endif
  gtk_main();
  app.close();  // before the services above go: no command outlives what it uses
  return 0;
}
