#include "win32/PerfilWin32.h"

#include <windows.h>

namespace calverin::win32 {

std::uint32_t PerfilWin32::GetPrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                                    const std::string& porDefecto, std::string& buffer,
                                                    std::uint32_t tamano, const std::string& archivo) {
  if (tamano == 0) return 0;
  if (buffer.size() < tamano) buffer.resize(tamano, '\0');
  const DWORD n = ::GetPrivateProfileStringA(seccion.c_str(), clave.c_str(), porDefecto.c_str(), buffer.data(),
                                             tamano, archivo.c_str());
  return n < tamano ? n : tamano - 1;
}

bool PerfilWin32::WritePrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                             const std::string& valor, const std::string& archivo) {
  return ::WritePrivateProfileStringA(seccion.c_str(), clave.c_str(), valor.c_str(), archivo.c_str()) != FALSE;
}

}  // namespace calverin::win32
