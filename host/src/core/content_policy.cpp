/*
 * Builds the text of a Content-Security-Policy from the configured service addresses. Each address
 * is first split into a lower-case scheme, host and port, and the connection sources are then
 * reassembled from those parts. Paths, queries and default ports are thereby left out of the
 * policy.
 */
#include "core/content_policy.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace quillon {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The character set leaves out spaces, semicolons and quotes, so a host can't end its directive or
// add another source to the policy. Brackets and colons are there for IPv6 literals.
bool valid_host(std::string_view host) {
  if (host.empty()) return false;
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':';
  });
}

std::string origin_text(std::string_view scheme, std::string_view host, std::string_view port) {
  std::string out = std::string(scheme) + "://" + std::string(host);
  if (!port.empty()) out += ":" + std::string(port);
  return out;
}

void add_unique(std::vector<std::string>& list, std::string value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// The start document's one inline script, allowed by its hash and nothing else: it must run before the page is first
// drawn, so it can't wait for a file of its own. The UI's tests hold this hash to the script its build writes.
constexpr std::string_view kStartDocumentScript = "'sha256-cOUMP0T21JqAh/Cyw336hSSv2gSc6lkf0PBH+kHoXgg='";

}  // namespace

std::optional<Origin> parse_origin(std::string_view url) {
  const auto sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  Origin origin;
  origin.scheme = lower(url.substr(0, sep));
  if (origin.scheme != "http" && origin.scheme != "https" && origin.scheme != "ws" && origin.scheme != "wss") {
    return std::nullopt;
  }
  std::string_view rest = url.substr(sep + 3);
  // The authority ends at the first slash, question mark or hash. With none of them, find_first_of
  // returns npos and the whole rest is kept.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (rest.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in a service address
  std::string_view host = rest;
  std::string_view port;
  const auto colon = rest.rfind(':');
  const auto bracket = rest.rfind(']');
  // A colon starts a port only when it follows any closing bracket. In "[::1]:8080" the last colon
  // is at 5 and the bracket at 4, so the port is 8080; in "[::1]" the last colon is at 2 and
  // belongs to the address.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    // A colon with nothing after it is refused, as is a port with anything but digits.
    if (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return std::nullopt;
    }
  }
  if (!valid_host(host)) return std::nullopt;
  origin.host = lower(host);
  const bool default_port = (port == "443" && (origin.scheme == "https" || origin.scheme == "wss")) ||
                            (port == "80" && (origin.scheme == "http" || origin.scheme == "ws"));
  origin.port = default_port ? "" : std::string(port);
  return origin;
}

std::string build_content_policy(const PolicyInputs& inputs) {
  const auto service = parse_origin(inputs.service_base_url);
  // parse_origin also accepts ws and wss, so the scheme is checked again here.
  if (!service || (service->scheme != "http" && service->scheme != "https")) {
    throw std::invalid_argument("the service base URL is not an http(s) address");
  }
  const auto local = parse_origin(inputs.local_service_origin);
  if (!local || local->scheme != "http") {
    throw std::invalid_argument("the local service origin is not an http address");
  }

  // Sources keep the order in which they are added, and duplicates are dropped, as when the
  // service and the local service share an origin.
  std::vector<std::string> connect{"'self'"};
  add_unique(connect, origin_text("http", local->host, local->port));
  add_unique(connect, origin_text("ws", local->host, local->port));
  // The service answers under its own host name and each alias, over the base URL's scheme
  // and the matching WebSocket scheme.
  const bool secure = service->scheme == "https";
  std::vector<std::string> hosts{service->host};
  for (auto alias : inputs.service_host_aliases) {
    // An alias with other characters is left out without an error, unlike a bad base URL, which
    // throws.
    if (valid_host(alias)) add_unique(hosts, lower(alias));
  }
  for (const auto& host : hosts) {
    add_unique(connect, origin_text(secure ? "https" : "http", host, service->port));
    add_unique(connect, origin_text(secure ? "wss" : "ws", host, service->port));
  }

  std::string connect_src;
  for (const auto& source : connect) {
    if (!connect_src.empty()) connect_src += ' ';
    connect_src += source;
  }

  std::string policy;
  const auto directive = [&policy](std::string_view name, std::string_view sources) {
    if (!policy.empty()) policy += "; ";
    policy += name;
    policy += ' ';
    policy += sources;
  };
  directive("base-uri", "'self'");
  directive("connect-src", connect_src);
  directive("default-src", "'self'");
  directive("font-src", "'self' data:");
  directive("form-action", "'none'");
  directive("frame-ancestors", "'none'");
  // The colon is added here, so the configured scheme must come without one: "quillon-file"
  // becomes "quillon-file:".
  directive("img-src", "'self' data: " + std::string(inputs.local_file_scheme) + ":");
  directive("object-src", "'none'");
  directive("script-src", "'self' " + std::string(kStartDocumentScript));
  directive("style-src", "'self' 'unsafe-inline'");
  return policy;
}

}  // namespace quillon
