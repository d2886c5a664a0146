// Rutinas: ODBC in the program's wide texts, over the ports BaseDatos (odbc32)
// and InstaladorOdbc (odbccp32), whose texts are ANSI bytes. The connection
// string, the statements, the values read, the diagnostics and the data
// sources' attributes are converted here, in the installed code page; the
// handles and the return codes are the ports' own, unchanged.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/BaseDatos.h"
#include "platform/Procesos.h"

namespace calverin {

// SQLDriverConnect with a complete connection string, without prompting.
std::int16_t ConectaOdbc(platform::ManejadorSql conexion, const std::wstring& cadena);

// SQLExecDirect. A statement may carry a password: the ANSI copy handed to
// the driver is wiped once sent.
std::int16_t EjecutaOdbc(platform::ManejadorSql sentencia, const std::wstring& texto);

// The text as a string literal of the server's SQL, in single quotes, made on
// the bytes that the statement will carry: the text in the installed code
// page, each byte that the server treats specially inside a literal (NUL, LF,
// CR, Ctrl-Z, backslash, single and double quote) written as its backslash
// escape, so that no byte of a double-byte character (whose second byte may
// be a backslash) can end the literal. Raises 5 when the code page cannot
// carry a character of the text (it would reach the server as another one).
std::wstring LiteralSqlAnsi(const std::wstring& texto);

// True when the installed code page carries every character of the text, so
// that it reaches the server as it was typed.
bool CabeEnAnsi(const std::wstring& texto);

// The password as the server keeps it from 4.1 on (the result of its
// PASSWORD(), the form of the Password column and of GRANT ... IDENTIFIED BY
// PASSWORD): "*" and the 40 upper-case hexadecimal digits of
// SHA1(SHA1(bytes)), the bytes being the password in the installed code
// page, as a statement would carry it. Every copy of the password made on the
// way, and the inner digest, is wiped. Raises 5 when the code page cannot
// carry a character of it.
std::wstring HashClaveServidor(const std::wstring& clave);

// Column columna (from 1) of the current row as text, read with SQLGetData in
// pieces as long as the driver says there is more; a NULL reads as the empty
// text. Returns kSQL_SUCCESS with the whole value in valor, or the failing
// call's return code (its diagnostics are on the statement).
std::int16_t LeeTextoOdbc(platform::ManejadorSql sentencia, std::uint16_t columna, std::wstring& valor);

// A value's bytes as SQLGetData gave them, as text: the same conversion as
// the statements' (a name the server sent goes back into a statement as the
// same bytes).
std::wstring TextoOdbc(const std::string& bytes);

// SQLDescribeCol: the name and the SQL data type of column columna (from 1)
// of the statement's result.
std::int16_t ColumnaOdbc(platform::ManejadorSql sentencia, std::uint16_t columna, std::wstring& nombre,
                         std::int16_t& tipoSql);

// SQLGetDiagRec: diagnostic record numero (from 1) of the last call on the
// handle, its SQLSTATE, native error number and message.
std::int16_t DiagnosticoOdbc(std::int16_t tipo, platform::ManejadorSql manejador, std::int16_t numero,
                             std::wstring& estado, std::int32_t& nativo, std::wstring& mensaje);

// SQLConfigDataSource for the driver, with the attributes as entries
// "keyword=value": the block the installer takes (each entry followed by a
// NUL, and one more NUL at the end) is made here. True when the driver's
// setup did what was asked.
bool ConfiguraOrigenOdbc(platform::VentanaSO padre, std::uint16_t pedido, const std::wstring& controlador,
                         const std::vector<std::wstring>& atributos);

}  // namespace calverin

namespace calverin {

// SQLGetInstalledDrivers: the names of the drivers the ODBC installer lists
// as installed; nothing when it could not read its list.
std::optional<std::vector<std::wstring>> ControladoresOdbc();

// SQLInstallerError: the records of the installer's last call, each as its
// message and code ("Component not found in the registry (6)"), joined by
// "; "; empty when the installer keeps none.
std::wstring ErrorInstaladorOdbc();

}  // namespace calverin
