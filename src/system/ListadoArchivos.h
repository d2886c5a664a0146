// Rutinas: the run-time's listing of files by wildcard pattern, over the files
// port's FindFirstFileA/FindNextFileA.
//
// There is one listing at a time: PrimerNombre starts a new one, which ends
// the listing in progress, and SiguienteNombre goes on with it.
#pragma once
#include <string>

namespace calverin {

// Starts the listing of the pattern (a path whose last part may hold the
// wildcards * and ?; a pattern that ends in "\" lists everything in that
// folder) and returns the first name (the name only, without its folder), or
// the empty text when nothing matches. Ordinary files are always listed,
// folders only when conCarpetas is true (then "." and ".." are listed as in
// any folder), hidden and system files and folders never. A folder that does
// not exist lists nothing; a drive or network share that is not there raises
// 68, a malformed pattern 52.
std::string PrimerNombre(const std::string& patron, bool conCarpetas);
// The next name of the listing in progress, or the empty text when there is
// no more (the listing is then over). Raises 5 when no listing is in progress.
std::string SiguienteNombre();

// The same listing for the layers above, in the program's wide texts: the
// pattern and the names are converted here, in the installed code page. A
// listing started with either PrimerNombre goes on with either.
std::wstring PrimerNombre(const std::wstring& patron, bool conCarpetas);
std::wstring SiguienteNombreAncho();

}  // namespace calverin
