// The backup and restore scripts, byte for byte, and what happens when they
// cannot be written.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "migration/Scripts.h"
#include "platform/Error.h"

namespace calverin {
namespace {

using fakes::FakeArchivos;

const std::string kNuevoServidor = "Software\\MySQL AB\\MySQL Server 5.1";

class Scripts : public ::testing::Test {
 protected:
  Scripts() { w.archivos.PonCarpeta("C:\\Calverin"); }
  fakes::FakePlataforma w;
};

struct CasoRespalda {
  const char* nombre;
  std::wstring rutaBin;
  std::string bytes;
};

class RespaldaBat : public Scripts, public ::testing::WithParamInterface<CasoRespalda> {};

TEST_P(RespaldaBat, TwoLinesWithTheDumpProgramQuoted) {
  CreaRespalda(GetParam().rutaBin);
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\respalda.bat"), GetParam().bytes);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Carpetas, RespaldaBat,
    ::testing::Values(
        CasoRespalda{"Default", L"c:\\mysql\\bin\\",
                     "@echo off\r\n\"c:\\mysql\\bin\\mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n"},
        CasoRespalda{"Blanks", L"C:\\Archivos de programa\\MySQL\\bin\\",
                     "@echo off\r\n\"C:\\Archivos de programa\\MySQL\\bin\\mysqldump\" --all-databases --force "
                     ">RespaldoQMV.sql\r\n"},
        // Written in the ANSI code page; a batch file expands "%": doubled, it
        // stays one "%" in the path.
        CasoRespalda{"AccentAndPercent", L"D:\\Aplicaci\u00f3n 100%\\bin\\",
                     "@echo off\r\n\"D:\\Aplicaci\xf3n 100%%\\bin\\mysqldump\" --all-databases --force "
                     ">RespaldoQMV.sql\r\n"},
        // A quote would end the quoted path and let the rest run as commands.
        CasoRespalda{"QuoteDropped", L"c:\\x\" & del *.* & \"\\",
                     "@echo off\r\n\"c:\\x & del *.* & \\mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n"}),
    [](const auto& i) { return std::string(i.param.nombre); });

struct CasoRestaura {
  const char* nombre;
  std::optional<std::string> location;
  std::string bytes;
};

class RestauraBat : public Scripts, public ::testing::WithParamInterface<CasoRestaura> {};

TEST_P(RestauraBat, TwoLinesWithTheNewClientQuoted) {
  if (GetParam().location) {
    w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", *GetParam().location);
  }
  CreaRestaura();
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"), GetParam().bytes);
  EXPECT_EQ(w.registro.ClavesAbiertas(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Location, RestauraBat,
    ::testing::Values(
        CasoRestaura{"Installed", "C:\\Archivos de programa\\MySQL\\MySQL Server 5.1\\",
                     "@echo off\r\n\"C:\\Archivos de programa\\MySQL\\MySQL Server 5.1\\Bin\\mysql\" --force "
                     "--user=root <RespaldoQMV.sql\r\n"},
        CasoRestaura{"Absent", std::nullopt, "@echo off\r\n\"Bin\\mysql\" --force --user=root <RespaldoQMV.sql\r\n"},
        CasoRestaura{"WithoutFinalBackslash", "E:\\MySQL",
                     "@echo off\r\n\"E:\\MySQLBin\\mysql\" --force --user=root <RespaldoQMV.sql\r\n"}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(Scripts, EachWritingReplacesTheWholeScript) {
  w.archivos.PonArchivo("C:\\Calverin\\respalda.bat", std::string(500, 'x'));
  CreaRespalda(L"c:\\uno\\");
  CreaRespalda(L"c:\\dos\\");
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\respalda.bat"),
            "@echo off\r\n\"c:\\dos\\mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n");
}

TEST_F(Scripts, TheRestoreNeverUsesTheOldClientFolder) {
  w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", "C:\\Nuevo\\");
  CreaRespalda(L"c:\\mysql\\bin\\");
  CreaRestaura();
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"),
            "@echo off\r\n\"C:\\Nuevo\\Bin\\mysql\" --force --user=root <RespaldoQMV.sql\r\n");
}

// Errors pass to the caller, and the script's file is never left open.
struct CasoFallo {
  const char* nombre;
  FakeArchivos::Operacion operacion;
  std::int32_t numero;
};

class ScriptQueFalla : public Scripts, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(ScriptQueFalla, PassesTheErrorOnAndClosesTheFile) {
  w.archivos.Falla(GetParam().operacion, "C:\\Calverin\\respalda.bat", GetParam().numero);
  w.archivos.Falla(GetParam().operacion, "C:\\Calverin\\restaura.bat", GetParam().numero);
  for (auto crea : {+[] { CreaRespalda(L"c:\\mysql\\bin\\"); }, +[] { CreaRestaura(); }}) {
    try {
      crea();
      ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), GetParam().numero);
    }
    EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Fallos, ScriptQueFalla,
                         ::testing::Values(CasoFallo{"ReadOnlyFolder", FakeArchivos::Operacion::Abrir, 75},
                                           CasoFallo{"DiskFull", FakeArchivos::Operacion::Escribir, 61}),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace calverin
