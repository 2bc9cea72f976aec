// The one kind of failure whose text the page receives: every error the commands define
// (argument errors, the secret store's, the updater's) derives from it. Any other exception
// is a fault of the host: the page gets kGenericCommandError, the detail goes to the log.
#pragma once

#include <stdexcept>

namespace quillon {

class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kGenericCommandError = "something went wrong in the app; please try again";

}  // namespace quillon
