// The check after the restore: every table that the verification of the dump
// counted (the file "Filas del respaldo.txt" beside the dump) must hold on the
// new server the rows the dump holds. The differences (a database or a table
// that is not there, a count that is not the dump's, a table that cannot be
// counted, counts that cannot be read) go to "Errores de la restauración.txt"
// in the program's folder; without differences that file is removed, so that
// an earlier run's does not stay behind.
#pragma once
#include <string>

#include "migration/Progreso.h"

namespace calverin {

constexpr const wchar_t* kErroresRestauracion = L"Errores de la restauraci\u00f3n.txt";

// True when nothing differs. The connection goes as every connection of the
// program, to the server of section [BaseDatos] of the settings file. While it
// counts, the status shows the table being counted.
bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso);

}  // namespace calverin
