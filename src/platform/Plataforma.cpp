#include "platform/Plataforma.h"

#include <cstdio>
#include <cstdlib>

namespace calverin::platform {

namespace {
Plataforma gPlataforma;
std::uint64_t gInstalacion = 0;
}

Plataforma& Sistema() { return gPlataforma; }
void InstalaPlataforma(const Plataforma& p) {
  gPlataforma = p;
  ++gInstalacion;
}
std::uint64_t NumeroDeInstalacion() { return gInstalacion; }

void PuertoNoInstalado(const char* nombre) {
  std::fprintf(stderr, "Calverin: the port '%s' is used but was never installed\n", nombre);
  std::abort();
}

}  // namespace calverin::platform
