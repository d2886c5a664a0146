// The verification of the dump "RespaldoQMV.sql" against the live server: every
// database of the application must have its CREATE DATABASE line in the dump,
// and every table its CREATE TABLE line inside that database's section. What
// is missing goes to the report "Errores del respaldo.txt" in the program's
// folder.
//
// The routines keep their state in an EstadoVerificacion that the caller
// holds (the wizard keeps it as part of its own state) and show their progress
// through a Progreso: the database being read, with the count of lines read
// under it, and the hourglass.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "migration/Hallazgos.h"
#include "migration/IdentidadServidor.h"
#include "migration/Progreso.h"

namespace calverin {

// What a verification leaves behind, and what the searches share while it
// runs.
struct EstadoVerificacion {
  std::int16_t ArchivoRespaldo = 0;  // the dump's file number while it is open
  bool HayAlertas = false;           // a table is missing from the dump
  std::int32_t Lineas = 0;           // lines of the dump read for the current database
  // Lineas as each database left it, in the order verified (the last run's).
  std::vector<std::int32_t> LineasPorBase;
  // What the dump or the new server will not carry as the old server keeps
  // it (the last run's, each also a line of the report): neither an error nor
  // an alert; the runners ask before they go on.
  std::vector<Hallazgo> Hallazgos;
  // The last run found counts of a verification that passed beside the dump,
  // and another server answers now, or none whose identity could be read:
  // the dump was verified on the server Verificado, and its counts are
  // kept. Actual is the server that answers (when it could be read);
  // Motivo, when it could not, the server's or the driver's words. Neither
  // the counts, nor the dump, nor the settings file were touched.
  bool OtroServidor = false;
  IdentidadServidor Verificado;
  IdentidadServidor Actual;
  std::wstring Motivo;
};

// How the dump is read. The searches read it once, in big blocks, and answer
// every database from that reading; the literal reading (from the first line
// again for every database, line by line, every line compared) gives the same
// answers on dumps whose values hold no "create" text, and stays for the
// tests that hold the two against each other.
enum class LecturaRespaldo { UnaVez, Literal };

// True when no database of the server is missing from the dump and at least
// one table was counted. Sets HayAlertas when a table is missing. When the
// result is false the settings file archivoIni is switched to manual mode
// and step 0 (its name is normalised in place, as every access to the
// settings file does).
//
// When the server's databases cannot be listed at all (no connection, or the
// listing fails), nothing can be vouched for: the report says so and the
// result is false. A server that holds no database of the application
// (nothing counted) vouches for nothing either: the report says so and the
// result is false.
//
// The counts ("Filas del respaldo.txt", with the server counted on: its
// version and data folder) are written only by a verification that passed;
// one that did not removes those beside the dump. Except when counts of a
// verification that passed are there, and the server that answers now is
// not theirs (its version or its data folder differ), or cannot be told (no
// connection; or their file does not name the server and this one holds no
// database of the application): then the result is false and OtroServidor
// says so, and the counts, the dump and the settings file stay as they
// were.
bool VerificaRespaldo(std::wstring& archivoIni, EstadoVerificacion& estado, Progreso& progreso,
                      LecturaRespaldo lectura = LecturaRespaldo::UnaVez);

// Reads the open dump (estado.ArchivoRespaldo) onward from its current
// position up to the line that creates the database (lower-case name); false
// at the end of the dump. Every 500th line read shows the count.
bool BuscaBaseEnRespaldo(EstadoVerificacion& estado, Progreso& progreso, const std::wstring& base);

// Reads the open dump onward up to the line that creates the table
// (lower-case name); false at the end of the dump or at the next database's
// line, which is consumed.
bool BuscaTablaEnRespaldo(EstadoVerificacion& estado, Progreso& progreso, const std::wstring& tabla);

// The run-time's lower case, letter by letter (accented letters of the ANSI
// code page too).
std::wstring Minusculas(const std::wstring& texto);

// A number with the pattern "#,###,###,##0": digits in groups of three,
// joined by the user's thousands separator.
std::wstring FormatoMiles(std::int64_t numero);

}  // namespace calverin
