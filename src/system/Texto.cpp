#include "system/Texto.h"

#include "platform/Plataforma.h"

namespace calverin {

std::string AAnsi(const std::wstring& texto) { return platform::Sistema().paginaCodigos->AAnsi(texto); }

std::wstring DeAnsi(const std::string& bytes) { return platform::Sistema().paginaCodigos->DeAnsi(bytes); }

std::string AOem(const std::wstring& texto, bool& completo) {
  return platform::Sistema().paginaCodigos->AOem(texto, completo);
}

std::uint32_t PaginaOem() { return platform::Sistema().paginaCodigos->GetOEMCP(); }

}  // namespace calverin
