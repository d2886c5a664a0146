#include "win32/InstaladorOdbcWin32.h"

#include <windows.h>

#include <odbcinst.h>

namespace calverin::win32 {

bool InstaladorOdbcWin32::SQLConfigDataSource(platform::VentanaSO padre, std::uint16_t pedido,
                                              const std::string& controlador, const std::string& atributos) {
  return ::SQLConfigDataSource(reinterpret_cast<HWND>(padre), pedido, controlador.c_str(), atributos.c_str()) !=
         FALSE;
}

}  // namespace calverin::win32
