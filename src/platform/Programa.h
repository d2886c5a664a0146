// What the run-time tells of the running program, and the working folder.
#pragma once
#include <string>

namespace calverin::platform {

class Programa {
 public:
  virtual ~Programa() = default;
  // The program's folder, without a final backslash (except a drive root,
  // "C:\"), as the run-time gives it.
  virtual std::wstring Carpeta() const = 0;
  // The executable's file name without its extension.
  virtual std::wstring NombreEjecutable() const = 0;
  // The command line's arguments, without the program's own path.
  virtual std::wstring LineaComandos() const = 0;
  // Working folder and current drive. Both raise ErrorEjecucion (76 path not
  // found, 68 device unavailable) when they cannot be changed.
  virtual void CambiaCarpeta(const std::wstring& carpeta) = 0;
  virtual void CambiaUnidad(const std::wstring& unidad) = 0;
  virtual std::wstring CarpetaActual() const = 0;
};

}  // namespace calverin::platform
