// The shared code page cases (PaginaCodigosCasos.h) over the fake: 1252 and
// 850, as a Spanish Windows has them, 437, and 65001 for both.
#include "unit/PaginaCodigosCasos.h"

#include "fakes/FakePaginaCodigos.h"

namespace calverin::pruebas {

namespace {

const fakes::FakePaginaCodigos& Fake(int oem) {
  static fakes::FakePaginaCodigos p850, p437, p65001;
  p437.paginaOem = 437;
  p65001.pagina = 65001;
  p65001.paginaOem = 65001;
  return oem == 437 ? p437 : oem == 65001 ? p65001 : p850;
}

}  // namespace

std::vector<PaginaEnPrueba> PaginasEnPrueba() {
  return {{"Oem850", &Fake(850), 850, 1252}, {"Oem437", &Fake(437), 437, 1252}, {"Utf8", &Fake(65001), 65001, 65001}};
}

}  // namespace calverin::pruebas
