// The backup and restore scripts, byte for byte, and what happens when they
// cannot be written.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "migration/Hallazgos.h"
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
  EXPECT_TRUE(CreaRespalda(GetParam().rutaBin));
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\respalda.bat"), GetParam().bytes);
  EXPECT_TRUE(w.archivos.SoloAdministradores("C:\\Calverin\\respalda.bat")) << "nobody else edits it";
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Carpetas, RespaldaBat,
    ::testing::Values(
        CasoRespalda{"Default", L"c:\\mysql\\bin\\",
                     "@echo off\r\n\"c:\\mysql\\bin\\mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n"},
        CasoRespalda{"Blanks", L"C:\\Archivos de programa\\MySQL\\bin\\",
                     "@echo off\r\n\"C:\\Archivos de programa\\MySQL\\bin\\mysqldump\" --all-databases --force "
                     ">RespaldoQMV.sql\r\n"},
        // Written in the OEM code page (850: "\u00f3" is A2, not the F3 of
        // 1252); a batch file expands "%": doubled, it stays one "%" in the path.
        CasoRespalda{"AccentAndPercent", L"D:\\Aplicaci\u00f3n 100%\\bin\\",
                     "@echo off\r\n\"D:\\Aplicaci\xa2n 100%%\\bin\\mysqldump\" --all-databases --force "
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

// restaura.bat as written, bin being the new client's folder in the script's
// bytes. Line 2 raises the server's packet bound for the connections after it
// (the session's is read-only in 5.1); line 3 keeps the old server's rules in
// its session: not strict (a day past its month's end and ENUM's '' stored as
// they are), a 0 kept in an AUTO_INCREMENT column, latin1 for the client and
// for the databases and tables the dump creates, and a packet of 1 GiB; the
// dump through the client's "source", with --force after --execute (which
// turns off a --force before it).
std::string Restaura(const std::string& bin) {
  return "@echo off\r\n"
         "\"" + bin + "mysql\" --user=root --execute=\"SET GLOBAL max_allowed_packet=1073741824\"\r\n"
         "\"" + bin + "mysql\" --user=root --default-character-set=latin1 --max_allowed_packet=1073741824 "
         "--execute=\"SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES', character_set_server=latin1; "
         "source RespaldoQMV.sql;\" --force\r\n";
}

// The packet the restore asks for is the largest the server takes (its
// max_allowed_packet's maximum, the protocol's 1 GiB): the dump's reading
// flags a statement longer than the same constant as one that cannot be
// restored.
TEST_F(Scripts, TheRestoresPacketIsTheServersLargest) {
  EXPECT_EQ(kPaqueteRestauracion, std::int64_t{1} << 30);
  w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", "C:\\Nuevo\\");
  ASSERT_TRUE(CreaRestaura());
  const std::string script = w.archivos.Contenido("C:\\Calverin\\restaura.bat");
  const std::string valor = "max_allowed_packet=" + std::to_string(kPaqueteRestauracion);
  size_t veces = 0;
  for (size_t i = script.find(valor); i != std::string::npos; i = script.find(valor, i + 1)) ++veces;
  EXPECT_EQ(veces, 2u) << "the server's bound and the client's";
}

class RestauraBat : public Scripts, public ::testing::WithParamInterface<CasoRestaura> {};

TEST_P(RestauraBat, ThreeLinesWithTheNewClientQuoted) {
  if (GetParam().location) {
    w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", *GetParam().location);
  }
  EXPECT_TRUE(CreaRestaura());
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"), GetParam().bytes);
  EXPECT_TRUE(w.archivos.SoloAdministradores("C:\\Calverin\\restaura.bat")) << "nobody else edits it";
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(w.registro.ClavesAbiertas(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Location, RestauraBat,
    ::testing::Values(
        CasoRestaura{"Installed", "C:\\Archivos de programa\\MySQL\\MySQL Server 5.1\\",
                     Restaura("C:\\Archivos de programa\\MySQL\\MySQL Server 5.1\\Bin\\")},
        CasoRestaura{"Absent", std::nullopt, Restaura("Bin\\")},
        CasoRestaura{"WithoutFinalBackslash", "E:\\MySQL",
                     Restaura("E:\\MySQLBin\\")},
        // The registry's ANSI bytes (1252) go into the script in 850.
        CasoRestaura{"AccentsAndBlanks", "D:\\Aplicaci\xf3n Espa\xf1" "a\\MySQL Server 5.1\\",
                     Restaura("D:\\Aplicaci\xa2n Espa\xa4" "a\\MySQL Server 5.1\\Bin\\")},
        // The registry value ends at its first NUL: what follows never reaches
        // the script.
        CasoRestaura{"NulEndsTheValue", std::string("C:\\X\\\0calc.exe\r\n", 16),
                     Restaura("C:\\X\\Bin\\")}),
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
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"), Restaura("C:\\Nuevo\\Bin\\"));
}

// A folder value with a control character in it would give the script lines
// of its own, run as commands: the writer refuses it with one error box that
// names the value and where it comes from, and writes nothing. A script left
// by an earlier run stays as it was (the runner does not run it: it stops).
struct CasoHostil {
  const char* nombre;
  std::wstring valor;
};

const CasoHostil kHostiles[] = {
    {"CrLfAndACommand", L"C:\\X\\\r\ncalc.exe\r\nrem "},
    {"Cr", L"C:\\mysql\\bin\r\\"},
    {"Lf", L"C:\\mysql\\bin\n\\"},
    {"LfAndACommand", L"C:\\X\\\ndel /q C:\\*.*\nrem "},
    {"Tab", L"C:\\my\tsql\\bin\\"},
    {"Escape", L"C:\\mysql\\bin\x1b\\"},
    {"Unit31", L"C:\\mysql\\bin\x1f\\"},
    {"Nul", std::wstring(L"C:\\mysql\\\0calc\\", 14)},
};

std::string Ansi(const std::wstring& t) {
  std::string r;
  for (wchar_t c : t) r += static_cast<char>(c);
  return r;
}

class ScriptHostil : public Scripts, public ::testing::WithParamInterface<CasoHostil> {
 protected:
  void EsperaUnAviso(const std::wstring& texto) {
    ASSERT_EQ(w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(w.ventana.mensajes[0].texto, texto);
    EXPECT_EQ(w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(w.ventana.mensajes[0].titulo, L"Atenci\u00f3n");
    EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  }
};

TEST_P(ScriptHostil, RutaBinIsRefusedAndNothingIsWritten) {
  EXPECT_FALSE(CreaRespalda(GetParam().valor));
  EsperaUnAviso(L"El valor 'Ruta BIN' del archivo C:\\Calverin\\Calverin.ini contiene caracteres de control; "
                L"corr\u00edjalo antes de continuar.");
  EXPECT_FALSE(w.archivos.Existe("C:\\Calverin\\respalda.bat"));
}

TEST_P(ScriptHostil, LocationIsRefusedAndNothingIsWritten) {
  w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", Ansi(GetParam().valor));
  if (GetParam().valor.find(L'\0') != std::wstring::npos) {
    // A registry text ends at its first NUL: what follows never reaches the
    // script, and what comes before is an ordinary folder.
    EXPECT_TRUE(CreaRestaura());
    EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"), Restaura("C:\\mysql\\Bin\\"));
    EXPECT_TRUE(w.ventana.mensajes.empty());
    return;
  }
  EXPECT_FALSE(CreaRestaura());
  EsperaUnAviso(L"El valor 'Location' de la clave del registro HKEY_LOCAL_MACHINE\\Software\\MySQL AB\\MySQL Server "
                L"5.1 contiene caracteres de control; corr\u00edjalo antes de continuar.");
  EXPECT_FALSE(w.archivos.Existe("C:\\Calverin\\restaura.bat"));
  EXPECT_EQ(w.registro.ClavesAbiertas(), 0);
}

TEST_P(ScriptHostil, AnEarlierScriptStaysAsItWas) {
  const std::string respalda = "@echo off\r\n\"c:\\mysql\\bin\\mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n";
  const std::string restaura = Restaura("C:\\Nuevo\\Bin\\");
  w.archivos.PonArchivo("C:\\Calverin\\respalda.bat", respalda);
  w.archivos.PonArchivo("C:\\Calverin\\restaura.bat", restaura);
  w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", Ansi(GetParam().valor));
  EXPECT_FALSE(CreaRespalda(GetParam().valor));
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\respalda.bat"), respalda);
  if (GetParam().valor.find(L'\0') == std::wstring::npos) {
    EXPECT_FALSE(CreaRestaura());
    EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"), restaura);
  }
}

INSTANTIATE_TEST_SUITE_P(Valores, ScriptHostil, ::testing::ValuesIn(kHostiles),
                         [](const auto& i) { return std::string(i.param.nombre); });

// The batch interpreter reads a script in the OEM code page: a folder goes
// into it in that code page's bytes, and one with a character that the code
// page lacks is refused (as "?" the script would name another folder, or
// none): one error box names the value, the code page and the characters,
// and nothing is written. Both values, Ruta BIN (wide, from the settings
// file) and Location (ANSI bytes in the registry), alike.
struct CasoConsola {
  const char* nombre;
  int paginaOem;
  std::wstring carpeta;  // ends with a backslash
  std::string bytes;     // the folder in the script; empty when refused
  std::wstring fuera;    // the characters the box names, when refused
};

const CasoConsola kConsola[] = {
    {"SpanishLettersIn850", 850, L"D:\\Aplicaci\u00f3n \u00d1and\u00fa \u00bfS\u00ed\\", "D:\\Aplicaci\xa2n \xa5" "and\xa3 \xa8S\xa1\\", L""},
    {"CapitalsIn850", 850, L"C:\\\u00c1REA \u00c9XITO\\", "C:\\\xb5REA \x90XITO\\", L""},
    {"SpanishLettersIn437", 437, L"D:\\Aplicaci\u00f3n \u00d1and\u00fa\\", "D:\\Aplicaci\xa2n \xa5" "and\xa3\\", L""},
    // 437 lacks most accented capitals: no best fit makes an "A" of it.
    {"CapitalAcuteIn437", 437, L"C:\\\u00c1REA \u00c9XITO\\", "", L"\u00c1"},
    // An en dash, as a word processor leaves it: in 1252, not in 850.
    {"EnDash", 850, L"C:\\Datos \u2013 2010\\", "", L"\u2013"},
    {"EuroAndTrademarkEachOnce", 850, L"C:\\\u20ac Zorbeta\u2122 \u20ac\\", "", L"\u20ac \u2122"},
};

std::wstring AvisoConsola(const std::wstring& cual, int pagina, const std::wstring& fuera) {
  return L"El valor " + cual + L" contiene caracteres que la consola de Windows no admite (p\u00e1gina de c\u00f3digos " +
         std::to_wstring(pagina) + L"): " + fuera + L"\r\nCorr\u00edjalo antes de continuar.";
}

class ScriptEnConsola : public Scripts, public ::testing::WithParamInterface<CasoConsola> {
 protected:
  ScriptEnConsola() { w.paginaCodigos.paginaOem = GetParam().paginaOem; }
  void EsperaAviso(const std::wstring& cual) {
    ASSERT_EQ(w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(w.ventana.mensajes[0].texto, AvisoConsola(cual, GetParam().paginaOem, GetParam().fuera));
    EXPECT_EQ(w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(w.ventana.mensajes[0].titulo, L"Atenci\u00f3n");
    EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  }
};

TEST_P(ScriptEnConsola, RutaBin) {
  const CasoConsola& c = GetParam();
  w.archivos.PonArchivo("C:\\Calverin\\respalda.bat", "antes");
  const bool escrito = CreaRespalda(c.carpeta);
  if (c.bytes.empty()) {
    EXPECT_FALSE(escrito);
    EsperaAviso(L"'Ruta BIN' del archivo C:\\Calverin\\Calverin.ini");
    EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\respalda.bat"), "antes");
    return;
  }
  EXPECT_TRUE(escrito);
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\respalda.bat"),
            "@echo off\r\n\"" + c.bytes + "mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n");
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

TEST_P(ScriptEnConsola, Location) {
  const CasoConsola& c = GetParam();
  const std::string ansi = w.paginaCodigos.AAnsi(c.carpeta);
  ASSERT_EQ(w.paginaCodigos.DeAnsi(ansi), c.carpeta) << "a value that the registry can hold";
  w.registro.PonTexto(platform::kHKEY_LOCAL_MACHINE, kNuevoServidor, "Location", ansi);
  const bool escrito = CreaRestaura();
  if (c.bytes.empty()) {
    EXPECT_FALSE(escrito);
    EsperaAviso(L"'Location' de la clave del registro HKEY_LOCAL_MACHINE\\Software\\MySQL AB\\MySQL Server 5.1");
    EXPECT_FALSE(w.archivos.Existe("C:\\Calverin\\restaura.bat"));
    return;
  }
  EXPECT_TRUE(escrito);
  EXPECT_EQ(w.archivos.Contenido("C:\\Calverin\\restaura.bat"), Restaura(c.bytes + "Bin\\"));
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

INSTANTIATE_TEST_SUITE_P(Paginas, ScriptEnConsola, ::testing::ValuesIn(kConsola),
                         [](const auto& i) { return std::string(i.param.nombre); });

// Errors pass to the caller, and the script's file is never left open.
struct CasoFallo {
  const char* nombre;
  FakeArchivos::Operacion operacion;
  std::uint32_t codigo;  // Windows' error of the operation
  std::int32_t numero;   // the run-time's error that the caller gets
};

class ScriptQueFalla : public Scripts, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(ScriptQueFalla, PassesTheErrorOnAndClosesTheFile) {
  w.archivos.Falla(GetParam().operacion, "C:\\Calverin\\respalda.bat", GetParam().codigo);
  w.archivos.Falla(GetParam().operacion, "C:\\Calverin\\restaura.bat", GetParam().codigo);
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
                         ::testing::Values(CasoFallo{"ReadOnlyFolder", FakeArchivos::Operacion::Abrir,
                                                     platform::kERROR_ACCESS_DENIED, 75},
                                           CasoFallo{"DiskFull", FakeArchivos::Operacion::Escribir,
                                                     platform::kERROR_DISK_FULL, 61},
                                           // Its DACL cannot be set: others could still edit it.
                                           CasoFallo{"DaclRefused", FakeArchivos::Operacion::Proteger,
                                                     platform::kERROR_ACCESS_DENIED, 75}),
                         [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace calverin
