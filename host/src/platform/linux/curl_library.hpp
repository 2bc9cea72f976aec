// libcurl, loaded the first time the updater fetches rather than linked: linked, it and the TLS,
// LDAP and SSH libraries it pulls in are loaded and relocated before main() on every start, about
// 20 ms ahead of the window, for a check that runs only once the page is up.
#pragma once

#include <curl/curl.h>

namespace quillon::gtk {

// The libcurl functions the updater's client calls.
struct CurlLibrary {
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  CURLcode (*easy_perform)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// Loads and initialises libcurl on the first call (from any thread) and keeps it for the process;
// throws UpdateError when it cannot be loaded, and tries again on the next call.
const CurlLibrary& curl_library();

}  // namespace quillon::gtk
