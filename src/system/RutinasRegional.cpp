#include "system/RutinasRegional.h"

#include "platform/Plataforma.h"
#include "system/Texto.h"

namespace calverin {

std::wstring InfoRegional(std::uint32_t localidad, std::uint32_t dato) {
  return DeAnsi(platform::Sistema().regional->GetLocaleInfoA(localidad, dato));
}

}  // namespace calverin
