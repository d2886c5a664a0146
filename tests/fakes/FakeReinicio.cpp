#include "fakes/FakeReinicio.h"

#include <cstring>

namespace calverin::fakes {

using namespace platform;

bool FakeReinicio::GetVersionExA(OSVERSIONINFOA_& info) {
  llamadas.push_back("GetVersionExA size=" + std::to_string(info.dwOSVersionInfoSize));
  if (fallaVersion || info.dwOSVersionInfoSize != sizeof(OSVERSIONINFOA_)) return false;
  info.dwMajorVersion = idPlataforma == kVER_PLATFORM_WIN32_NT ? 5 : 4;
  info.dwMinorVersion = idPlataforma == kVER_PLATFORM_WIN32_NT ? 1 : 10;
  info.dwBuildNumber = 2600;
  info.dwPlatformId = idPlataforma;
  std::strcpy(info.szCSDVersion, "Service Pack 3");
  return true;
}

Manejador FakeReinicio::GetCurrentProcess() { return kProcesoActual; }

bool FakeReinicio::OpenProcessToken(Manejador proceso, std::uint32_t acceso, Manejador& token) {
  llamadas.push_back("OpenProcessToken access=" + std::to_string(acceso) +
                     (proceso == kProcesoActual ? " own" : " other"));
  if (fallaToken) return false;
  token = kToken;
  ++tokensAbiertos;
  return true;
}

bool FakeReinicio::LookupPrivilegeValueA(const std::string& sistema, const std::string& nombre, LUID_& luid) {
  llamadas.push_back("LookupPrivilegeValueA system='" + sistema + "' " + nombre);
  if (fallaPrivilegio || nombre != "SeShutdownPrivilege") return false;
  luid.LowPart = kLuidApagado;
  luid.HighPart = 0;
  return true;
}

bool FakeReinicio::AdjustTokenPrivileges(Manejador token, bool desactivarTodos, const TOKEN_PRIVILEGES_1& nuevo,
                                         std::uint32_t longitud, TOKEN_PRIVILEGES_1* anterior,
                                         std::uint32_t* longitudDevuelta) {
  llamadas.push_back("AdjustTokenPrivileges disableAll=" + std::to_string(desactivarTodos) +
                     " count=" + std::to_string(nuevo.PrivilegeCount) +
                     " luid=" + std::to_string(nuevo.Privileges[0].Luid.LowPart) +
                     " attributes=" + std::to_string(nuevo.Privileges[0].Attributes) +
                     " length=" + std::to_string(longitud) + (token == kToken ? "" : " badtoken"));
  if (fallaAjuste || token != kToken) return false;
  if (anterior) {
    anterior->PrivilegeCount = 1;
    anterior->Privileges[0].Luid = nuevo.Privileges[0].Luid;
    anterior->Privileges[0].Attributes = privilegioHabilitado ? kSE_PRIVILEGE_ENABLED : 0;
  }
  if (longitudDevuelta) *longitudDevuelta = sizeof(TOKEN_PRIVILEGES_1);
  if (nuevo.Privileges[0].Luid.LowPart == kLuidApagado && nuevo.Privileges[0].Attributes == kSE_PRIVILEGE_ENABLED)
    privilegioHabilitado = true;
  return true;
}

bool FakeReinicio::ExitWindowsEx(std::uint32_t opciones, std::uint32_t reservado) {
  llamadas.push_back("ExitWindowsEx flags=" + std::to_string(opciones) + " reserved=" + std::to_string(reservado));
  // The NT family refuses a shutdown from a process whose privilege is off.
  if (fallaSalida || (idPlataforma == kVER_PLATFORM_WIN32_NT && !privilegioHabilitado)) return false;
  ++reinicios;
  return true;
}

bool FakeReinicio::CloseHandle(Manejador h) {
  llamadas.push_back(h == kToken ? "CloseHandle token" : "CloseHandle other");
  if (h != kToken || tokensAbiertos == 0) return false;
  --tokensAbiertos;
  return true;
}

}  // namespace calverin::fakes
