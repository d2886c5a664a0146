// The ODBC installer, from odbccp32 (the ANSI SQLConfigDataSource).
#pragma once
#include <cstdint>
#include <string>

#include "platform/InstaladorOdbc.h"

namespace calverin::win32 {

class InstaladorOdbcWin32 final : public platform::InstaladorOdbc {
 public:
  // ::SQLConfigDataSource with the block's own bytes; the string's closing
  // NUL lies beyond them, so a block always reaches its end.
  bool SQLConfigDataSource(platform::VentanaSO padre, std::uint16_t pedido, const std::string& controlador,
                           const std::string& atributos) override;
};

}  // namespace calverin::win32
