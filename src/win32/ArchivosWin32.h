// The files port over kernel32: each method one checked call of the function
// it is named after, giving GetLastError's code when the call fails.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Archivos.h"

namespace calverin::win32 {

class ArchivosWin32 final : public platform::Archivos {
 public:
  using Manejador = platform::Manejador;

  std::uint32_t CreateFileA(const std::string& ruta, std::uint32_t acceso, std::uint32_t compartir,
                            std::uint32_t disposicion, Manejador& h) override;
  std::uint32_t ReadFile(Manejador h, void* datos, std::uint32_t tamano, std::uint32_t& leidos) override;
  std::uint32_t WriteFile(Manejador h, const void* datos, std::uint32_t tamano, std::uint32_t& escritos) override;
  std::uint32_t GetFileSizeEx(Manejador h, std::int64_t& tamano) override;
  std::uint32_t FlushFileBuffers(Manejador h) override;
  std::uint32_t CloseHandle(Manejador h) override;
  std::uint32_t GetFileInformationByHandle(Manejador h, platform::IdentidadArchivo& identidad) override;
  std::uint32_t FindFirstFileA(const std::string& patron, Manejador& h, platform::DatosBusqueda& datos) override;
  std::uint32_t FindNextFileA(Manejador h, platform::DatosBusqueda& datos) override;
  std::uint32_t FindClose(Manejador h) override;
  std::uint32_t GetDriveTypeA(const std::string& raiz) override;
  std::uint32_t CreateDirectoryA(const std::string& ruta) override;
  std::uint32_t GetTempFileNameA(const std::string& carpeta, const std::string& prefijo, std::string& nombre) override;
  std::uint32_t MoveFileExA(const std::string& existente, const std::string& nuevo, std::uint32_t opciones) override;
  std::uint32_t DeleteFileA(const std::string& ruta) override;
  std::uint32_t SetNamedSecurityInfoA(const std::string& ruta,
                                      const std::vector<platform::EntradaDacl>& entradas) override;
  std::uint32_t GetNamedSecurityInfoA(const std::string& ruta, platform::Dacl& dacl) override;
};

}  // namespace calverin::win32
