// What the dump or the new server will not carry as the old server keeps it:
// values that the old server accepted and the new one refuses or changes, and
// values the dump itself writes with less than the old server stores. They are
// neither an error of the dump (the dump holds what the old dump program
// writes, and the digests agree) nor a missing row: the verification names
// them in its report, a line each (a column and a kind, how many values and an
// example row), and the run asks before anything is removed.
//
// Found in two places: from the dump's own reading, against each column's
// type in its CREATE TABLE (what the new server refuses or changes), and from
// the old server's values read whole, against the dump's (what the dump
// loses).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace calverin {

// The max_allowed_packet the restore asks of the new server (the server's
// largest): a statement of the dump longer than this cannot be restored.
constexpr std::int64_t kPaqueteRestauracion = 1073741824;

enum class ClaseHallazgo {
  MarcaIncompleta,    // TIMESTAMP(M), M < 14: the dump writes M digits, the server keeps the whole time
  FlotanteRedondeado, // FLOAT: the dump writes 6 significant digits, the server keeps more
  DecimalConSigno,    // DECIMAL(M,D) holding M-D+1 integer digits (the sign's place): the new server clips it
  FueraDeRango,       // FLOAT/DOUBLE(M,D) past (10^M-1)/10^D: the new server clips it
  NegativoSinSigno,   // a negative number in an UNSIGNED FLOAT, DOUBLE or DECIMAL: the new server stores 0
  FechaInvalida,      // a date whose day is past its month's end ("2004-02-30"): kept by the restore
  EnumError,          // ENUM's error value '': kept by the restore
  AutoIncrementoCero, // 0 in an AUTO_INCREMENT column: kept by the restore
  PalabraReservada,   // a table or column named with a word the new server reserves: its CREATE TABLE fails
  MotorDesconocido,   // an engine the new server lacks (ISAM, BDB, ...): the table gets the default engine
  FilaLarga,          // a statement longer than the restore's max_allowed_packet: refused
};

struct Hallazgo {
  ClaseHallazgo clase = ClaseHallazgo::MarcaIncompleta;
  std::wstring base;     // in lower case, as the verification names it
  std::wstring tabla;    // as the server (or the dump) names it
  std::wstring columna;  // empty for what is the table's (its name, its engine, a long statement)
  std::int64_t valores = 0;  // how many values (rows); 0 for what is the table's
  // One row that holds such a value: its first column's name and value as
  // "id = '7'" (NULL as "id = NULL"), or empty when none can be told; for an
  // engine, the table's option as written ("TYPE=ISAM").
  std::wstring ejemplo;
};

// The finding's line of the report "Errores del respaldo.txt" (without its
// indentation): where, what and how many, what the restore will make of it,
// and the example row.
std::wstring LineaHallazgo(const Hallazgo& h);

// What will become of values of this kind, in a few words ("el servidor nuevo
// los recortará al mayor valor que admite la columna").
std::wstring ConsecuenciaHallazgo(ClaseHallazgo clase);

// The findings by kind, one line each, for the question to the user: how many
// values (or tables) of the kind, in how many columns, and what will become
// of them; in the order of the kinds.
std::vector<std::wstring> ResumenHallazgos(const std::vector<Hallazgo>& hallazgos);

// The kinds whose values the restore does not keep as the old server has
// them (the new server changes them, or the dump has lost part of them, or
// the table does not come back): what explains a difference found after the
// restore.
bool CambiaEnRestauracion(ClaseHallazgo clase);

}  // namespace calverin
