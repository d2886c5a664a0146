// The verification of the dump "RespaldoQMV.sql" against the live server: every
// database of the application must have its CREATE DATABASE line in the dump,
// and every table its CREATE TABLE line inside that database's section. What
// is missing goes to the report "Errores del respaldo.txt" in the program's
// folder.
//
// The three routines work on the window's state (ArchivoRespaldo, Lineas,
// HayAlertas, ArchivoIni) and its status label Label1.
#pragma once
#include <cstdint>
#include <string>

namespace calverin {

class frmCalverin;

// True when no database of the server is missing from the dump. Sets
// HayAlertas when a table is missing. When the result is false the settings
// file is switched to manual mode and step 0.
//
// When the server's databases cannot be listed at all (no connection, or the
// listing fails), nothing can be vouched for: the report says so and the
// result is false.
bool VerificaRespaldo(frmCalverin& f);

// Reads the open dump onward from its current position up to the line that
// creates the database (lower-case name); false at the end of the dump.
bool BuscaBaseEnRespaldo(frmCalverin& f, const std::wstring& base);

// Reads the open dump onward up to the line that creates the table
// (lower-case name); false at the end of the dump or at the next database's
// line, which is consumed.
bool BuscaTablaEnRespaldo(frmCalverin& f, const std::wstring& tabla);

// The run-time's lower case, letter by letter (accented letters of the ANSI
// code page too).
std::wstring Minusculas(const std::wstring& texto);

// A number with the pattern "#,###,###,##0": digits in groups of three,
// joined by the user's thousands separator.
std::wstring FormatoMiles(std::int32_t numero);

}  // namespace calverin
