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

// The DACL that SetNamedSecurityInfoA gives a file, built in memoria: exactly
// these entries, each allowing its access to its account, none inheritable.
// Windows' error code (ERROR_INVALID_PARAMETER for an entry of Otra).
std::uint32_t ConstruyeDacl(const std::vector<platform::EntradaDacl>& entradas, std::vector<BYTE>& memoria);
// The allowing and denying entries of a DACL, in their order, added to dacl's
// (a null DACL, which lets everyone do anything, as one entry of Otra).
void LeeDacl(const ACL* lista, platform::Dacl& dacl);

}  // namespace calverin::win32
