// Arbitrary message texts, and arbitrary command names and argument texts inside a
// well-formed message: the bridge answers every one of them without crashing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>

#include "core/host_commands.hpp"
#include "fake_secret_backend.hpp"

namespace {
// Members are destroyed in reverse order, so the bridge and the store go before the backend they
// were set up with. One instance serves the whole run, so anything a command changes in it carries
// over to later inputs.
struct Setup {
  quillon::testing::FakeSecretBackend backend;
  quillon::SecretStore store{backend, "Fenwarden"};
  quillon::CommandBridge bridge;
  Setup() {
    quillon::add_host_commands(bridge, store,
                               {[](const char*) -> std::optional<std::string> { return "fuzz"; }, nullptr});
  }
};
Setup& setup() {
  static Setup instance;
  return instance;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto& s = setup();
  const bool raw = input.ConsumeBool();
  std::string message;
  if (raw) {
    message = input.ConsumeRemainingBytesAsString();
  } else {
    const std::string name = input.ConsumeRandomLengthString(32);
    const std::string args = input.ConsumeRemainingBytesAsString();
    // The random name may be invalid UTF-8, which the default handler would throw on; `replace`
    // substitutes it.
    message = quillon::Json{{"command", name}}.dump(-1, ' ', false, quillon::Json::error_handler_t::replace);
    // Dropping the closing brace lets the argument text go in unescaped: name `a` and text `[1]`
    // give `{"command":"a","args":[1]}`.
    message.pop_back();
    message += ",\"args\":" + args + "}";
  }
  const auto result = s.bridge.handle(message);
  if (result.ok && quillon::Json::parse(result.payload, nullptr, false).is_discarded()) std::abort();
  return 0;
}
