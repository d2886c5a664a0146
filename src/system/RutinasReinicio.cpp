#include "system/RutinasReinicio.h"

#include <cstring>

#include "platform/Plataforma.h"
#include "system/Bitacora.h"

namespace calverin {

using namespace platform;

namespace {
Reinicio& Win() { return *Sistema().reinicio; }
}  // namespace

bool ReiniciaWindows(bool forzado) {
  const std::uint32_t opciones = forzado ? (kEWX_REBOOT | kEWX_FORCE) : kEWX_REBOOT;
  if (EsWindowsNT()) HabilitaApagado();
  AnotaBitacora(forzado ? L"Se pide a Windows que se reinicie (sin esperar a los otros programas)"
                        : L"Se pide a Windows que se reinicie");
  if (Win().ExitWindowsEx(opciones, 0)) return true;
  AnotaBitacora(L"Windows no acept\u00f3 el reinicio");
  return false;
}

bool EsWindowsNT() {
  OSVERSIONINFOA_ info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  Win().GetVersionExA(info);
  return info.dwPlatformId == kVER_PLATFORM_WIN32_NT;
}

void HabilitaApagado() {
  Manejador token = 0;
  const bool abierto = Win().OpenProcessToken(Win().GetCurrentProcess(), kTOKEN_ADJUST_PRIVILEGES | kTOKEN_QUERY, token);
  LUID_ luid{0, 0};
  Win().LookupPrivilegeValueA("", "SeShutdownPrivilege", luid);
  TOKEN_PRIVILEGES_1 nuevo{};
  nuevo.PrivilegeCount = 1;
  nuevo.Privileges[0].Luid = luid;
  nuevo.Privileges[0].Attributes = kSE_PRIVILEGE_ENABLED;
  TOKEN_PRIVILEGES_1 anterior{};
  std::uint32_t devuelta = 0;
  Win().AdjustTokenPrivileges(token, false, nuevo, 4 + 12 * nuevo.PrivilegeCount, &anterior, &devuelta);
  // The token is ours to close; the restart follows at once.
  if (abierto) Win().CloseHandle(token);
}

}  // namespace calverin
