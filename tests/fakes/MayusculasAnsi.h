// Upper case of ANSI (code page 1252) bytes, as Windows compares file names
// and window captions without regard to case.
#pragma once
#include <string>

namespace calverin::fakes {

inline std::string MayusculasAnsi(std::string texto) {
  for (auto& c : texto) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') {
      c = static_cast<char>(b - 0x20);
    } else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {  // à..þ but ÷
      c = static_cast<char>(b - 0x20);
    } else if (b == 0x9A || b == 0x9C || b == 0x9E) {  // š œ ž
      c = static_cast<char>(b - 0x10);
    } else if (b == 0xFF) {  // ÿ
      c = static_cast<char>(0x9F);
    }
  }
  return texto;
}

}  // namespace calverin::fakes
