// The restore's state and its check, both against the counts that the
// verification of the dump left beside it ("Filas del respaldo.txt"): every
// table counted there must hold on the new server the rows the dump holds.
//
// What the new server holds is told by the server's own error numbers (1049
// no such database, 1146 no such table), never by the words of its messages;
// anything else that keeps a table from being counted means the state cannot
// be told, and no decision is taken on it.
//
// After the restore the differences (a database or a table that is not there,
// a count that is not the dump's, a table that cannot be counted, counts that
// cannot be read) go to "Errores de la restauración.txt" in the program's
// folder; without differences that file is removed, so that an earlier run's
// does not stay behind.
#pragma once
#include <string>
#include <vector>

#include "migration/Progreso.h"

namespace calverin {

constexpr const wchar_t* kErroresRestauracion = L"Errores de la restauraci\u00f3n.txt";

// True when nothing differs. The connection goes as every connection of the
// program, to the server of section [BaseDatos] of the settings file. While it
// counts, the status shows the table being counted.
bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso);

// Where the new server stands against the counts, before a restore:
//  Ninguna      no counted table holds a row: the restore has to run;
//  Completa     at least one table was counted, and every counted table
//               holds the dump's rows: a restore is done;
//  Parcial      some counted table holds rows, and not every one the dump's
//               (conFilas: the databases where counted tables hold rows);
//  Desconocido  it cannot be told (motivo says why: the counts cannot be
//               read, the server cannot be reached, a count is refused).
enum class EstadoRestauracion { Ninguna, Completa, Parcial, Desconocido };
// What kept the state (or a drop's proof) from being told:
//  Filas         the counts file is missing or cannot be read;
//  Controlador   the ODBC driver of the settings file is not installed (the
//                driver manager's SQLSTATE IM002);
//  SinRespuesta  no connection reached the server (SQLSTATE class 08, or the
//                client's own numbers 2002-2013: no server listening, host
//                unknown, connection lost);
//  Otra          the server answered, and refused (a database, a count).
enum class CausaDesconocida { Filas, Controlador, SinRespuesta, Otra };
class ErrorEjecucion;
// What an error of the new server's connection says of its cause: told by the
// SQLSTATE and the native number, never by the words.
CausaDesconocida CausaDe(const ErrorEjecucion& e);
struct ExamenRestauracion {
  EstadoRestauracion estado = EstadoRestauracion::Desconocido;
  std::wstring motivo;
  CausaDesconocida causa = CausaDesconocida::Otra;  // Desconocido only
  std::vector<std::wstring> conFilas;
};
ExamenRestauracion ExaminaRestauracion(std::wstring& archivoIni);

// Which counts a check after the restore was made against: the digest of the
// counts file's lines, as text; empty when the file cannot be read (no check
// then stands for it). A new verification writes other counts, and a check
// made before it does not vouch for its dump.
std::wstring HuellaFilas();

// Whether the databases in which counted tables hold rows may be dropped so
// that a restore broken off can start again: a database may go only when
// every table it holds on the new server is a table of the dump's counts and
// holds no more rows than the dump, every table at exactly the dump's rows
// holds the dump's values (its digest against the counts'; a digest that
// cannot be told keeps the database), and it holds no stored routine or
// trigger (a 4.0 dump never brings one: they are someone's work). The new
// server's own "mysql" never goes.
//  bases     the databases to drop, when nothing stands against it;
//  rechazos  one line for each table (or routine, or trigger) that keeps its
//            database (the database named in it): when there is any, nothing
//            may be dropped;
//  motivo    not empty when it cannot be told: nothing may be dropped (causa
//            says why, as for ExaminaRestauracion).
struct Descarte {
  std::vector<std::wstring> bases;
  std::vector<std::wstring> rechazos;
  std::wstring motivo;
  CausaDesconocida causa = CausaDesconocida::Otra;
  bool Aprobado() const { return motivo.empty() && rechazos.empty() && !bases.empty(); }
};
Descarte PruebaDescarte(std::wstring& archivoIni);

// Drops the databases, once the proof above still holds for exactly those;
// no other database is touched. True when they were dropped and no counted
// table holds a row afterwards.
bool DescartaRestauracion(std::wstring& archivoIni, const std::vector<std::wstring>& bases);

}  // namespace calverin
