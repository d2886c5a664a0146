// Profile (.ini) files, from kernel32.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Perfil.h"

namespace calverin::win32 {

class PerfilWin32 final : public platform::Perfil {
 public:
  // ::GetPrivateProfileStringA into the buffer, which is first made at least
  // tamano bytes long so that the call cannot write past it.
  std::uint32_t GetPrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                         const std::string& porDefecto, std::string& buffer,
                                         std::uint32_t tamano, const std::string& archivo) override;
  // ::WritePrivateProfileStringA.
  bool WritePrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                  const std::string& valor, const std::string& archivo) override;
};

}  // namespace calverin::win32
