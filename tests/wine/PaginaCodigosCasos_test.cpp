// The shared OEM code page cases (unit/PaginaCodigosCasos.h) over
// WideCharToMultiByte(CP_OEMCP) under Wine, whose prefixes here have 437 (the
// tests run under C.UTF-8: see wine-env.sh).
#include "unit/PaginaCodigosCasos.h"

#include "win32/PaginaCodigosWin32.h"

namespace calverin::pruebas {

std::vector<PaginaEnPrueba> PaginasEnPrueba() {
  static const win32::PaginaCodigosWin32 pagina;
  return {{"Windows", &pagina, 437, 1252}};
}

}  // namespace calverin::pruebas
