// The check after the restore: every table that the verification of the dump
// counted (the file "Filas del respaldo.txt" beside the dump) must hold on the
// new server the rows the dump holds. The differences (a database or a table
// that is not there, a count that is not the dump's, a table that cannot be
// counted, counts that cannot be read) go to "Errores de la restauración.txt"
// in the program's folder; without differences that file is removed, so that
// an earlier run's does not stay behind.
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
//  Ninguna   no counted table holds a row (or nothing can be told: no
//            counts, no server): the restore has to run;
//  Completa  every counted table holds the dump's rows: a restore is done;
//  Parcial   some counted table holds rows, and not every one the dump's.
enum class EstadoRestauracion { Ninguna, Completa, Parcial };
EstadoRestauracion ExaminaRestauracion(std::wstring& archivoIni);

// Drops the counted databases in which the new server holds rows of a
// counted table (what a restore of this dump that was broken off left), so
// that the restore can run again from the start. The names come from the
// counts; no other database is touched. True when no counted table holds a
// row afterwards.
bool DescartaRestauracion(std::wstring& archivoIni);

}  // namespace calverin
