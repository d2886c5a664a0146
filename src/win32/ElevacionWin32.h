// Version, token elevation, the start with the verb "runas" and the owner-less
// message box, from kernel32, advapi32, shell32 and user32.
#pragma once
#include "platform/Elevacion.h"

namespace calverin::win32 {

class ElevacionWin32 final : public platform::Elevacion {
 public:
  bool GetVersionExA(platform::OSVERSIONINFOA_& info) override;
  platform::Manejador GetCurrentProcess() override;
  bool OpenProcessToken(platform::Manejador proceso, std::uint32_t acceso, platform::Manejador& token) override;
  long GetTokenInformation(platform::Manejador token, std::uint32_t clase,
                           platform::TOKEN_ELEVATION_& elevacion, std::uint32_t longitud,
                           std::uint32_t& devuelta) override;
  bool CloseHandle(platform::Manejador h) override;
  std::string GetModuleFileNameA() override;
  long ShellExecuteExA(const std::string& verbo, const std::string& archivo, const std::string& parametros,
                       const std::string& carpeta, int mostrar) override;
  int MessageBoxA(const std::string& texto, const std::string& titulo, std::uint32_t estilo) override;
};

}  // namespace calverin::win32
