/*
 * Reads the kernel's host name through gethostname; the buffer's last byte stays zero, so the text
 * is terminated.
 */
#include "platform/linux/system_host_name.hpp"

#include <unistd.h>

#include <array>

namespace quillon::gtk {

std::optional<std::string> system_host_name() {
  std::array<char, 256> buffer{};
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace quillon::gtk
