#include "win32/ReinicioWin32.h"

#include <windows.h>

#include <cstddef>

namespace calverin::win32 {

using namespace platform;

// Our records are the Windows ones, byte for byte.
static_assert(sizeof(OSVERSIONINFOA_) == sizeof(OSVERSIONINFOA), "OSVERSIONINFOA");
static_assert(offsetof(OSVERSIONINFOA_, dwPlatformId) == offsetof(OSVERSIONINFOA, dwPlatformId), "dwPlatformId");
static_assert(sizeof(LUID_) == sizeof(LUID), "LUID");
static_assert(sizeof(TOKEN_PRIVILEGES_1) == sizeof(TOKEN_PRIVILEGES), "TOKEN_PRIVILEGES");
static_assert(offsetof(TOKEN_PRIVILEGES_1, Privileges) == offsetof(TOKEN_PRIVILEGES, Privileges), "Privileges");
static_assert(kVER_PLATFORM_WIN32_NT == VER_PLATFORM_WIN32_NT && kEWX_REBOOT == EWX_REBOOT &&
                  kEWX_FORCE == EWX_FORCE && kTOKEN_ADJUST_PRIVILEGES == TOKEN_ADJUST_PRIVILEGES &&
                  kTOKEN_QUERY == TOKEN_QUERY && kSE_PRIVILEGE_ENABLED == SE_PRIVILEGE_ENABLED,
              "constants");

namespace {
HANDLE H(Manejador m) { return reinterpret_cast<HANDLE>(m); }
}  // namespace

bool ReinicioWin32::GetVersionExA(OSVERSIONINFOA_& info) {
  return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
}

Manejador ReinicioWin32::GetCurrentProcess() { return reinterpret_cast<Manejador>(::GetCurrentProcess()); }

bool ReinicioWin32::OpenProcessToken(Manejador proceso, std::uint32_t acceso, Manejador& token) {
  HANDLE h = nullptr;
  if (!::OpenProcessToken(H(proceso), acceso, &h)) return false;
  token = reinterpret_cast<Manejador>(h);
  return true;
}

bool ReinicioWin32::LookupPrivilegeValueA(const std::string& sistema, const std::string& nombre, LUID_& luid) {
  return ::LookupPrivilegeValueA(sistema.empty() ? nullptr : sistema.c_str(), nombre.c_str(),
                                 reinterpret_cast<LUID*>(&luid)) != FALSE;
}

bool ReinicioWin32::AdjustTokenPrivileges(Manejador token, bool desactivarTodos, const TOKEN_PRIVILEGES_1& nuevo,
                                          std::uint32_t longitud, TOKEN_PRIVILEGES_1* anterior,
                                          std::uint32_t* longitudDevuelta) {
  TOKEN_PRIVILEGES copia;
  static_assert(sizeof copia == sizeof nuevo, "same record");
  memcpy(&copia, &nuevo, sizeof copia);
  DWORD devuelta = 0;
  const BOOL ok = ::AdjustTokenPrivileges(H(token), desactivarTodos ? TRUE : FALSE, &copia, longitud,
                                          reinterpret_cast<TOKEN_PRIVILEGES*>(anterior), &devuelta);
  if (longitudDevuelta) *longitudDevuelta = devuelta;
  return ok != FALSE;
}

bool ReinicioWin32::ExitWindowsEx(std::uint32_t opciones, std::uint32_t reservado) {
  const bool forzado = (opciones & kEWX_FORCE) != 0;
  if (forzado && aviso_) aviso_(true);
  const bool hecho = ::ExitWindowsEx(opciones, reservado) != FALSE;
  if (forzado && !hecho && aviso_) aviso_(false);
  return hecho;
}

bool ReinicioWin32::CloseHandle(Manejador h) { return ::CloseHandle(H(h)) != FALSE; }

}  // namespace calverin::win32
