#include "win32/InstaladorOdbcWin32.h"

#include <windows.h>

#include <odbcinst.h>

#include <vector>

namespace calverin::win32 {

bool InstaladorOdbcWin32::SQLConfigDataSource(platform::VentanaSO padre, std::uint16_t pedido,
                                              const std::string& controlador, const std::string& atributos) {
  return ::SQLConfigDataSource(reinterpret_cast<HWND>(padre), pedido, controlador.c_str(), atributos.c_str()) !=
         FALSE;
}

bool InstaladorOdbcWin32::SQLGetInstalledDrivers(std::string& lista) {
  std::vector<char> bufer(0xFFFF, '\0');
  WORD usados = 0;
  if (!::SQLGetInstalledDrivers(bufer.data(), static_cast<WORD>(bufer.size()), &usados)) return false;
  // The list ends at its first empty name, whatever the count says.
  std::size_t fin = 0;
  while (fin + 1 < bufer.size() && bufer[fin] != '\0') fin += std::char_traits<char>::length(&bufer[fin]) + 1;
  lista.assign(bufer.data(), fin);
  lista += '\0';
  return true;
}

std::int16_t InstaladorOdbcWin32::SQLInstallerError(std::uint16_t numero, std::uint32_t& codigo,
                                                    std::string& mensaje) {
  char texto[SQL_MAX_MESSAGE_LENGTH + 1] = {};
  DWORD c = 0;
  WORD largo = 0;
  const RETCODE r = ::SQLInstallerError(numero, &c, texto, sizeof texto, &largo);
  codigo = c;
  mensaje = texto;
  return r;
}

}  // namespace calverin::win32
