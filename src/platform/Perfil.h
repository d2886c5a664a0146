// Profile (.ini) files, as kernel32 offers them. Texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

class Perfil {
 public:
  virtual ~Perfil() = default;
  // Places the value (or the default) at the start of buffer, NUL-ended, at
  // most tamano - 1 characters, and returns how many characters it placed.
  // buffer must hold at least tamano bytes.
  virtual std::uint32_t GetPrivateProfileStringA(const std::string& seccion,
                                                 const std::string& clave,
                                                 const std::string& porDefecto,
                                                 std::string& buffer,
                                                 std::uint32_t tamano,
                                                 const std::string& archivo) = 0;
  // Creates the file, section and key as needed; false when it could not.
  virtual bool WritePrivateProfileStringA(const std::string& seccion,
                                          const std::string& clave,
                                          const std::string& valor,
                                          const std::string& archivo) = 0;
};

}  // namespace calverin::platform
