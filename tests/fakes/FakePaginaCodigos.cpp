#include "fakes/FakePaginaCodigos.h"

#include <cstdint>
#include <type_traits>

#include "platform/Error.h"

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

// Bytes 0x80 to 0xFF of code page 850, the OEM code page of a Western
// European Windows (Multilingual Latin I): every character of Latin-1, the
// dotless i, the florin sign and box drawing; no euro sign.
constexpr char16_t k850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0-B7
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8-CF
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0-D7
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8-DF
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0-E7
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8-EF
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0-F7
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// Bytes 0x80 to 0xFF of code page 437, the OEM code page of an American
// Windows (and of the Wine prefixes of the tests): the Spanish letters at the
// same bytes as in 850, but Greek letters and box drawing where 850 has
// accented capitals.
constexpr char16_t k437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// The byte of a character in an OEM table, or none: below 0x80 every
// character is its own byte.
bool ByteOem(const char16_t (&tabla)[128], char32_t c, char& byte) {
  if (c < 0x80) {
    byte = static_cast<char>(c);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (tabla[i] == c) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

struct Doble {
  char32_t c;
  unsigned char lead, trail;
};
constexpr Doble k932[] = {{0x8868, 0x95, 0x5C}, {0x30BD, 0x83, 0x5C}, {0x3042, 0x82, 0xA0}};

bool EsPrimero932(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Whether WideCharToMultiByte takes these flags for the code page, as its
// documentation says (learn.microsoft.com, WideCharToMultiByte, dwFlags and
// Remarks): 50220-50229, 57002-57011, UTF-7 (65000) and symbol (42) take 0
// only, UTF-8 (65001) and GB18030 (54936) 0 or WC_ERR_INVALID_CHARS (0x80);
// any other flag fails with ERROR_INVALID_FLAGS. For UTF-7 and UTF-8
// lpDefaultChar and lpUsedDefaultChar must also be NULL (ERROR_INVALID_PARAMETER).
bool TomaBanderas(std::uint32_t pagina, std::uint32_t banderas) {
  constexpr std::uint32_t kWC_ERR_INVALID_CHARS = 0x80;
  if (pagina == 65001 || pagina == 54936) return (banderas & ~kWC_ERR_INVALID_CHARS) == 0;
  const bool soloCero = pagina == 42 || pagina == 50220 || pagina == 50221 || pagina == 50222 || pagina == 50225 ||
                        pagina == 50227 || pagina == 50229 || (pagina >= 57002 && pagina <= 57011) ||
                        pagina == 65000;
  return !soloCero || banderas == 0;
}

// The conversion fails, as the port's does, when Windows would refuse the
// flags the port passes for this code page.
void ExigeBanderas(int pagina) {
  const auto p = static_cast<std::uint32_t>(pagina);
  if (!TomaBanderas(p, platform::BanderasAMultibyte(p))) LanzaError(5);
}

// UTF-16 to UTF-8 as Windows makes it: a pair of surrogates is one
// character of four bytes; an unpaired surrogate becomes U+FFFD (EF BF BD).
std::string AUtf8(const std::wstring& texto, bool& completo) {
  completo = true;
  std::string r;
  auto pon = [&r](char32_t c) {
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (c < 0x800) {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (c >> 18));
      r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(texto[i]));
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < texto.size()) {
      const auto d = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(texto[i + 1]));
      if (d >= 0xDC00 && d <= 0xDFFF) {
        pon(0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
        ++i;
        continue;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      completo = false;
      pon(0xFFFD);
      continue;
    }
    pon(c);
  }
  return r;
}

// UTF-8 to UTF-16: a byte that starts no valid sequence reads as U+FFFD.
std::wstring DeUtf8(const std::string& bytes) {
  std::wstring r;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const int largo = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = largo == 1 ? b : largo == 2 ? (b & 0x1F) : largo == 3 ? (b & 0x0F) : (b & 0x07);
    bool bien = largo > 0 && i + static_cast<std::size_t>(largo) <= bytes.size();
    for (int k = 1; bien && k < largo; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      bien = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!bien || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      r += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      r += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      r += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      r += static_cast<wchar_t>(c);
    }
    i += static_cast<std::size_t>(largo);
  }
  return r;
}

}  // namespace

std::string FakePaginaCodigos::AAnsi(const std::wstring& texto) const {
  ExigeBanderas(pagina);
  if (pagina == 65001) {
    bool completo = true;
    return AUtf8(texto, completo);
  }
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
  if (pagina == 65001) return DeUtf8(bytes);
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

std::uint32_t FakePaginaCodigos::GetACP() const { return static_cast<std::uint32_t>(pagina); }

std::uint32_t FakePaginaCodigos::GetOEMCP() const { return static_cast<std::uint32_t>(paginaOem); }

std::string FakePaginaCodigos::AOem(const std::wstring& texto, bool& completo) const {
  ExigeBanderas(paginaOem);
  if (paginaOem == 65001) return AUtf8(texto, completo);
  const auto& tabla = paginaOem == 437 ? k437 : k850;
  completo = true;
  std::string r;
  r.reserve(texto.size());
  for (wchar_t w : texto) {
    char b = '?';
    if (!ByteOem(tabla, static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(w)), b)) completo = false;
    r += b;
  }
  return r;
}

}  // namespace calverin::fakes
