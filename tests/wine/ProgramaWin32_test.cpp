// The program adapter over the real kernel32 (Wine): the program's own path,
// its command line, and changing the working folder and drive.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/ProgramaWin32.h"
#include "wine/Fixtures.h"

namespace calverin::pruebas {

namespace {

std::wstring Ancho(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string CarpetaActualReal() {
  char b[MAX_PATH + 1] = {};
  const DWORD n = GetCurrentDirectoryA(MAX_PATH, b);
  return std::string(b, n);
}

// Restores the working folder that a test changed.
class ProgramaWin32Test : public ::testing::Test {
 protected:
  void SetUp() override { antes_ = CarpetaActualReal(); }
  void TearDown() override { SetCurrentDirectoryA(antes_.c_str()); }

  // A drive other than C: that exists, as its letter; 0 when there is none.
  static char OtraUnidad() {
    const DWORD unidades = GetLogicalDrives();
    for (char letra = 'D'; letra <= 'Z'; ++letra) {
      if (unidades & (1u << (letra - 'A'))) return letra;
    }
    return 0;
  }
  // A drive letter that does not exist.
  static char UnidadInexistente() {
    const DWORD unidades = GetLogicalDrives();
    for (char letra = 'Y'; letra >= 'D'; --letra) {
      if (!(unidades & (1u << (letra - 'A')))) return letra;
    }
    return 0;
  }

  // The adapter converts its texts in the installed code page.
  win32::PaginaCodigosWin32 paginaCodigos_;
  GuardaPlataforma plataforma_{[this](platform::Plataforma& p) { p.paginaCodigos = &paginaCodigos_; }};
  win32::ProgramaWin32 programa_;
  std::string antes_;
};

std::int32_t ErrorDe(const std::function<void()>& llamada) {
  try {
    llamada();
  } catch (const ErrorEjecucion& e) {
    return e.Numero();
  }
  return 0;
}

}  // namespace

TEST_F(ProgramaWin32Test, CarpetaYNombreSonLasDelEjecutable) {
  char ruta[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, ruta, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::wstring carpeta = programa_.Carpeta();
  const std::wstring nombre = programa_.NombreEjecutable();

  EXPECT_EQ(nombre, L"calverin_wine_tests");
  ASSERT_FALSE(carpeta.empty());
  EXPECT_NE(carpeta.back(), L'\\') << "only a drive root keeps its backslash";
  EXPECT_EQ(carpeta + L"\\" + nombre + L".exe", Ancho(std::string(ruta, n)));
}

TEST_F(ProgramaWin32Test, LineaComandosQuitaLaRutaDelPrograma) {
  struct Caso {
    const char* linea;
    const char* argumentos;
  };
  const std::vector<Caso> casos = {
      {"\"C:\\Archivos de programa\\Calverin\\Calverin.exe\" XEVO", "XEVO"},
      {"C:\\Calverin\\Calverin.exe XEVO", "XEVO"},
      {"C:\\Calverin\\Calverin.exe   \t XEVO otro", "XEVO otro"},
      {"C:\\Calverin\\Calverin.exe XEVO  ", "XEVO  "},
      {"\"C:\\Calverin\\Calverin.exe\"XEVO", "XEVO"},
      {"   C:\\Calverin\\Calverin.exe", ""},
      {"\"C:\\Calverin\\Calverin.exe\"", ""},
      {"\"C:\\sin cierre", ""},
      {"", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(win32::QuitaRutaPrograma(c.linea), c.argumentos) << c.linea;
  }
  // This program's own command line: the path of the test program is gone.
  EXPECT_EQ(programa_.LineaComandos().find(L"calverin_wine_tests"), std::wstring::npos);
}

TEST_F(ProgramaWin32Test, CambiaCarpetaHaceActualLaCarpetaOFallaCon76) {
  char windows[MAX_PATH + 1] = {};
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  ASSERT_GT(n, 0u);
  const std::wstring carpeta = Ancho(std::string(windows, n));

  programa_.CambiaCarpeta(carpeta);
  EXPECT_EQ(programa_.CarpetaActual(), carpeta);
  EXPECT_EQ(Ancho(CarpetaActualReal()), carpeta);

  EXPECT_EQ(ErrorDe([&] { programa_.CambiaCarpeta(carpeta + L"\\no existe\\de veras"); }), 76);
  EXPECT_EQ(programa_.CarpetaActual(), carpeta) << "a failed change leaves the working folder";
}

TEST_F(ProgramaWin32Test, CambiaUnidadVuelveALaCarpetaUsadaEnEsaUnidad) {
  const char otra = OtraUnidad();
  if (otra == 0) GTEST_SKIP() << "no second drive";
  char windows[MAX_PATH + 1] = {};
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  const std::wstring carpeta = Ancho(std::string(windows, n));
  ASSERT_EQ(carpeta.substr(1, 1), L":");

  programa_.CambiaCarpeta(carpeta);
  programa_.CambiaUnidad(std::wstring(1, static_cast<wchar_t>(otra)) + L":\\cualquier\\cosa");
  const std::wstring enOtra = programa_.CarpetaActual();
  ASSERT_GE(enOtra.size(), 2u);
  EXPECT_EQ(towupper(enOtra[0]), static_cast<wint_t>(otra));

  // Only the first letter counts, in either case.
  programa_.CambiaUnidad(std::wstring(1, static_cast<wchar_t>(towlower(carpeta[0]))) + L"xyz");
  EXPECT_EQ(programa_.CarpetaActual(), carpeta);

  // On the drive that is already current, the working folder stays.
  programa_.CambiaUnidad(carpeta.substr(0, 1));
  EXPECT_EQ(programa_.CarpetaActual(), carpeta);
}

TEST_F(ProgramaWin32Test, CambiaUnidadSinUnidadValidaFallaCon68YVacioNoCambiaNada) {
  programa_.CambiaCarpeta(Ancho(antes_));
  const char inexistente = UnidadInexistente();
  ASSERT_NE(inexistente, 0);
  struct Caso {
    std::wstring unidad;
    std::int32_t error;
  };
  const std::vector<Caso> casos = {
      {std::wstring(1, static_cast<wchar_t>(inexistente)), 68},
      {L"\\\\servidor\\recurso", 68},
      {L"1", 68},
      {L"", 0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ErrorDe([&] { programa_.CambiaUnidad(c.unidad); }), c.error) << "[" << std::string(c.unidad.begin(), c.unidad.end()) << "]";
    EXPECT_EQ(programa_.CarpetaActual(), Ancho(antes_));
  }
}

}  // namespace calverin::pruebas
