// The ODBC installer, as odbccp32 offers it: adding and removing data sources
// through the driver's setup, the drivers it knows, and why its last call
// failed. Texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Procesos.h"

namespace calverin::platform {

// Requests of SQLConfigDataSource for user data sources.
constexpr std::uint16_t kODBC_ADD_DSN = 1;
constexpr std::uint16_t kODBC_REMOVE_DSN = 3;
// What SQLInstallerError returns when it has no record of that number.
constexpr std::int16_t kSQL_NO_DATA_INSTALADOR = 100;

class InstaladorOdbc {
 public:
  virtual ~InstaladorOdbc() = default;
  // The attribute block is handed over byte for byte, NULs and all: entries
  // "keyword=value", each followed by a NUL, and one more NUL at the end.
  // With no parent window (0) neither the installer nor the setup shows a
  // dialog. True when the driver's setup did what was asked.
  virtual bool SQLConfigDataSource(VentanaSO padre, std::uint16_t pedido, const std::string& controlador,
                                   const std::string& atributos) = 0;
  // The installed drivers' names, as the installer lists them (the values of
  // "ODBC Drivers" under ODBCINST.INI): each name followed by a NUL, and one
  // more NUL at the end. False when the installer could not read the list.
  virtual bool SQLGetInstalledDrivers(std::string& lista) = 0;
  // Error record numero (1 to 8) of the installer's last call: its code and
  // message. kSQL_NO_DATA_INSTALADOR when there is no such record.
  virtual std::int16_t SQLInstallerError(std::uint16_t numero, std::uint32_t& codigo, std::string& mensaje) = 0;
};

}  // namespace calverin::platform
