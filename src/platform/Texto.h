// Conversion between the program's wide texts and the ANSI code page of the
// platform, made at every Windows call.
#pragma once
#include <string>

namespace calverin::platform {

class PaginaCodigos {
 public:
  virtual ~PaginaCodigos() = default;
  // Wide text to ANSI bytes (characters outside the code page become '?').
  virtual std::string AAnsi(const std::wstring& texto) const = 0;
  // ANSI bytes to wide text.
  virtual std::wstring DeAnsi(const std::string& bytes) const = 0;
};

}  // namespace calverin::platform
