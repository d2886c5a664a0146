// The registry, as advapi32 offers it. Every key is opened or created in the
// 32-bit view of the registry. Texts are ANSI bytes; results are the Windows
// error codes (0 = ERROR_SUCCESS).
#pragma once
#include <cstdint>
#include <string>

#include "platform/ErroresWindows.h"

namespace calverin::platform {

using ClaveRegistro = std::uintptr_t;  // an open key, or a predefined root

constexpr std::uint32_t kHKEY_CLASSES_ROOT = 0x80000000u;
constexpr std::uint32_t kHKEY_CURRENT_USER = 0x80000001u;
constexpr std::uint32_t kHKEY_LOCAL_MACHINE = 0x80000002u;

constexpr std::uint32_t kREG_NONE = 0;
constexpr std::uint32_t kREG_SZ = 1;
constexpr std::uint32_t kREG_EXPAND_SZ = 2;
constexpr std::uint32_t kREG_BINARY = 3;
constexpr std::uint32_t kREG_DWORD = 4;
constexpr std::uint32_t kREG_MULTI_SZ = 7;


class Registro {
 public:
  virtual ~Registro() = default;
  virtual long RegOpenKeyA(std::uint32_t raiz, const std::string& subclave,
                           ClaveRegistro& clave) = 0;
  virtual long RegCreateKeyA(std::uint32_t raiz, const std::string& subclave,
                             ClaveRegistro& clave) = 0;
  // datos may be null: then only the type and the size are filled in.
  // tamano is the buffer's size on entry and the data's size on return.
  virtual long RegQueryValueExA(ClaveRegistro clave, const std::string& nombre,
                                std::uint32_t* tipo, std::uint8_t* datos,
                                std::uint32_t* tamano) = 0;
  virtual long RegSetValueExA(ClaveRegistro clave, const std::string& nombre,
                              std::uint32_t tipo, const std::uint8_t* datos,
                              std::uint32_t tamano) = 0;
  virtual long RegDeleteValueA(ClaveRegistro clave, const std::string& nombre) = 0;
  virtual long RegCloseKey(ClaveRegistro clave) = 0;
};

}  // namespace calverin::platform
