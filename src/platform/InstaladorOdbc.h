// The ODBC installer, as odbccp32 offers it: adding and removing data sources
// through the driver's setup. Texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Procesos.h"

namespace calverin::platform {

// Requests of SQLConfigDataSource for user data sources.
constexpr std::uint16_t kODBC_ADD_DSN = 1;
constexpr std::uint16_t kODBC_REMOVE_DSN = 3;

class InstaladorOdbc {
 public:
  virtual ~InstaladorOdbc() = default;
  // The attribute block is handed over byte for byte, NULs and all: entries
  // "keyword=value", each followed by a NUL, and one more NUL at the end.
  // With no parent window (0) neither the installer nor the setup shows a
  // dialog. True when the driver's setup did what was asked.
  virtual bool SQLConfigDataSource(VentanaSO padre, std::uint16_t pedido, const std::string& controlador,
                                   const std::string& atributos) = 0;
};

}  // namespace calverin::platform
