#include "fakes/FakePaginaCodigos.h"

#include <cstdint>
#include <type_traits>

namespace calverin::fakes {

namespace {

// Bytes 0x80 to 0x9F of code page 1252. The unassigned ones (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same number.
constexpr char32_t kAlto[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char ByteDe(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kAlto[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

struct Doble {
  char32_t c;
  unsigned char lead, trail;
};
constexpr Doble k932[] = {{0x8868, 0x95, 0x5C}, {0x30BD, 0x83, 0x5C}, {0x3042, 0x82, 0xA0}};

bool EsPrimero932(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

std::string FakePaginaCodigos::AAnsi(const std::wstring& texto) const {
  if (pagina == 932) {
    std::string r;
    for (wchar_t w : texto) {
      const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(w));
      if (c < 0x80) {
        r += static_cast<char>(c);
        continue;
      }
      bool hecho = false;
      for (const Doble& d : k932) {
        if (d.c == c) {
          r += static_cast<char>(d.lead);
          r += static_cast<char>(d.trail);
          hecho = true;
        }
      }
      if (!hecho) r += '?';
    }
    return r;
  }
  std::string r;
  r.reserve(texto.size());
  for (wchar_t c : texto) r += ByteDe(static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c)));
  return r;
}

std::wstring FakePaginaCodigos::DeAnsi(const std::string& bytes) const {
  if (pagina == 932) {
    std::wstring r;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (!EsPrimero932(b) || i + 1 >= bytes.size()) {
        r += static_cast<wchar_t>(b < 0x80 ? b : 0x30FB);
        continue;
      }
      const auto t = static_cast<unsigned char>(bytes[++i]);
      wchar_t c = 0x30FB;
      for (const Doble& d : k932) {
        if (d.lead == b && d.trail == t) c = static_cast<wchar_t>(d.c);
      }
      r += c;
    }
    return r;
  }
  std::wstring r;
  r.reserve(bytes.size());
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    r += static_cast<wchar_t>(u >= 0x80 && u < 0xA0 ? kAlto[u - 0x80] : u);
  }
  return r;
}

}  // namespace calverin::fakes
