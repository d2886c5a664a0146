#include "win32/BaseDatosWin32.h"

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <vector>

namespace calverin::win32 {

namespace {

static_assert(sizeof(platform::ManejadorSql) == sizeof(SQLHANDLE), "a handle fits the port's number");
static_assert(sizeof(std::intptr_t) == sizeof(SQLLEN), "lengths are pointer-sized");
static_assert(platform::kSQL_SUCCESS == SQL_SUCCESS && platform::kSQL_SUCCESS_WITH_INFO == SQL_SUCCESS_WITH_INFO &&
                  platform::kSQL_NO_DATA == SQL_NO_DATA && platform::kSQL_ERROR == SQL_ERROR &&
                  platform::kSQL_INVALID_HANDLE == SQL_INVALID_HANDLE,
              "return codes");
static_assert(platform::kSQL_HANDLE_ENV == SQL_HANDLE_ENV && platform::kSQL_HANDLE_DBC == SQL_HANDLE_DBC &&
                  platform::kSQL_HANDLE_STMT == SQL_HANDLE_STMT,
              "handle types");
static_assert(platform::kSQL_ATTR_ODBC_VERSION == SQL_ATTR_ODBC_VERSION && platform::kSQL_OV_ODBC3 == SQL_OV_ODBC3,
              "version attribute");
static_assert(platform::kSQL_C_BINARY == SQL_C_BINARY && platform::kSQL_BINARY == SQL_BINARY &&
                  platform::kSQL_VARBINARY == SQL_VARBINARY && platform::kSQL_LONGVARBINARY == SQL_LONGVARBINARY,
              "bytes");
static_assert(platform::kSQL_C_CHAR == SQL_C_CHAR && platform::kSQL_NULL_DATA == SQL_NULL_DATA &&
                  platform::kSQL_NO_TOTAL == SQL_NO_TOTAL,
              "data types and indicators");

SQLHANDLE H(platform::ManejadorSql m) { return reinterpret_cast<SQLHANDLE>(m); }

SQLCHAR* Texto(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

}  // namespace

std::int16_t BaseDatosWin32::SQLAllocHandle(std::int16_t tipo, platform::ManejadorSql padre,
                                            platform::ManejadorSql& nuevo) {
  SQLHANDLE h = SQL_NULL_HANDLE;
  const SQLRETURN r = ::SQLAllocHandle(tipo, H(padre), &h);
  nuevo = SQL_SUCCEEDED(r) ? reinterpret_cast<platform::ManejadorSql>(h) : 0;
  return r;
}

std::int16_t BaseDatosWin32::SQLSetEnvAttr(platform::ManejadorSql entorno, std::int32_t atributo,
                                           std::intptr_t valor) {
  return ::SQLSetEnvAttr(H(entorno), atributo, reinterpret_cast<SQLPOINTER>(valor), 0);
}

std::int16_t BaseDatosWin32::SQLDriverConnect(platform::ManejadorSql conexion, const std::string& cadena) {
  return ::SQLDriverConnect(H(conexion), nullptr, Texto(cadena), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

std::int16_t BaseDatosWin32::SQLExecDirect(platform::ManejadorSql sentencia, const std::string& texto) {
  return ::SQLExecDirect(H(sentencia), Texto(texto), SQL_NTS);
}

std::int16_t BaseDatosWin32::SQLNumResultCols(platform::ManejadorSql sentencia, std::int16_t& columnas) {
  SQLSMALLINT n = 0;
  const SQLRETURN r = ::SQLNumResultCols(H(sentencia), &n);
  columnas = n;
  return r;
}

std::int16_t BaseDatosWin32::SQLDescribeCol(platform::ManejadorSql sentencia, std::uint16_t columna,
                                            std::string& nombre, std::int16_t& tipoSql) {
  std::vector<SQLCHAR> texto(256);
  SQLSMALLINT largo = 0, tipo = 0, decimales = 0, anulable = 0;
  SQLULEN tamano = 0;
  SQLRETURN r = ::SQLDescribeCol(H(sentencia), columna, texto.data(), static_cast<SQLSMALLINT>(texto.size()), &largo,
                                 &tipo, &tamano, &decimales, &anulable);
  if (SQL_SUCCEEDED(r) && largo >= static_cast<SQLSMALLINT>(texto.size())) {
    texto.resize(static_cast<std::size_t>(largo) + 1);
    r = ::SQLDescribeCol(H(sentencia), columna, texto.data(), static_cast<SQLSMALLINT>(texto.size()), &largo, &tipo,
                         &tamano, &decimales, &anulable);
  }
  if (SQL_SUCCEEDED(r)) {
    nombre.assign(reinterpret_cast<const char*>(texto.data()));
    tipoSql = tipo;
  }
  return r;
}

std::int16_t BaseDatosWin32::SQLFetch(platform::ManejadorSql sentencia) { return ::SQLFetch(H(sentencia)); }

std::int16_t BaseDatosWin32::SQLGetData(platform::ManejadorSql sentencia, std::uint16_t columna, std::int16_t tipoC,
                                        char* datos, std::intptr_t tamano, std::intptr_t& indicador) {
  SQLLEN ind = 0;
  const SQLRETURN r = ::SQLGetData(H(sentencia), columna, tipoC, datos, tamano, &ind);
  indicador = ind;
  return r;
}

std::int16_t BaseDatosWin32::SQLGetDiagRec(std::int16_t tipo, platform::ManejadorSql manejador, std::int16_t numero,
                                           std::string& estado, std::int32_t& nativo, std::string& mensaje) {
  SQLCHAR sqlstate[6] = {};
  SQLINTEGER nat = 0;
  std::vector<SQLCHAR> texto(512);
  SQLSMALLINT largo = 0;
  SQLRETURN r = ::SQLGetDiagRec(tipo, H(manejador), numero, sqlstate, &nat, texto.data(),
                                static_cast<SQLSMALLINT>(texto.size()), &largo);
  if (SQL_SUCCEEDED(r) && largo >= static_cast<SQLSMALLINT>(texto.size())) {
    texto.resize(static_cast<std::size_t>(largo) + 1);
    r = ::SQLGetDiagRec(tipo, H(manejador), numero, sqlstate, &nat, texto.data(),
                        static_cast<SQLSMALLINT>(texto.size()), &largo);
  }
  if (SQL_SUCCEEDED(r)) {
    estado.assign(reinterpret_cast<const char*>(sqlstate));
    nativo = nat;
    mensaje.assign(reinterpret_cast<const char*>(texto.data()));
  }
  return r;
}

std::int16_t BaseDatosWin32::SQLDisconnect(platform::ManejadorSql conexion) { return ::SQLDisconnect(H(conexion)); }

std::int16_t BaseDatosWin32::SQLFreeHandle(std::int16_t tipo, platform::ManejadorSql manejador) {
  return ::SQLFreeHandle(tipo, H(manejador));
}

}  // namespace calverin::win32
