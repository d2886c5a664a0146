// Version, token elevation, the start with the verb "runas" and the owner-less
// message box, in memory: records every call, in order, and can be told to
// answer as each kind of Windows does.
#pragma once
#include <string>
#include <vector>

#include "platform/Elevacion.h"

namespace calverin::fakes {

class FakeElevacion : public platform::Elevacion {
 public:
  // The machine. Vista and later (6) have UAC; XP (5) has no elevation, and
  // its GetTokenInformation does not know TokenElevation.
  std::uint32_t versionMayor = 6;
  bool elevado = true;          // the token of the program's process
  bool fallaToken = false;      // OpenProcessToken is refused
  // What ShellExecuteExA answers: kERROR_SUCCESS starts the program;
  // kERROR_CANCELLED is the user declining the elevation.
  long errorRelanzado = platform::kERROR_SUCCESS;
  std::string rutaEjecutable = "C:\\Calverin\\Calverin.exe";

  struct Relanzado {
    std::string verbo, archivo, parametros, carpeta;
    int mostrar;
  };
  struct Mensaje {
    std::string texto, titulo;
    std::uint32_t estilo;
  };
  // Every call, as "Name arguments"; the programs started; the boxes shown.
  std::vector<std::string> llamadas;
  std::vector<Relanzado> relanzados;
  std::vector<Mensaje> mensajes;
  int tokensAbiertos = 0;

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

  static constexpr platform::Manejador kProcesoActual = static_cast<platform::Manejador>(-1);
  static constexpr platform::Manejador kToken = 0x48;

 private:
  std::uint32_t accesoToken_ = 0;
};

}  // namespace calverin::fakes
