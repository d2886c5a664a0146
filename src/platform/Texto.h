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
  // GetOEMCP(): the number of the OEM code page (850 on a Western European
  // Windows, 437 on an American one).
  virtual std::uint32_t GetOEMCP() const = 0;
  // Wide text to bytes of the OEM code page, without best-fit replacements: a
  // character that the code page lacks becomes '?' and completo is false;
  // otherwise completo is true. NULs are kept.
  virtual std::string AOem(const std::wstring& texto, bool& completo) const = 0;
};

}  // namespace calverin::platform
