#include "platform/Plataforma.h"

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

}  // namespace calverin::platform
