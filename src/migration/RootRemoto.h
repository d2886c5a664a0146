// Opens the new server's root account to the other machines of the
// installation: root at any host ("%"), every privilege with the grant
// option, identified by the password the user gave for it.
//
// The password is never stored: it comes from the caller, who asked the user
// for it, enters the statements as an escaped string literal, and is kept out
// of every message shown.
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
// table (the password hashed by the server), the grant, and the reload of
// the account tables.
std::wstring SentenciaInsertaRoot(const std::wstring& clave);
std::wstring SentenciaConcedeRoot(const std::wstring& clave);
inline constexpr const wchar_t* kSentenciaRecarga = L"Flush privileges";
// What root at any host holds, read after the three statements.
inline constexpr const wchar_t* kSentenciaPermisosRoot = L"SHOW GRANTS FOR 'root'@'%'";
// True for a line of that listing that gives every privilege on everything.
bool ConcedeTodo(const std::wstring& permiso);

// Said once when root at any host does not hold every privilege afterwards
// (archivoIni: the settings file, named in the way to open it later).
std::wstring MensajeRootCerrada(const std::wstring& archivoIni);

// A message of the server with the password, and its escaped form, replaced
// by asterisks (a server that rejects a statement may quote it).
std::wstring OcultaClave(std::wstring mensaje, const std::wstring& clave);

// Connects to the database "mysql" of the local server (the connection
// settings of the settings file archivoIni) and runs the three statements.
// Every failing operation is reported by itself and the next one still
// runs: a statement with errors in the command (-2147217900, as the
// insertion when root at "%" exists already) silently, any other error in an
// error box "Error N, description" titled "ERROR". Then root's grants at "%"
// are read: without every privilege, one box (MensajeRootCerrada) says so.
void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& clave);

}  // namespace calverin
