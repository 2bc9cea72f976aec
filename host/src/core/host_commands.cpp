#include "core/host_commands.hpp"

namespace quillon {

namespace {

Json secret_get(SecretStore& secrets, const Json& args) {
  auto value = secrets.get(text_argument(args, "name"));
  if (!value) return nullptr;
  return Json(std::string(value->view()));  // the bridge wipes the reply text after sending
}

}  // namespace

void add_host_commands(CommandBridge& bridge, SecretStore& secrets, ComputerNameSources names) {
  bridge.add("computer_name", [names = std::move(names)](const Json&) -> Json {
    auto name = computer_name(names);
    return name ? Json(*name) : Json(nullptr);
  });
  bridge.add("secret_get", [&secrets](const Json& args) { return secret_get(secrets, args); });
  bridge.add("secret_set", [&secrets](const Json& args) -> Json {
    secrets.set(text_argument(args, "name"), text_argument(args, "value"));
    return nullptr;
  });
  bridge.add("secret_delete", [&secrets](const Json& args) -> Json {
    secrets.remove(text_argument(args, "name"));
    return nullptr;
  });
}

}  // namespace quillon
