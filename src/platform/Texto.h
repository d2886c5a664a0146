// Conversion between the program's wide texts and the code pages of the
// platform, made at every Windows call: the ANSI code page, in which the
// program's ANSI calls take and give their texts, and the OEM code page, the
// one a console starts with, in which the command interpreter reads a batch
// file.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

class PaginaCodigos {
 public:
  virtual ~PaginaCodigos() = default;
  // Wide text to ANSI bytes (characters outside the code page become '?').
  virtual std::string AAnsi(const std::wstring& texto) const = 0;
  // ANSI bytes to wide text.
  virtual std::wstring DeAnsi(const std::string& bytes) const = 0;
  // GetACP(): the number of the ANSI code page (1252 on a Western European
  // Windows; 65001 where the user chose UTF-8 for every language).
  virtual std::uint32_t GetACP() const = 0;
  // GetOEMCP(): the number of the OEM code page (850 on a Western European
  // Windows, 437 on an American one).
  virtual std::uint32_t GetOEMCP() const = 0;
  // Wide text to bytes of the OEM code page, without best-fit replacements: a
  // character that the code page lacks becomes '?' and completo is false;
  // otherwise completo is true. NULs are kept.
  virtual std::string AOem(const std::wstring& texto, bool& completo) const = 0;
};

// The code page number of UTF-8, which Windows may have as its ANSI and OEM
// code page ("Use Unicode UTF-8 for worldwide language support").
constexpr std::uint32_t kCP_UTF8 = 65001;
constexpr std::uint32_t kWC_NO_BEST_FIT_CHARS = 0x00000400u;

// The flags of WideCharToMultiByte towards a code page: no best fit where
// the code page takes flags, none where it does not (the ISO-2022 and
// ISCII ones, UTF-7, UTF-8, GB18030 and symbol: Windows refuses any other
// flag for them). The loss of a character is found by converting back.
inline std::uint32_t BanderasAMultibyte(std::uint32_t pagina) {
  const bool sinBanderas = pagina == 42 || pagina == 50220 || pagina == 50221 || pagina == 50222 ||
                           pagina == 50225 || pagina == 50227 || pagina == 50229 ||
                           (pagina >= 57002 && pagina <= 57011) || pagina == 65000 || pagina == kCP_UTF8 ||
                           pagina == 54936;
  return sinBanderas ? 0 : kWC_NO_BEST_FIT_CHARS;
}

}  // namespace calverin::platform
