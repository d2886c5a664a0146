// The code pages of the code page port, as cases that hold on every
// platform: the unit tests run them over the fake (1252 and 850, as a Spanish
// Windows has them, 437, and 65001, UTF-8, which a Windows has for both when
// the user chose UTF-8 for every language), the Wine tests over
// WideCharToMultiByte(GetOEMCP()) and (GetACP()). The batch files are written
// in the OEM code page (system/Lotes.h): an OEM case is a text, its bytes in
// 850, in 437 and in 65001, and whether each code page carries it whole. An
// ANSI case is a text, its bytes in 1252 and in 65001, and whether they read
// back as the same text (the round trip by which the routines find a lost
// character). What a case expects is what Windows' tables give, without best fit;
// where the two runs disagree, the fake is wrong.
//
// A Spanish Windows has 850; the Wine prefixes of the tests have 437 (Wine
// takes the OEM code page from the locale, and the tests run under C.UTF-8):
// each run checks the column of the code page that GetOEMCP names, and of the
// one GetACP names. Wine's quirk: GetACP is 1252 under every locale tried,
// so under Wine the 65001 columns are not run (they run on the fake).
//
// Each test program includes this header once and defines
// PaginasEnPrueba(): the ports to run the cases over, each with the OEM code
// page it is expected to have.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Texto.h"

namespace calverin::pruebas {

struct PaginaEnPrueba {
  const char* nombre;
  const platform::PaginaCodigos* pagina;
  std::uint32_t oem;   // what GetOEMCP must say: 850, 437 or 65001
  std::uint32_t ansi;  // what GetACP must say: 1252 or 65001
};

std::vector<PaginaEnPrueba> PaginasEnPrueba();

struct CasoOem {
  const char* que;
  std::wstring texto;
  std::string en850;
  bool completo850;
  std::string en437;
  bool completo437;
  std::string en65001;
  bool completo65001;
};

inline const std::vector<CasoOem>& CasosOem() {
  using namespace std::string_literals;
  static const std::vector<CasoOem> casos = {
      {"nothing", L"", "", true, "", true, "", true},
      {"an ASCII folder", L"C:\\mysql\\bin\\", "C:\\mysql\\bin\\", true, "C:\\mysql\\bin\\", true,
       "C:\\mysql\\bin\\", true},
      {"the Spanish small letters, at the same bytes in both", L"\u00e1\u00e9\u00ed\u00f3\u00fa\u00f1\u00fc\u00bf\u00a1",
       "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA8\xAD", true, "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA8\xAD", true,
       "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1\xC3\xBC\xC2\xBF\xC2\xA1", true},
      {"the Spanish capitals: of the acute ones 437 has only the E", L"\u00c1\u00c9\u00cd\u00d3\u00da\u00d1\u00dc",
       "\xB5\x90\xD6\xE0\xE9\xA5\x9A", true, "?\x90???\xA5\x9A", false,
       "\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x9A\xC3\x91\xC3\x9C", true},
      {"a folder of the program", L"C:\\Aplicaci\u00f3n Zorbeta\\", "C:\\Aplicaci\xA2n Zorbeta\\", true,
       "C:\\Aplicaci\xA2n Zorbeta\\", true, "C:\\Aplicaci\xC3\xB3n Zorbeta\\", true},
      {"Latin-1 that only 850 has", L"\u00e3\u00f5\u00a9\u00ae", "\xC6\xE4\xB8\xA9", true, "????", false,
       "\xC3\xA3\xC3\xB5\xC2\xA9\xC2\xAE", true},
      {"Greek that only 437 has", L"\u03b1\u03a9", "??", false, "\xE0\xEA", true, "\xCE\xB1\xCE\xA9", true},
      {"the extras of 1252: only the florin sign is in either", L"\u20ac\u2013\u2122\u0192", "???\x9F", false,
       "???\x9F", false, "\xE2\x82\xAC\xE2\x80\x93\xE2\x84\xA2\xC6\x92", true},
      {"no best fit: an A with a macron is no A", L"\u0100", "?", false, "?", false, "\xC4\x80", true},
      {"a question mark of the text's own is no loss", L"\u00bfS\u00ed?", "\xA8S\xA1?", true, "\xA8S\xA1?", true,
       "\xC2\xBFS\xC3\xAD?", true},
      {"NULs are kept", std::wstring(L"a\0\u00f1", 3), "a\0\xA4"s, true, "a\0\xA4"s, true, "a\0\xC3\xB1"s, true},
      {"an unpaired surrogate is lost even in UTF-8 (U+FFFD)", std::wstring(L"a\xD800z"), "a?z", false, "a?z", false,
       "a\xEF\xBF\xBDz", false},
  };
  return casos;
}

struct CasoAnsi {
  const char* que;
  std::wstring texto;
  std::string en1252;
  bool completo1252;
  std::string en65001;
  bool completo65001;
};

inline const std::vector<CasoAnsi>& CasosAnsi() {
  using namespace std::string_literals;
  static const std::vector<CasoAnsi> casos = {
      {"nothing", L"", "", true, "", true},
      {"an accented name", L"Jos\u00e9 Mu\u00f1oz \u00c1lvarez", "Jos\xE9 Mu\xF1oz \xC1lvarez", true,
       "Jos\xC3\xA9 Mu\xC3\xB1oz \xC3\x81lvarez", true},
      {"the extras of 1252", L"\u20ac\u2122\u0160", "\x80\x99\x8A", true, "\xE2\x82\xAC\xE2\x84\xA2\xC5\xA0", true},
      {"no best fit: an A with a macron is no A", L"\u0100", "?", false, "\xC4\x80", true},
      {"Greek and Japanese, outside 1252", L"\u03b1\u3042", "??", false, "\xCE\xB1\xE3\x81\x82", true},
      {"a question mark of the text's own is no loss", L"\u00bfS\u00ed?", "\xBFS\xED?", true, "\xC2\xBFS\xC3\xAD?", true},
      {"NULs are kept", std::wstring(L"a\0\u00f1", 3), "a\0\xF1"s, true, "a\0\xC3\xB1"s, true},
      {"an unpaired surrogate is lost even in UTF-8 (U+FFFD)", std::wstring(L"a\xDC00z"), "a?z", false,
       "a\xEF\xBF\xBDz", false},
  };
  return casos;
}

class CasosPaginaOem : public ::testing::TestWithParam<PaginaEnPrueba> {};

TEST_P(CasosPaginaOem, BytesDeCadaTexto) {
  const PaginaEnPrueba& p = GetParam();
  ASSERT_EQ(p.pagina->GetOEMCP(), p.oem) << "the OEM code page the run expects";
  ASSERT_TRUE(p.oem == 850 || p.oem == 437 || p.oem == 65001) << "the cases know 850, 437 and 65001 only";
  for (const CasoOem& c : CasosOem()) {
    const std::string& en = p.oem == 850 ? c.en850 : p.oem == 437 ? c.en437 : c.en65001;
    const bool entero = p.oem == 850 ? c.completo850 : p.oem == 437 ? c.completo437 : c.completo65001;
    bool completo = !entero;  // the opposite, to see it set
    const std::string bytes = p.pagina->AOem(c.texto, completo);
    EXPECT_EQ(bytes, en) << c.que;
    EXPECT_EQ(completo, entero) << c.que;
  }
}

TEST_P(CasosPaginaOem, AnsiIdaYVuelta) {
  const PaginaEnPrueba& p = GetParam();
  ASSERT_EQ(p.pagina->GetACP(), p.ansi) << "the ANSI code page the run expects";
  ASSERT_TRUE(p.ansi == 1252 || p.ansi == 65001) << "the cases know 1252 and 65001 only";
  for (const CasoAnsi& c : CasosAnsi()) {
    const std::string bytes = p.pagina->AAnsi(c.texto);
    EXPECT_EQ(bytes, p.ansi == 1252 ? c.en1252 : c.en65001) << c.que;
    EXPECT_EQ(p.pagina->DeAnsi(bytes) == c.texto, p.ansi == 1252 ? c.completo1252 : c.completo65001) << c.que;
  }
}

INSTANTIATE_TEST_SUITE_P(Paginas, CasosPaginaOem, ::testing::ValuesIn(PaginasEnPrueba()),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace calverin::pruebas
