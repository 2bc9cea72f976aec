/*
 * Answers a web view's requests on a custom URI scheme out of the UI archive. install() gives
 * WebKit a bare pointer to the object, on_request() turns that pointer back into the object, and
 * answer() does the work: look up the path, decompress the entry, then finish the request with a
 * body and headers or with an error. The decompressed bytes are handed on without another copy,
 * from vector to GBytes to input stream.
 */
#include "platform/linux/app_scheme.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <vector>

#include "core/asset_lookup.hpp"
#include "platform/linux/glib_handles.hpp"

namespace quillon::gtk {

namespace {

struct SoupHeadersUnref {
  void operator()(SoupMessageHeaders* headers) const noexcept { soup_message_headers_unref(headers); }
};

// The vector moves to the heap so that the GBytes can point straight into its storage; the free
// function deletes it with the last reference. Start and size are read before release() because
// the order in which call arguments are evaluated is unspecified.
GBytes* bytes_from(std::vector<std::uint8_t> data) {
  auto owner = std::make_unique<std::vector<std::uint8_t>>(std::move(data));
  const auto* start = owner->data();
  const auto size = owner->size();
  return g_bytes_new_with_free_func(start, size,
                                    [](gpointer holder) { delete static_cast<std::vector<std::uint8_t>*>(holder); },
                                    owner.release());
}

}  // namespace

void AppScheme::install(WebKitWebContext* context, const char* scheme) {
  webkit_web_context_register_uri_scheme(context, scheme, &AppScheme::on_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<const AppScheme*>(self)->answer(request);
}

void AppScheme::answer(WebKitURISchemeRequest* request) const {
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  // Unescaping gives null for a malformed escape, which is then looked up as the empty path;
  // "a%20b" becomes "a b".
  CharPtr path(g_uri_unescape_string(raw_path != nullptr ? raw_path : "", nullptr));
  const auto entry = lookup_asset(archive_, path ? path.get() : "");
  std::vector<std::uint8_t> body;
  try {
    // Thrown inside the try so that a missing entry ends the request the same way as a failed
    // decompression.
    if (!entry) throw std::runtime_error("the UI archive has no start document");
    body = decompress(*entry);
  } catch (const std::exception& failure) {
    ErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, failure.what()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }

  // Read before the move below empties the vector.
  const auto length = static_cast<gint64>(body.size());
  GBytes* bytes = bytes_from(std::move(body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream holds its own reference to the bytes, so ours can go.
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  const std::string type(content_type(entry->kind));
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());

  // Response headers pass to the response (transfer full).
  std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_append(headers.get(), "Content-Type", type.c_str());
  soup_message_headers_append(headers.get(), "X-Content-Type-Options", "nosniff");
  if (entry->key == kStartDocumentKey) {
    soup_message_headers_append(headers.get(), "Content-Security-Policy", content_policy_.c_str());
    soup_message_headers_append(headers.get(), "Cache-Control", "no-store");
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  // Reached only after a served answer; the error path has returned by now.
  if (observer_) observer_(entry->key);
}

}  // namespace quillon::gtk
