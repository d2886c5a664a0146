// Opens the new server's root account to the other machines of the
// installation: root at any host ("%"), every privilege with the grant
// option, identified by the password the user gave for it.
//
// The password itself never comes here: the caller turns it into the
// server's hash of it (HashClaveServidor) as soon as the user gives it, and
// the statements carry that hash, which the server stores as it is (MySQL
// 5.1 manual, "GRANT Syntax": IDENTIFIED BY PASSWORD 'password', the value
// PASSWORD() returns). Nothing the server logs, an
// ODBC trace records or a server in its place receives holds the password.
// The hash is kept out of every message shown all the same: with it, a
// client made for it could log in.
#pragma once
#include <string>

namespace calverin {

// The text as a string literal of the server's SQL, in single quotes, escaped
// on the bytes that are sent (LiteralSqlAnsi): every byte the server treats
// specially inside a literal (NUL, LF, CR, Ctrl-Z, backslash, single and
// double quote) written as its backslash escape. Raises 5 for a character
// that the code page cannot carry.
std::wstring LiteralSql(const std::wstring& texto);

// The three statements, in order: the row of root at "%" in the account
// table (the hash as the value of its Password column), the grant, and the
// reload of the account tables.
std::wstring SentenciaInsertaRoot(const std::wstring& hashClave);
std::wstring SentenciaConcedeRoot(const std::wstring& hashClave);
inline constexpr const wchar_t* kSentenciaRecarga = L"Flush privileges";
// What root at any host holds, read after the three statements.
inline constexpr const wchar_t* kSentenciaPermisosRoot = L"SHOW GRANTS FOR 'root'@'%'";
// True for a line of that listing that gives every privilege on everything.
bool ConcedeTodo(const std::wstring& permiso);

// Said once when root at any host does not hold every privilege afterwards
// (archivoIni: the settings file, named in the way to open it later).
std::wstring MensajeRootCerrada(const std::wstring& archivoIni);

// A message of the server with the secret (the hash of the password), and
// its escaped form, replaced by asterisks (a server that rejects a statement
// may quote it).
std::wstring OcultaClave(std::wstring mensaje, const std::wstring& clave);

// Connects to the database "mysql" of the local server (the connection
// settings of the settings file archivoIni) and runs the three statements
// with the hash of root's password (hashClave, from HashClaveServidor).
// Every failing operation is reported by itself and the next one still
// runs: a statement with errors in the command (-2147217900, as the
// insertion when root at "%" exists already) silently, any other error in an
// error box "Error N, description" titled "ERROR". Then root's grants at "%"
// are read: without every privilege, one box (MensajeRootCerrada) says so.
void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& hashClave);

}  // namespace calverin
