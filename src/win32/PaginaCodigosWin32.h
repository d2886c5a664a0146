// Conversion between the program's wide texts and the ANSI (CP_ACP) and OEM
// (CP_OEMCP) code pages of the system, from kernel32.
#pragma once
#include <string>

#include "platform/Texto.h"

namespace calverin::win32 {

class PaginaCodigosWin32 final : public platform::PaginaCodigos {
 public:
  // WideCharToMultiByte(GetACP()) without best-fit replacements where the
  // code page takes the flag: a character that the code page lacks becomes
  // '?' (U+FFFD's bytes in UTF-8). NULs inside the text are kept.
  std::string AAnsi(const std::wstring& texto) const override;
  // MultiByteToWideChar(GetACP()). NULs inside the bytes are kept.
  std::wstring DeAnsi(const std::string& bytes) const override;
  std::uint32_t GetACP() const override;
  std::uint32_t GetOEMCP() const override;
  // WideCharToMultiByte(GetOEMCP()) as AAnsi; completo is false when the
  // bytes do not read back as the same text.
  std::string AOem(const std::wstring& texto, bool& completo) const override;
};

}  // namespace calverin::win32
