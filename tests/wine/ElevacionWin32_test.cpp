// The elevation adapter over the real advapi32, shell32 and kernel32 (Wine):
// the answer about the process token, the calls that Windows refuses, and the
// start of a program again with the verb "runas".
//
// What Wine 8 answers (checked with this build): every process started in the
// tests' prefix, from the Linux side or by another Wine process, has an
// elevated token: TokenElevation gives TokenIsElevated = 1 and
// TokenElevationType gives 2 (TokenElevationTypeFull), with or without a
// manifest, asInvoker included. So Calverin.exe goes straight on to its
// window in the scenarios and never starts itself again there.
// A Wine quirk beside it: a process started with the limited linked token
// (TokenElevationTypeLimited, TokenIsElevated 0) that uses ShellExecuteEx with
// "runas" gets a limited process again; Windows asks for consent and starts
// it elevated, or fails with ERROR_CANCELLED.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/Plataforma.h"
#include "system/RutinasElevacion.h"
#include "wine/Fixtures.h"
#include "win32/ElevacionWin32.h"

namespace calverin::pruebas {
namespace {

using platform::Manejador;
using platform::TOKEN_ELEVATION_;

std::string CarpetaStandins() {
  char ruta[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, ruta, MAX_PATH);
  std::string r = ruta;
  return r.substr(0, r.find_last_of('\\')) + "\\standins\\";
}

std::string Lee(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Whether the calls go to Wine rather than to Windows.
bool EsWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Waits up to limite ms for the condition, looking every 50 ms.
bool Espera(const std::function<bool()>& condicion, DWORD limite = 15000) {
  const DWORD inicio = GetTickCount();
  while (!condicion()) {
    if (GetTickCount() - inicio > limite) return false;
    Sleep(50);
  }
  return true;
}

// The adapter installed as the program's elevation port for one test.
class ElevacionWin32Test : public ::testing::Test {
 protected:
  win32::ElevacionWin32 elevacion_;
  GuardaPlataforma plataforma_{[this](platform::Plataforma& p) { p.elevacion = &elevacion_; }};
};

TEST_F(ElevacionWin32Test, ElTokenPropioDiceSiEstaElevado) {
  Manejador token = 0;
  ASSERT_TRUE(elevacion_.OpenProcessToken(elevacion_.GetCurrentProcess(), platform::kTOKEN_QUERY, token));
  TOKEN_ELEVATION_ elevacion{7};
  std::uint32_t devuelta = 0;
  EXPECT_EQ(elevacion_.GetTokenInformation(token, platform::kTokenElevation, elevacion, sizeof elevacion, devuelta),
            platform::kERROR_SUCCESS);
  EXPECT_EQ(devuelta, 4u);
  // Windows' own answer, asked without the adapter, for the record.
  TOKEN_ELEVATION_TYPE tipo = TokenElevationTypeDefault;
  DWORD n = 0;
  ASSERT_TRUE(GetTokenInformation(reinterpret_cast<HANDLE>(token), TokenElevationType, &tipo, sizeof tipo, &n));
  EXPECT_TRUE(elevacion_.CloseHandle(token));

  std::printf("TokenElevation: TokenIsElevated=%u; TokenElevationType=%d\n", elevacion.TokenIsElevated,
              static_cast<int>(tipo));
  ASSERT_TRUE(elevacion.TokenIsElevated == 0 || elevacion.TokenIsElevated == 1) << elevacion.TokenIsElevated;
  EXPECT_EQ(EsAdministrador(), elevacion.TokenIsElevated != 0);
  // The scenarios rely on Wine's answer (see the top): were it "not elevated",
  // every start of Calverin.exe there would start it again.
  EXPECT_EQ(elevacion.TokenIsElevated, 1u);
  EXPECT_EQ(tipo, TokenElevationTypeFull);
  EXPECT_TRUE(AseguraAdministrador());
}

TEST_F(ElevacionWin32Test, LasLlamadasQueWindowsRechazaDevuelvenSuCodigo) {
  struct Caso {
    const char* nombre;
    std::uint32_t acceso;  // of the token
    std::uint32_t clase;
    std::uint32_t longitud;
    long error;      // Windows
    long errorWine;  // where Wine answers otherwise (a Wine quirk)
  };
  const Caso casos[] = {
      {"the whole record", platform::kTOKEN_QUERY, platform::kTokenElevation, 4, platform::kERROR_SUCCESS,
       platform::kERROR_SUCCESS},
      {"a buffer too short", platform::kTOKEN_QUERY, platform::kTokenElevation, 2,
       platform::kERROR_INSUFFICIENT_BUFFER, platform::kERROR_INSUFFICIENT_BUFFER},
      {"a token opened without TOKEN_QUERY", platform::kTOKEN_ADJUST_PRIVILEGES, platform::kTokenElevation, 4,
       platform::kERROR_ACCESS_DENIED, platform::kERROR_ACCESS_DENIED},
      // What XP answers for TokenElevation, a class it does not know: the
      // kernel's STATUS_INVALID_INFO_CLASS, which Windows turns into
      // ERROR_INVALID_PARAMETER. Wine 8 answers ERROR_INVALID_FUNCTION (1)
      // for a class it does not know. The program takes any failure here as
      // "no UAC", so both lead to the same start-up.
      {"a class that does not exist", platform::kTOKEN_QUERY, 1000, 4, platform::kERROR_INVALID_PARAMETER, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Manejador token = 0;
    ASSERT_TRUE(elevacion_.OpenProcessToken(elevacion_.GetCurrentProcess(), c.acceso, token));
    TOKEN_ELEVATION_ elevacion{0};
    std::uint32_t devuelta = 0;
    EXPECT_EQ(elevacion_.GetTokenInformation(token, c.clase, elevacion, c.longitud, devuelta),
              EsWine() ? c.errorWine : c.error);
    EXPECT_TRUE(elevacion_.CloseHandle(token));
  }
}

TEST_F(ElevacionWin32Test, RunasArrancaElProgramaConSusArgumentosEnSuCarpeta) {
  const CarpetaTemporal temporal("elevaci\xF3n ");
  const std::string& carpeta = temporal.Ruta();
  ASSERT_NE(GetFileAttributesA(carpeta.c_str()), INVALID_FILE_ATTRIBUTES) << carpeta;
  const std::string anotacion = carpeta + "\\arranque.txt";
  const std::string programa = CarpetaStandins() + "anotaarranque.exe";
  const std::string argumentos = "XEVO \"C:\\Instalaci\xF3n nueva\"";

  const long error = elevacion_.ShellExecuteExA("runas", programa, argumentos, carpeta, SW_SHOWNORMAL);
  // The stand-in's note is whole once its third line has ended.
  std::string leido;
  const bool anotado = error == platform::kERROR_SUCCESS && Espera([&] {
    leido = Lee(anotacion);
    return leido.find("elevado=") != std::string::npos && leido.size() >= 2 && leido.substr(leido.size() - 2) == "\r\n";
  });

  EXPECT_EQ(error, platform::kERROR_SUCCESS);
  ASSERT_TRUE(anotado) << "the stand-in did not start";
  EXPECT_EQ(leido, "\"" + programa + "\" " + argumentos + "\r\n" + carpeta + "\r\nelevado=1\r\n");
}

TEST_F(ElevacionWin32Test, UnProgramaQueNoExisteNoArrancaYDiceElCodigo) {
  const std::string programa = CarpetaStandins() + "no-existe.exe";
  EXPECT_EQ(elevacion_.ShellExecuteExA("runas", programa, "", "C:\\", SW_SHOWNORMAL), platform::kERROR_FILE_NOT_FOUND);
}

TEST_F(ElevacionWin32Test, LaRutaDelEjecutableEsLaDeEsteProceso) {
  char ruta[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, ruta, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(elevacion_.GetModuleFileNameA(), std::string(ruta, n));
}

}  // namespace
}  // namespace calverin::pruebas
