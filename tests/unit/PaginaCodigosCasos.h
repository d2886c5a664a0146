// The OEM code page of the code page port, as cases that hold on every
// platform: the unit tests run them over the fake (850, as a Spanish Windows
// has it, and 437), the Wine tests over WideCharToMultiByte(CP_OEMCP). The
// batch files are written in this code page (system/Lotes.h): a case is a
// text, its bytes in 850 and in 437, and whether each code page carries it
// whole. What a case expects is what Windows' tables give, without best fit;
// where the two runs disagree, the fake is wrong.
//
// A Spanish Windows has 850; the Wine prefixes of the tests have 437 (Wine
// takes the OEM code page from the locale, and the tests run under C.UTF-8):
// each run checks the column of the code page that GetOEMCP names.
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
  std::uint32_t oem;  // what GetOEMCP must say: 850 or 437
};

std::vector<PaginaEnPrueba> PaginasEnPrueba();

struct CasoOem {
  const char* que;
  std::wstring texto;
  std::string en850;
  bool completo850;
  std::string en437;
  bool completo437;
};

inline const std::vector<CasoOem>& CasosOem() {
  using namespace std::string_literals;
  static const std::vector<CasoOem> casos = {
      {"nothing", L"", "", true, "", true},
      {"an ASCII folder", L"C:\\mysql\\bin\\", "C:\\mysql\\bin\\", true, "C:\\mysql\\bin\\", true},
      {"the Spanish small letters, at the same bytes in both", L"\u00e1\u00e9\u00ed\u00f3\u00fa\u00f1\u00fc\u00bf\u00a1",
       "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA8\xAD", true, "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA8\xAD", true},
      {"the Spanish capitals: of the acute ones 437 has only the E", L"\u00c1\u00c9\u00cd\u00d3\u00da\u00d1\u00dc",
       "\xB5\x90\xD6\xE0\xE9\xA5\x9A", true, "?\x90???\xA5\x9A", false},
      {"a folder of the program", L"C:\\Aplicaci\u00f3n Zorbeta\\", "C:\\Aplicaci\xA2n Zorbeta\\", true,
       "C:\\Aplicaci\xA2n Zorbeta\\", true},
      {"Latin-1 that only 850 has", L"\u00e3\u00f5\u00a9\u00ae", "\xC6\xE4\xB8\xA9", true, "????", false},
      {"Greek that only 437 has", L"\u03b1\u03a9", "??", false, "\xE0\xEA", true},
      {"the extras of 1252: only the florin sign is in either", L"\u20ac\u2013\u2122\u0192", "???\x9F", false,
       "???\x9F", false},
      {"no best fit: an A with a macron is no A", L"\u0100", "?", false, "?", false},
      {"a question mark of the text's own is no loss", L"\u00bfS\u00ed?", "\xA8S\xA1?", true, "\xA8S\xA1?", true},
      {"NULs are kept", std::wstring(L"a\0\u00f1", 3), "a\0\xA4"s, true, "a\0\xA4"s, true},
  };
  return casos;
}

class CasosPaginaOem : public ::testing::TestWithParam<PaginaEnPrueba> {};

TEST_P(CasosPaginaOem, BytesDeCadaTexto) {
  const PaginaEnPrueba& p = GetParam();
  ASSERT_EQ(p.pagina->GetOEMCP(), p.oem) << "the OEM code page the run expects";
  ASSERT_TRUE(p.oem == 850 || p.oem == 437) << "the cases know 850 and 437 only";
  for (const CasoOem& c : CasosOem()) {
    bool completo = !(p.oem == 850 ? c.completo850 : c.completo437);  // the opposite, to see it set
    const std::string bytes = p.pagina->AOem(c.texto, completo);
    EXPECT_EQ(bytes, p.oem == 850 ? c.en850 : c.en437) << c.que;
    EXPECT_EQ(completo, p.oem == 850 ? c.completo850 : c.completo437) << c.que;
  }
}

INSTANTIATE_TEST_SUITE_P(Paginas, CasosPaginaOem, ::testing::ValuesIn(PaginasEnPrueba()),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace calverin::pruebas
