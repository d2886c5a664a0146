// The code pages of a Western European Windows in memory: the ANSI one (1252)
// both ways, and the OEM one (850) from wide text to bytes; or UTF-8 (65001)
// for either, as Windows has it when the user chose UTF-8 for every
// language. A conversion fails (run-time error 5, as the port's does) when
// Windows would refuse the flags the port passes for the code page
// (platform::BanderasAMultibyte).
#pragma once
#include <cstdint>
#include <string>

#include "platform/Texto.h"

namespace calverin::fakes {

class FakePaginaCodigos : public platform::PaginaCodigos {
 public:
  // 1252, 65001 (UTF-8: an unpaired surrogate becomes U+FFFD, and bytes
  // that start no character read as U+FFFD), or 932 (Japanese, double-byte): ASCII and three characters whose
  // second byte is 0x5C, the backslash (U+8868 95 5C, U+30BD 83 5C) or not
  // (U+3042 82 A0), as Windows' table for code page 932 gives them; any
  // other character becomes '?', and an unknown pair reads as U+30FB.
  int pagina = 1252;
  // Characters that code page 1252 lacks become '?'. NULs are kept.
  std::string AAnsi(const std::wstring& texto) const override;
  // Every byte has a character: 0x80-0x9F are the code page's own (the euro
  // sign, curly quotes, ...), and its five unassigned bytes are the control
  // characters of the same number, as Windows maps them.
  std::wstring DeAnsi(const std::string& bytes) const override;
  std::uint32_t GetACP() const override;

  // The OEM code page: 850, 437 (an American Windows, and Wine's prefixes
  // here), each from Windows' own table, or 65001 as above; a character outside it becomes '?'
  // (no best fit: an "Á" is no "A" in 437).
  int paginaOem = 850;
  std::uint32_t GetOEMCP() const override;
  std::string AOem(const std::wstring& texto, bool& completo) const override;
};

}  // namespace calverin::fakes
