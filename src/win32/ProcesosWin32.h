// Processes, top-level windows and shell execution over kernel32, user32 and
// shell32.
#pragma once
#include "platform/Procesos.h"

namespace calverin::win32 {

class ProcesosWin32 final : public platform::Procesos {
 public:
  // CreateProcessA with no application name (the program is the command
  // line's first token; a batch file runs through cmd.exe, as Windows does),
  // no inherited handles, the caller's environment and working folder, and
  // STARTF_USESHOWWINDOW with the show state given.
  platform::Manejador CreateProcessA(const std::string& lineaComandos, int mostrar) override;
  std::uint32_t WaitForSingleObject(platform::Manejador objeto, std::uint32_t milisegundos) override;
  std::uint32_t MsgWaitForMultipleObjects(platform::Manejador objeto, std::uint32_t milisegundos) override;
  bool CloseHandle(platform::Manejador objeto) override;
  bool GetExitCodeProcess(platform::Manejador proceso, std::uint32_t& codigo) override;
  platform::VentanaSO FindWindowA(const std::string& titulo) override;
  std::intptr_t ShellExecuteA(platform::VentanaSO propietaria, const std::string& archivo,
                              const std::string& carpeta, int mostrar) override;
  platform::Manejador ShellExecuteExA(platform::VentanaSO propietaria, const std::string& archivo,
                                      const std::string& carpeta, int mostrar, std::intptr_t& instancia) override;
};

}  // namespace calverin::win32
