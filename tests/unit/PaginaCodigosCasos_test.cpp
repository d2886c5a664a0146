// The shared OEM code page cases (PaginaCodigosCasos.h) over the fake: 850, as
// a Spanish Windows has it, and 437.
#include "unit/PaginaCodigosCasos.h"

#include "fakes/FakePaginaCodigos.h"

namespace calverin::pruebas {

namespace {

const fakes::FakePaginaCodigos& Fake(int oem) {
  static fakes::FakePaginaCodigos p850, p437;
  p437.paginaOem = 437;
  return oem == 437 ? p437 : p850;
}

}  // namespace

std::vector<PaginaEnPrueba> PaginasEnPrueba() { return {{"Oem850", &Fake(850), 850}, {"Oem437", &Fake(437), 437}}; }

}  // namespace calverin::pruebas
