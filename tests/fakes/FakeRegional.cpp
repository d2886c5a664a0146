#include "fakes/FakeRegional.h"

namespace calverin::fakes {

std::string FakeRegional::GetLocaleInfoA(std::uint32_t localidad, std::uint32_t dato) {
  if (localidad != platform::kLOCALE_USER_DEFAULT) return std::string();
  const auto it = datos.find(dato);
  return it == datos.end() ? std::string() : it->second;
}

}  // namespace calverin::fakes
