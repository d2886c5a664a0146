#include "win32/RelojWin32.h"

#include <windows.h>

namespace calverin::win32 {

// GetTickCount, not GetTickCount64: the program runs on Windows XP too, and
// differences of a few seconds survive the wrap.
std::uint32_t RelojWin32::GetTickCount() { return ::GetTickCount(); }

platform::FechaHora RelojWin32::GetLocalTime() {
  SYSTEMTIME t{};
  ::GetLocalTime(&t);
  platform::FechaHora f;
  f.anio = t.wYear;
  f.mes = t.wMonth;
  f.dia = t.wDay;
  f.hora = t.wHour;
  f.minuto = t.wMinute;
  f.segundo = t.wSecond;
  return f;
}

}  // namespace calverin::win32
