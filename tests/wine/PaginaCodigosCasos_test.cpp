// The shared code page cases (unit/PaginaCodigosCasos.h) over
// WideCharToMultiByte(GetOEMCP()) and (GetACP()) under Wine, whose prefixes
// here have 437 and 1252 (the tests run under C.UTF-8: see wine-env.sh). Wine's
// quirk: its ANSI code page is 1252 under every locale tried
// (wine-notes.md), so the 65001 columns run on the fake only.
#include "unit/PaginaCodigosCasos.h"

#include "win32/PaginaCodigosWin32.h"

namespace calverin::pruebas {

std::vector<PaginaEnPrueba> PaginasEnPrueba() {
  static const win32::PaginaCodigosWin32 pagina;
  return {{"Windows", &pagina, 437, 1252}};
}

}  // namespace calverin::pruebas
