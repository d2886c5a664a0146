// Conversion between the program's wide texts and the ANSI (CP_ACP) and OEM
// (CP_OEMCP) code pages of the system, from kernel32.
#pragma once
#include <string>

#include "platform/Texto.h"

namespace calverin::win32 {

class PaginaCodigosWin32 final : public platform::PaginaCodigos {
 public:
  // WideCharToMultiByte(CP_ACP) without best-fit replacements: a character
  // that the code page lacks becomes '?'. NULs inside the text are kept.
  std::string AAnsi(const std::wstring& texto) const override;
  // MultiByteToWideChar(CP_ACP). NULs inside the bytes are kept.
  std::wstring DeAnsi(const std::string& bytes) const override;
  std::uint32_t GetOEMCP() const override;
  // WideCharToMultiByte(CP_OEMCP) without best-fit replacements; completo is
  // false when it used the default character (lpUsedDefaultChar).
  std::string AOem(const std::wstring& texto, bool& completo) const override;
};

}  // namespace calverin::win32
