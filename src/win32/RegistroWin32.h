// The registry, from advapi32. Every key is opened and created in the 32-bit
// view (KEY_WOW64_32KEY), where the 32-bit products keep their entries, so
// that a 64-bit build sees what a 32-bit one sees.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Registro.h"

namespace calverin::win32 {

class RegistroWin32 final : public platform::Registro {
 public:
  // RegOpenKeyExA with MAXIMUM_ALLOWED, as RegOpenKeyA asks: the key opens
  // for writing where the user may write and for reading where only that is
  // allowed.
  long RegOpenKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) override;
  // RegCreateKeyExA with MAXIMUM_ALLOWED, as RegCreateKeyA asks.
  long RegCreateKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) override;
  long RegQueryValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t* tipo,
                        std::uint8_t* datos, std::uint32_t* tamano) override;
  long RegSetValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t tipo,
                      const std::uint8_t* datos, std::uint32_t tamano) override;
  long RegDeleteValueA(platform::ClaveRegistro clave, const std::string& nombre) override;
  long RegCloseKey(platform::ClaveRegistro clave) override;
};

}  // namespace calverin::win32
