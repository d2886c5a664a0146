#include "platform/Plataforma.h"

namespace calverin::platform {

namespace {
Plataforma gPlataforma;
}

Plataforma& Sistema() { return gPlataforma; }
void InstalaPlataforma(const Plataforma& p) { gPlataforma = p; }

}  // namespace calverin::platform
