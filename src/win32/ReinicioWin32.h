// Version, token privileges and the restart, from kernel32, advapi32 and user32.
#pragma once
#include <functional>

#include "platform/Reinicio.h"

namespace calverin::win32 {

class ReinicioWin32 final : public platform::Reinicio {
 public:
  // Told true just before a forced restart is asked for, and false when
  // Windows refused it. Windows sends no end-session messages on a forced
  // restart; Wine does, and the window must not unload on them (the unload
  // would withdraw the auto-start value that brings the program back).
  using AvisoReinicioForzado = std::function<void(bool)>;
  explicit ReinicioWin32(AvisoReinicioForzado aviso = {}) : aviso_(std::move(aviso)) {}

  bool GetVersionExA(platform::OSVERSIONINFOA_& info) override;
  platform::Manejador GetCurrentProcess() override;
  bool OpenProcessToken(platform::Manejador proceso, std::uint32_t acceso, platform::Manejador& token) override;
  bool LookupPrivilegeValueA(const std::string& sistema, const std::string& nombre, platform::LUID_& luid) override;
  bool AdjustTokenPrivileges(platform::Manejador token, bool desactivarTodos,
                             const platform::TOKEN_PRIVILEGES_1& nuevo, std::uint32_t longitud,
                             platform::TOKEN_PRIVILEGES_1* anterior, std::uint32_t* longitudDevuelta) override;
  bool ExitWindowsEx(std::uint32_t opciones, std::uint32_t reservado) override;
  bool CloseHandle(platform::Manejador h) override;

 private:
  AvisoReinicioForzado aviso_;
};

}  // namespace calverin::win32
