// ODBC, from odbc32: the plain ANSI entry points (SQLDriverConnect,
// SQLExecDirect, SQLGetDiagRec...), which the driver manager of every
// Windows, and Wine's, provides.
#pragma once
#include <cstdint>
#include <string>

#include "platform/BaseDatos.h"

namespace calverin::win32 {

class BaseDatosWin32 final : public platform::BaseDatos {
 public:
  std::int16_t SQLAllocHandle(std::int16_t tipo, platform::ManejadorSql padre, platform::ManejadorSql& nuevo) override;
  std::int16_t SQLSetEnvAttr(platform::ManejadorSql entorno, std::int32_t atributo, std::intptr_t valor) override;
  // ::SQLDriverConnect with no window, SQL_NTS and SQL_DRIVER_NOPROMPT.
  std::int16_t SQLDriverConnect(platform::ManejadorSql conexion, const std::string& cadena) override;
  std::int16_t SQLExecDirect(platform::ManejadorSql sentencia, const std::string& texto) override;
  std::int16_t SQLNumResultCols(platform::ManejadorSql sentencia, std::int16_t& columnas) override;
  std::int16_t SQLDescribeCol(platform::ManejadorSql sentencia, std::uint16_t columna, std::string& nombre,
                              std::int16_t& tipoSql) override;
  std::int16_t SQLFetch(platform::ManejadorSql sentencia) override;
  std::int16_t SQLGetData(platform::ManejadorSql sentencia, std::uint16_t columna, std::int16_t tipoC, char* datos,
                          std::intptr_t tamano, std::intptr_t& indicador) override;
  // The whole message, however long.
  std::int16_t SQLGetDiagRec(std::int16_t tipo, platform::ManejadorSql manejador, std::int16_t numero,
                             std::string& estado, std::int32_t& nativo, std::string& mensaje) override;
  std::int16_t SQLDisconnect(platform::ManejadorSql conexion) override;
  std::int16_t SQLFreeHandle(std::int16_t tipo, platform::ManejadorSql manejador) override;
};

}  // namespace calverin::win32
