#include "system/Texto.h"

#include "platform/Plataforma.h"

namespace calverin {

std::string AAnsi(const std::wstring& texto) { return platform::Sistema().paginaCodigos->AAnsi(texto); }

std::wstring DeAnsi(const std::string& bytes) { return platform::Sistema().paginaCodigos->DeAnsi(bytes); }

}  // namespace calverin
