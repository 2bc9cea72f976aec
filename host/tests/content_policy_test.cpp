/*
 * Pins down the content security policy text built from the service address, its aliases and the
 * local address, and the origin parsing of such addresses. The first test compares the complete
 * string, so a change to any directive, or to their order, has to be repeated there.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/content_policy.hpp"

namespace quillon {
namespace {

TEST(ContentPolicy, DerivesConnectSourcesFromTheServiceAddress) {
  const std::array<std::string_view, 1> aliases{"www.example.net"};
  // The alias is only a host name and takes its scheme from the base address, giving an https and
  // a wss source. The trailing slash of the base must not reach the policy.
  const std::string policy =
      build_content_policy({"https://api.example.net/", aliases, "http://127.0.0.1:8080", "quillon-file"});
  EXPECT_EQ(policy,
            "base-uri 'self'; "
            "connect-src 'self' http://127.0.0.1:8080 ws://127.0.0.1:8080 https://api.example.net wss://api.example.net "
            "https://www.example.net wss://www.example.net; "
            "default-src 'self'; font-src 'self' data:; form-action 'none'; frame-ancestors 'none'; "
            "img-src 'self' data: quillon-file:; object-src 'none'; "
            "script-src 'self' 'sha256-cOUMP0T21JqAh/Cyw336hSSv2gSc6lkf0PBH+kHoXgg='; style-src 'self' 'unsafe-inline'");
}

TEST(ContentPolicy, LocalServiceBaseUrlIsNotListedTwice) {
  const std::array<std::string_view, 1> aliases{"localhost"};
  // Base and local address are the same, so one http and ws pair is expected for both. The alias
  // takes over the port as well, which gives localhost:8080.
  const std::string policy = build_content_policy({"http://127.0.0.1:8080", aliases, "http://127.0.0.1:8080", "f"});
  EXPECT_NE(policy.find("connect-src 'self' http://127.0.0.1:8080 ws://127.0.0.1:8080 http://localhost:8080 "
                        "ws://localhost:8080;"),
            std::string::npos)
      << policy;
}

TEST(ContentPolicy, RefusesAddressesThatAreNotHttp) {
  // After the wrong or absent scheme come an empty host, a space, user information and a port that
  // is not a number.
  for (std::string_view base : {"ftp://x", "x", "https://", "https://a b", "https://user@host", "https://h:port"}) {
    EXPECT_THROW(build_content_policy({base, {}, "http://127.0.0.1:8080", "f"}), std::invalid_argument) << base;
  }
}

TEST(ParseOrigin, NormalisesCaseAndDefaultPorts) {
  // Port 443 is the default for https, so it is reported as empty; path and query are dropped.
  const auto origin = parse_origin("HTTPS://Api.Example.NET:443/path?q");
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin->scheme, "https");
  EXPECT_EQ(origin->host, "api.example.net");
  EXPECT_EQ(origin->port, "");
  EXPECT_EQ(parse_origin("http://[::1]:8080")->host, "[::1]");
}

}  // namespace
}  // namespace quillon
