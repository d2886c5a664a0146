// ODBC, as odbc32 offers it: the calls that the program's database component
// needs to connect to a server, run a statement and read its rows forward.
// The calls keep their ODBC names and return codes; texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

using ManejadorSql = std::uintptr_t;  // an environment, connection or statement handle; 0 is none

// Handle types.
constexpr std::int16_t kSQL_HANDLE_ENV = 1;
constexpr std::int16_t kSQL_HANDLE_DBC = 2;
constexpr std::int16_t kSQL_HANDLE_STMT = 3;

// Return codes.
constexpr std::int16_t kSQL_SUCCESS = 0;
constexpr std::int16_t kSQL_SUCCESS_WITH_INFO = 1;
constexpr std::int16_t kSQL_NO_DATA = 100;
constexpr std::int16_t kSQL_ERROR = -1;
constexpr std::int16_t kSQL_INVALID_HANDLE = -2;
inline bool SqlBien(std::int16_t r) { return r == kSQL_SUCCESS || r == kSQL_SUCCESS_WITH_INFO; }

// The environment attribute that an ODBC 3 application sets first.
constexpr std::int32_t kSQL_ATTR_ODBC_VERSION = 200;
constexpr std::intptr_t kSQL_OV_ODBC3 = 3;

// SQLGetData: the C types of text and of bytes, and the indicator values.
// Text ends with a NUL in the buffer; bytes do not.
constexpr std::int16_t kSQL_C_CHAR = 1;
constexpr std::int16_t kSQL_C_BINARY = -2;
constexpr std::intptr_t kSQL_NULL_DATA = -1;
constexpr std::intptr_t kSQL_NO_TOTAL = -4;

// SQL data types of a result's columns (SQLDescribeCol) that hold bytes, not
// text: what SQL_C_CHAR would give as hexadecimal digits.
constexpr std::int16_t kSQL_BINARY = -2;
constexpr std::int16_t kSQL_VARBINARY = -3;
constexpr std::int16_t kSQL_LONGVARBINARY = -4;
inline bool SqlBinario(std::int16_t tipoSql) {
  return tipoSql == kSQL_BINARY || tipoSql == kSQL_VARBINARY || tipoSql == kSQL_LONGVARBINARY;
}

class BaseDatos {
 public:
  virtual ~BaseDatos() = default;
  // A new handle of the type under its parent (none for an environment).
  // nuevo is 0 when the call fails.
  virtual std::int16_t SQLAllocHandle(std::int16_t tipo, ManejadorSql padre, ManejadorSql& nuevo) = 0;
  virtual std::int16_t SQLSetEnvAttr(ManejadorSql entorno, std::int32_t atributo, std::intptr_t valor) = 0;
  // Connects with a complete connection string, without a window and without
  // prompting (SQL_DRIVER_NOPROMPT).
  virtual std::int16_t SQLDriverConnect(ManejadorSql conexion, const std::string& cadena) = 0;
  virtual std::int16_t SQLExecDirect(ManejadorSql sentencia, const std::string& texto) = 0;
  // The number of columns of the statement's result (0 for a statement that
  // returns no rows).
  virtual std::int16_t SQLNumResultCols(ManejadorSql sentencia, std::int16_t& columnas) = 0;
  // The name and the SQL data type of column columna (from 1) of the
  // statement's result.
  virtual std::int16_t SQLDescribeCol(ManejadorSql sentencia, std::uint16_t columna, std::string& nombre,
                                      std::int16_t& tipoSql) = 0;
  virtual std::int16_t SQLFetch(ManejadorSql sentencia) = 0;
  // Column columna (from 1) of the current row, converted to tipoC, into
  // datos (tamano bytes; text ends with a NUL, bytes fill it). indicador receives the
  // length of what was left to give before this call, kSQL_NO_TOTAL, or
  // kSQL_NULL_DATA. A value longer than the buffer comes in pieces: each call
  // returns SQL_SUCCESS_WITH_INFO (01004) until the last piece, then
  // SQL_NO_DATA.
  virtual std::int16_t SQLGetData(ManejadorSql sentencia, std::uint16_t columna, std::int16_t tipoC, char* datos,
                                  std::intptr_t tamano, std::intptr_t& indicador) = 0;
  // Diagnostic record numero (from 1) of the last call on the handle:
  // SQLSTATE, the native error number and the message.
  virtual std::int16_t SQLGetDiagRec(std::int16_t tipo, ManejadorSql manejador, std::int16_t numero,
                                     std::string& estado, std::int32_t& nativo, std::string& mensaje) = 0;
  virtual std::int16_t SQLDisconnect(ManejadorSql conexion) = 0;
  virtual std::int16_t SQLFreeHandle(std::int16_t tipo, ManejadorSql manejador) = 0;
};

}  // namespace calverin::platform
