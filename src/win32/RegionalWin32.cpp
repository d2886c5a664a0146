#include "win32/RegionalWin32.h"

#include <windows.h>

namespace calverin::win32 {

std::string RegionalWin32::GetLocaleInfoA(std::uint32_t localidad, std::uint32_t dato) {
  const int n = ::GetLocaleInfoA(localidad, dato, nullptr, 0);
  if (n <= 0) return std::string();
  std::string r(static_cast<std::size_t>(n), '\0');
  if (::GetLocaleInfoA(localidad, dato, r.data(), n) <= 0) return std::string();
  r.resize(static_cast<std::size_t>(n - 1));  // less its NUL
  return r;
}

}  // namespace calverin::win32
