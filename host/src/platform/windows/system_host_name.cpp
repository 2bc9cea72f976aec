/*
 * Reads the physical DNS host name in two calls: the first reports the size including the
 * terminator, the second fills the buffer and sets the size without it.
 */
#include "platform/windows/system_host_name.hpp"

#include <windows.h>

#include <string>

#include "platform/windows/wide_text.hpp"

namespace quillon::win {

std::optional<std::string> system_host_name() {
  DWORD size = 0;
  GetComputerNameExW(ComputerNamePhysicalDnsHostname, nullptr, &size);
  if (size == 0) return std::nullopt;
  std::wstring name(size, L'\0');
  if (GetComputerNameExW(ComputerNamePhysicalDnsHostname, name.data(), &size) == FALSE) return std::nullopt;
  name.resize(size);
  return narrow(name);
}

}  // namespace quillon::win
