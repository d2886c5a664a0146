// Version, token, privilege and restart calls in memory: records every call,
// in order, and can be told to fail.
#pragma once
#include <string>
#include <vector>

#include "platform/Reinicio.h"

namespace calverin::fakes {

class FakeReinicio : public platform::Reinicio {
 public:
  std::uint32_t idPlataforma = platform::kVER_PLATFORM_WIN32_NT;  // 1 for the 9x family
  bool fallaVersion = false;
  bool fallaToken = false;
  bool fallaPrivilegio = false;
  bool fallaAjuste = false;
  bool fallaSalida = false;  // the process may not shut the machine down

  // Every call, as "Name arguments".
  std::vector<std::string> llamadas;
  bool privilegioHabilitado = false;
  int reinicios = 0;  // accepted restart requests
  int tokensAbiertos = 0;

  bool GetVersionExA(platform::OSVERSIONINFOA_& info) override;
  platform::Manejador GetCurrentProcess() override;
  bool OpenProcessToken(platform::Manejador proceso, std::uint32_t acceso, platform::Manejador& token) override;
  bool LookupPrivilegeValueA(const std::string& sistema, const std::string& nombre, platform::LUID_& luid) override;
  bool AdjustTokenPrivileges(platform::Manejador token, bool desactivarTodos,
                             const platform::TOKEN_PRIVILEGES_1& nuevo, std::uint32_t longitud,
                             platform::TOKEN_PRIVILEGES_1* anterior, std::uint32_t* longitudDevuelta) override;
  bool ExitWindowsEx(std::uint32_t opciones, std::uint32_t reservado) override;
  bool CloseHandle(platform::Manejador h) override;

  static constexpr platform::Manejador kProcesoActual = static_cast<platform::Manejador>(-1);
  static constexpr platform::Manejador kToken = 0x44;
  static constexpr std::uint32_t kLuidApagado = 19;  // SE_SHUTDOWN_PRIVILEGE
};

}  // namespace calverin::fakes
