#include "platform/linux/curl_library.hpp"

#include <dlfcn.h>

#include <string>

#include "core/update/updater.hpp"

namespace quillon::gtk {

namespace {

// The soname of libcurl's ABI 4, the one the header describes.
constexpr const char* kLibraryName = "libcurl.so.4";

template <typename Function>
void resolve(void* library, const char* name, Function& target) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) throw UpdateError(std::string("the network library has no ") + name);
  target = reinterpret_cast<Function>(symbol);
}

CurlLibrary load() {
  // Never closed: transfers and curl's own state live as long as the process.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw UpdateError(std::string("the network library could not be loaded: ") + (reason != nullptr ? reason : kLibraryName));
  }
  CurlLibrary curl{};
  resolve(library, "curl_easy_init", curl.easy_init);
  resolve(library, "curl_easy_cleanup", curl.easy_cleanup);
  resolve(library, "curl_easy_setopt", curl.easy_setopt);
  resolve(library, "curl_easy_getinfo", curl.easy_getinfo);
  resolve(library, "curl_easy_perform", curl.easy_perform);
  resolve(library, "curl_easy_strerror", curl.easy_strerror);
  resolve(library, "curl_slist_append", curl.slist_append);
  resolve(library, "curl_slist_free_all", curl.slist_free_all);
  CURLcode (*global_init)(long) = nullptr;
  resolve(library, "curl_global_init", global_init);
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw UpdateError("the network library could not start");
  return curl;
}

}  // namespace

const CurlLibrary& curl_library() {
  // A throwing initialisation leaves the static unset, so a later fetch tries again.
  static const CurlLibrary loaded = load();
  return loaded;
}

}  // namespace quillon::gtk
