// The running program and its working folder, from kernel32.
#pragma once
#include <string>

#include "platform/Programa.h"

namespace calverin::win32 {

// A command line without the program's path at its start (quoted or not) and
// the blanks after it: what the program was given.
std::string QuitaRutaPrograma(const std::string& linea);

class ProgramaWin32 final : public platform::Programa {
 public:
  // The folder of the executable (GetModuleFileNameA), without the final
  // backslash except at a drive root ("C:\").
  std::wstring Carpeta() const override;
  // The executable's file name without its extension.
  std::wstring NombreEjecutable() const override;
  // GetCommandLineA without the program's path (quoted or not) and the
  // blanks after it.
  std::wstring LineaComandos() const override;
  // SetCurrentDirectoryA; error 76 when the folder cannot be made current.
  void CambiaCarpeta(const std::wstring& carpeta) override;
  // The drive named by the first letter of the text ("d:\x" is drive D);
  // error 68 when it cannot be made current. An empty text changes nothing.
  void CambiaUnidad(const std::wstring& unidad) override;
  // GetCurrentDirectoryA.
  std::wstring CarpetaActual() const override;
};

}  // namespace calverin::win32
