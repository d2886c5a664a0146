// The ODBC installer, from odbccp32 (the ANSI SQLConfigDataSource,
// SQLGetInstalledDrivers and SQLInstallerError).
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
  // The list in a buffer of the largest size the call takes (a WORD).
  bool SQLGetInstalledDrivers(std::string& lista) override;
  std::int16_t SQLInstallerError(std::uint16_t numero, std::uint32_t& codigo, std::string& mensaje) override;
};

}  // namespace calverin::win32
