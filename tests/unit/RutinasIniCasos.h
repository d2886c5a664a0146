// The cases of the settings-file and registry routines that hold on every
// platform: the unit tests run them over the fakes, the Wine tests over the
// real Windows functions. What a case expects is what Windows (Wine) does;
// where the two runs disagree, the fake is wrong.
//
// Each test program includes this header once and defines
// CreaEntornoRutinasIni(), which installs its platform and gives the tests a
// folder for settings files and a registry key of their own.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Plataforma.h"
#include "platform/Registro.h"
#include "system/RutinasIni.h"

namespace calverin::pruebas {

struct ValorCrudo {
  std::uint32_t tipo = 0;
  std::vector<std::uint8_t> datos;
};

// What the cases need of the world around the routines. Registry paths are
// subkeys of HKEY_LOCAL_MACHINE in the view that the program uses.
class EntornoRutinasIni {
 public:
  virtual ~EntornoRutinasIni() = default;
  // An existing, empty folder for the settings files of one test (no final
  // backslash). Removed with everything in it at the end.
  virtual std::wstring Carpeta() const = 0;
  // A file's bytes, written and read as they are on disk.
  virtual void EscribeArchivo(const std::wstring& ruta, const std::string& bytes) = 0;
  virtual std::optional<std::string> LeeArchivo(const std::wstring& ruta) = 0;
  // Another program holds the file: until it lets go, no write to it works.
  virtual void BloqueaArchivo(const std::wstring& ruta) = 0;
  virtual void DesbloqueaArchivo(const std::wstring& ruta) = 0;

  // A key of the test's own, not yet created; deleted with everything under
  // it at the end.
  virtual std::wstring ClaveBase() const = 0;
  // A value stored with exactly these bytes (no NUL added), the key created.
  virtual void PonValor(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t tipo,
                        const std::vector<std::uint8_t>& datos) = 0;
  virtual std::optional<ValorCrudo> LeeValor(const std::wstring& subclave, const std::wstring& nombre) = 0;
  virtual bool ExisteClave(const std::wstring& subclave) = 0;
  virtual std::size_t NumeroValores(const std::wstring& subclave) = 0;
  // Called after every registry routine: where it can be seen, checks that no
  // key handle was left open and none was closed that was not open.
  virtual void CompruebaClaves() {}
};

std::unique_ptr<EntornoRutinasIni> CreaEntornoRutinasIni();

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class ConEntorno {
 protected:
  std::wstring Archivo(const std::wstring& nombre) const { return entorno->Carpeta() + L"\\" + nombre; }
  std::wstring Clave(const std::wstring& relativa) const { return entorno->ClaveBase() + L"\\" + relativa; }

  std::unique_ptr<EntornoRutinasIni> entorno = CreaEntornoRutinasIni();
};

template <typename Caso>
std::string NombreDeCaso(const ::testing::TestParamInfo<Caso>& info) {
  return info.param.nombre;
}

// ---------------------------------------------------------------------------
// Code page: texts go to Windows in code page 1252 and come back from it.

struct CasoPagina {
  std::string nombre;
  std::wstring texto;
  std::string ansi;
};
inline void PrintTo(const CasoPagina& c, std::ostream* os) { *os << c.nombre; }


class RutinasIniPaginaCodigos : public ::testing::TestWithParam<CasoPagina>, protected ConEntorno {};

TEST_P(RutinasIniPaginaCodigos, IdaYVuelta) {
  const auto& c = GetParam();
  const auto& pagina = *platform::Sistema().paginaCodigos;
  EXPECT_EQ(pagina.AAnsi(c.texto), c.ansi);
  EXPECT_EQ(pagina.DeAnsi(c.ansi), c.texto);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RutinasIniPaginaCodigos,
    ::testing::Values(CasoPagina{"Vacio", L"", ""},
                      CasoPagina{"Ascii", L"Proceso actual=5", "Proceso actual=5"},
                      CasoPagina{"Acentos", L"Atención: camión ÁÉÍÓÚ ñÑ ü ç", "Aten"
                                 "ci\xF3n: cami\xF3n \xC1\xC9\xCD\xD3\xDA \xF1\xD1 \xFC \xE7"},
                      CasoPagina{"SignosDe80a9F", L"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
                                 "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
                                 "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
                      CasoPagina{"BytesSinAsignar", L"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
                      CasoPagina{"LatinoAlto", L"\u00A0¡¿ÿ", "\xA0\xA1\xBF\xFF"},
                      CasoPagina{"NulIntermedio", std::wstring(L"a\0b", 3), std::string("a\0b", 3)}),
    NombreDeCaso<CasoPagina>);

class RutinasIniPaginaCodigosSinCorrespondencia : public ::testing::Test, protected ConEntorno {};

TEST_F(RutinasIniPaginaCodigosSinCorrespondencia, SonSignosDeInterrogacion) {
  EXPECT_EQ(platform::Sistema().paginaCodigos->AAnsi(L"日本 Ā ω ‰"), "?? ? ? \x89");
}

// ---------------------------------------------------------------------------
// Reading settings files written by hand.

struct CasoLecturaIni {
  std::string nombre;
  std::optional<std::string> contenido;  // none: the file does not exist
  std::wstring seccion;
  std::wstring clave;
  std::wstring esperado;
};
inline void PrintTo(const CasoLecturaIni& c, std::ostream* os) { *os << c.nombre; }


class RutinasIniLeeIni : public ::testing::TestWithParam<CasoLecturaIni>, protected ConEntorno {};

TEST_P(RutinasIniLeeIni, DevuelveLoQueDaElArchivo) {
  const auto& c = GetParam();
  std::wstring archivo = Archivo(L"Calverin.ini");
  if (c.contenido) entorno->EscribeArchivo(archivo, *c.contenido);
  std::wstring seccion = c.seccion;
  std::wstring clave = c.clave;
  EXPECT_EQ(LeeIni(seccion, clave, archivo), c.esperado);
}

inline std::vector<CasoLecturaIni> CasosLecturaIni() {
  const std::string largo = std::string(150, 'a') + std::string(150, 'b');
  return {
      {"ArchivoInexistente", std::nullopt, L"Programa", L"Proceso actual", L""},
      {"SeccionInexistente", "[MySQL]\r\nRuta BIN=c:\\mysql\\bin\\\r\n", L"Programa", L"Ruta BIN", L""},
      {"ClaveInexistente", "[Programa]\r\nProceso actual=3\r\n", L"Programa", L"Es servidor", L""},
      {"ValorSimple", "[MySQL]\r\nRuta BIN=c:\\mysql\\bin\\\r\n[Programa]\r\nProceso actual=3\r\n", L"Programa",
       L"Proceso actual", L"3"},
      {"DosApostrofesEscritosAMano", "[Programa]\r\nEs servidor=''\r\n", L"Programa", L"Es servidor", L""},
      {"DosApostrofesConBlancos", "[Programa]\r\n  Es servidor =   ''   \r\n", L"Programa", L"Es servidor", L""},
      {"ValorEntreApostrofes", "[P]\r\nC='abc'\r\n", L"P", L"C", L"abc"},
      {"ValorEntreComillas", "[P]\r\nC=\"a b\"\r\n", L"P", L"C", L"a b"},
      {"UnSoloApostrofe", "[P]\r\nC='\r\n", L"P", L"C", L"'"},
      {"ComillasSinCerrar", "[P]\r\nC=\"abc\r\n", L"P", L"C", L"\"abc"},
      {"BlancosAlrededorDelValor", "[P]\r\nC =  \t x  y \t \r\n", L"P", L"C", L"x  y"},
      {"ValorVacio", "[P]\r\nC=\r\n", L"P", L"C", L""},
      {"LineaSinIgual", "[P]\r\nC\r\n", L"P", L"C", L""},
      {"SeccionEnMayusculas", "[PROGRAMA]\r\nproceso ACTUAL=7\r\n", L"Programa", L"Proceso actual", L"7"},
      {"BlancosDentroDeLosCorchetes", "[  Programa  ]\r\nPaso=2\r\n", L"Programa", L"Paso", L"2"},
      {"SoloLaPrimeraSeccionRepetida", "[P]\r\nA=1\r\n[Q]\r\nB=2\r\n[P]\r\nB=3\r\n", L"P", L"B", L""},
      {"FinDeLineaSoloLF", "[P]\nA=1\nB=2\n", L"P", L"B", L"2"},
      {"SinFinDeLineaAlFinal", "[P]\r\nB=fin", L"P", L"B", L"fin"},
      {"Valor300Caracteres", "[P]\r\nC=" + largo + "\r\n", L"P", L"C",
       std::wstring(150, L'a') + std::wstring(104, L'b')},
      {"Valor254Caracteres", "[P]\r\nC=" + largo.substr(0, 254) + "\r\n", L"P", L"C",
       std::wstring(150, L'a') + std::wstring(104, L'b')},
      {"AcentosEnClaveYValor", "[Programa]\r\nProceso autom\xE1tico=S\r\nRuta=C:\\Configuraci\xF3n \x80\r\n",
       L"Programa", L"Ruta", L"C:\\Configuración €"},
      {"ClaveConAcento", "[Programa]\r\nProceso autom\xE1tico=S\r\n", L"Programa", L"Proceso automático", L"S"},
  };
}

INSTANTIATE_TEST_SUITE_P(Casos, RutinasIniLeeIni, ::testing::ValuesIn(CasosLecturaIni()),
                         NombreDeCaso<CasoLecturaIni>);

// ---------------------------------------------------------------------------
// Writing a value with GrabaIni and reading it back.

struct CasoEscrituraIni {
  std::string nombre;
  std::wstring seccion;
  std::wstring clave;
  std::wstring valor;
  std::string lineas;  // the file's lines after the write
  std::wstring leido;  // what LeeIni gives back
};
inline void PrintTo(const CasoEscrituraIni& c, std::ostream* os) { *os << c.nombre; }


class RutinasIniGrabaIni : public ::testing::TestWithParam<CasoEscrituraIni>, protected ConEntorno {};

TEST_P(RutinasIniGrabaIni, EscribeYSeLeeDeVuelta) {
  const auto& c = GetParam();
  std::wstring archivo = Archivo(L"Calverin.ini");
  std::wstring seccion = c.seccion;
  std::wstring clave = c.clave;
  GrabaIni(seccion, clave, c.valor, archivo);
  EXPECT_EQ(entorno->LeeArchivo(archivo), c.lineas);
  EXPECT_EQ(LeeIni(seccion, clave, archivo), c.leido);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RutinasIniGrabaIni,
    ::testing::Values(
        CasoEscrituraIni{"ValorVacioSeGuardaComoDosApostrofes", L"Programa", L"Es servidor", L"",
                         "[Programa]\r\nEs servidor=''\r\n", L""},
        CasoEscrituraIni{"DosApostrofesDados", L"Programa", L"Es servidor", L"''",
                         "[Programa]\r\nEs servidor=''\r\n", L""},
        CasoEscrituraIni{"Numero", L"Programa", L"Proceso actual", L"10", "[Programa]\r\nProceso actual=10\r\n",
                         L"10"},
        CasoEscrituraIni{"Ruta", L"MySQL", L"Ruta BIN", L"c:\\mysql\\bin\\", "[MySQL]\r\nRuta BIN=c:\\mysql\\bin\\\r\n",
                         L"c:\\mysql\\bin\\"},
        // Windows drops the leading blanks when it writes, and the others when
        // it reads.
        CasoEscrituraIni{"BlancosAlrededor", L"P", L"C", L"  x y  ", "[P]\r\nC=x y  \r\n", L"x y"},
        CasoEscrituraIni{"SoloBlancos", L"P", L"C", L"   ", "[P]\r\nC=\r\n", L""},
        CasoEscrituraIni{"Apostrofe", L"P", L"C", L"O'Brien", "[P]\r\nC=O'Brien\r\n", L"O'Brien"},
        CasoEscrituraIni{"Acentos", L"Acción", L"Clave é", L"Configuración €", "[Acci\xF3n]\r\nClave \xE9"
                         "=Configuraci\xF3n \x80\r\n", L"Configuración €"},
        CasoEscrituraIni{"SeccionEntreCorchetes", L"[Programa]", L"Paso", L"4", "[Programa]\r\nPaso=4\r\n", L"4"},
        CasoEscrituraIni{"SeccionYClaveConBlancos", L"  Programa  ", L"  Paso  ", L"4", "[Programa]\r\nPaso=4\r\n",
                         L"4"},
        // The blanks inside the brackets stay in the caller's section, and
        // Windows writes the trailing one when it adds the section.
        CasoEscrituraIni{"CorchetesYBlancos", L" [ Programa ] ", L"Paso", L"4", "[Programa ]\r\nPaso=4\r\n", L"4"}),
    NombreDeCaso<CasoEscrituraIni>);

class RutinasIniArchivo : public ::testing::Test, protected ConEntorno {};

TEST_F(RutinasIniArchivo, SeccionConCorchetesOBlancosEsLaMismaYQuedaNormalizada) {
  std::wstring archivo = Archivo(L"Calverin.ini");
  entorno->EscribeArchivo(archivo, "[Programa]\r\nProceso actual=3\r\n");
  for (std::wstring dada : {L"[Programa]", L"  Programa  ", L"[[Programa]]", L"Pro[gra]ma"}) {
    std::wstring seccion = dada;
    std::wstring clave = L"Proceso actual";
    EXPECT_EQ(LeeIni(seccion, clave, archivo), L"3") << "LeeIni con " << seccion;
    EXPECT_EQ(seccion, L"Programa");

    seccion = dada;
    GrabaIni(seccion, clave, L"4", archivo);
    EXPECT_EQ(seccion, L"Programa");
    EXPECT_EQ(entorno->LeeArchivo(archivo), "[Programa]\r\nProceso actual=4\r\n") << "GrabaIni con " << dada;
    GrabaIni(seccion, clave, L"3", archivo);
  }
}

TEST_F(RutinasIniArchivo, ElNombreSinPuntoSeUsaConPuntoIni) {
  std::wstring archivo = Archivo(L"Calverin");
  const std::wstring conIni = archivo + L".ini";
  GrabaIni(L"Programa", L"Paso", L"2", archivo);
  EXPECT_EQ(archivo, conIni);
  EXPECT_EQ(entorno->LeeArchivo(conIni), "[Programa]\r\nPaso=2\r\n");

  std::wstring otra = Archivo(L"Calverin");
  EXPECT_EQ(LeeIni(L"Programa", L"Paso", otra), L"2");
  EXPECT_EQ(otra, conIni);
}

TEST_F(RutinasIniArchivo, UnPuntoEnLaCarpetaBastaParaNoAnadirIni) {
  // The folder of the test holds a folder whose name has a dot.
  std::wstring enCarpeta = entorno->Carpeta() + L"\\v1.0";
  entorno->EscribeArchivo(enCarpeta + L"\\Calverin", "[Programa]\r\nPaso=6\r\n");
  std::wstring nombre = enCarpeta + L"\\Calverin";
  EXPECT_EQ(LeeIni(L"Programa", L"Paso", nombre), L"6");
  EXPECT_EQ(nombre, enCarpeta + L"\\Calverin");
}

TEST_F(RutinasIniArchivo, OtrasSeccionesYClavesSeConservan) {
  std::wstring archivo = Archivo(L"Calverin.ini");
  entorno->EscribeArchivo(archivo, "[MySQL]\r\nRuta BIN=c:\\mysql\\bin\\\r\n[Programa]\r\nProceso actual=3\r\n"
                                   "Proceso autom\xE1tico=S\r\n");
  GrabaIni(L"Programa", L"proceso ACTUAL", L"4", archivo);
  GrabaIni(L"Programa", L"Es servidor", L"N", archivo);
  GrabaIni(L"Nueva", L"Clave", L"", archivo);
  EXPECT_EQ(entorno->LeeArchivo(archivo),
            "[MySQL]\r\nRuta BIN=c:\\mysql\\bin\\\r\n[Programa]\r\nProceso actual=4\r\nProceso autom\xE1tico=S\r\n"
            "Es servidor=N\r\n[Nueva]\r\nClave=''\r\n");
  EXPECT_EQ(LeeIni(L"MySQL", L"Ruta BIN", archivo), L"c:\\mysql\\bin\\");
  EXPECT_EQ(LeeIni(L"Programa", L"Proceso automático", archivo), L"S");
  EXPECT_EQ(LeeIni(L"Nueva", L"Clave", archivo), L"");
}

TEST_F(RutinasIniArchivo, UnaEscrituraQueFallaNoSeNotaYQuedaLoAnterior) {
  std::wstring archivo = Archivo(L"Calverin.ini");
  GrabaIni(L"Programa", L"Proceso actual", L"3", archivo);
  entorno->BloqueaArchivo(archivo);
  GrabaIni(L"Programa", L"Proceso actual", L"4", archivo);
  GrabaIni(L"Programa", L"Es servidor", L"S", archivo);
  entorno->DesbloqueaArchivo(archivo);
  EXPECT_EQ(LeeIni(L"Programa", L"Proceso actual", archivo), L"3");
  EXPECT_EQ(LeeIni(L"Programa", L"Es servidor", archivo), L"");
  EXPECT_EQ(entorno->LeeArchivo(archivo), "[Programa]\r\nProceso actual=3\r\n");
}

// ---------------------------------------------------------------------------
// Reading registry values of every type.

struct CasoLecturaRegistro {
  std::string nombre;
  std::uint32_t tipo;
  std::vector<std::uint8_t> datos;
  std::wstring esperado;
};
inline void PrintTo(const CasoLecturaRegistro& c, std::ostream* os) { *os << c.nombre; }


class RutinasIniLeeRegistro : public ::testing::TestWithParam<CasoLecturaRegistro>, protected ConEntorno {};

TEST_P(RutinasIniLeeRegistro, DevuelveElValorComoTexto) {
  const auto& c = GetParam();
  const std::wstring subclave = Clave(L"Lectura");
  entorno->PonValor(subclave, L"Valor", c.tipo, c.datos);
  EXPECT_EQ(LeeRegistro(subclave, L"Valor", platform::kHKEY_LOCAL_MACHINE), c.esperado);
  entorno->CompruebaClaves();
}

inline std::vector<CasoLecturaRegistro> CasosLecturaRegistro() {
  using namespace platform;
  const std::string s40000(40000, 'a');
  return {
      {"Texto", kREG_SZ, Bytes(std::string("C:\\mysql\\bin\\\0", 14)), L"C:\\mysql\\bin\\"},
      {"TextoSinNulFinal", kREG_SZ, Bytes("C:\\mysql"), L"C:\\mysql"},
      {"TextoVacio", kREG_SZ, {0}, L""},
      {"TextoDeTamanoCero", kREG_SZ, {}, L""},
      {"NulIntermedio", kREG_SZ, Bytes(std::string("abc\0def\0", 8)), L"abc"},
      {"NulAlPrincipio", kREG_SZ, Bytes(std::string("\0abc\0", 5)), L""},
      {"TextoConAcentos", kREG_SZ, Bytes(std::string("C:\\Configuraci\xF3n \x80\0", 18)), L"C:\\Configuración €"},
      {"TextoExpandibleSinExpandir", kREG_EXPAND_SZ, Bytes(std::string("%SystemRoot%\\mysql\0", 19)),
       L"%SystemRoot%\\mysql"},
      {"TextoDe40000", kREG_SZ, Bytes(s40000 + '\0'), std::wstring(40000, L'a')},
      {"NulMasAllaDe32767", kREG_SZ, Bytes(s40000 + std::string("\0b\0", 3)), std::wstring(40000, L'a')},
      {"Dword3306", kREG_DWORD, {0xEA, 0x0C, 0x00, 0x00}, L"3306"},
      {"DwordMayorQue32767", kREG_DWORD, {0x40, 0x9C, 0x00, 0x00}, L"40000"},
      {"DwordMayorQue65535", kREG_DWORD, {0xA0, 0x86, 0x01, 0x00}, L"100000"},
      {"DwordMaximoPositivo", kREG_DWORD, {0xFF, 0xFF, 0xFF, 0x7F}, L"2147483647"},
      {"DwordTodosLosBits", kREG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, L"-1"},
      {"DwordBitAlto", kREG_DWORD, {0x00, 0x00, 0x00, 0x80}, L"-2147483648"},
      {"DwordCero", kREG_DWORD, {0, 0, 0, 0}, L"0"},
      {"BinarioDosBytes", kREG_BINARY, {0x01, 0x02}, L"513"},
      {"BinarioUnByte", kREG_BINARY, {0xFF}, L"255"},
      {"BinarioTresBytes", kREG_BINARY, {0x01, 0x02, 0x03}, L"197121"},
      {"BinarioCuatroBytes", kREG_BINARY, {0x01, 0x02, 0x03, 0x84}, L"-2080177663"},
      {"BinarioCincoBytes", kREG_BINARY, {0x01, 0x02, 0x03, 0x04, 0x05}, L""},
      {"BinarioVacio", kREG_BINARY, {}, L"0"},
      {"MultiTexto", kREG_MULTI_SZ, Bytes(std::string("uno\0dos\0\0", 9)), L""},
      {"Ninguno", kREG_NONE, {0x31, 0x00}, L""},
      {"DwordBigEndian", 5, {0x00, 0x00, 0x0C, 0xEA}, L""},
      {"Qword", 11, {0xEA, 0x0C, 0, 0, 0, 0, 0, 0}, L""},
  };
}

INSTANTIATE_TEST_SUITE_P(Casos, RutinasIniLeeRegistro, ::testing::ValuesIn(CasosLecturaRegistro()),
                         NombreDeCaso<CasoLecturaRegistro>);

class RutinasIniRegistro : public ::testing::Test, protected ConEntorno {};

TEST_F(RutinasIniRegistro, ClaveOValorQueFaltanSeLeenVaciosYLoSiguienteFunciona) {
  const std::wstring subclave = Clave(L"Desinstalar");
  const auto hklm = platform::kHKEY_LOCAL_MACHINE;
  EXPECT_EQ(LeeRegistro(subclave, L"UninstallString", hklm), L"");
  entorno->CompruebaClaves();
  EXPECT_FALSE(entorno->ExisteClave(subclave));

  entorno->PonValor(subclave, L"Otro", platform::kREG_SZ, Bytes(std::string("x\0", 2)));
  EXPECT_EQ(LeeRegistro(subclave, L"UninstallString", hklm), L"");
  entorno->CompruebaClaves();

  entorno->PonValor(subclave, L"UninstallString", platform::kREG_SZ, Bytes(std::string("C:\\unins.exe -r\0", 16)));
  EXPECT_EQ(LeeRegistro(subclave, L"UninstallString", hklm), L"C:\\unins.exe -r");
  EXPECT_EQ(LeeRegistro(subclave, L"UNINSTALLSTRING", hklm), L"C:\\unins.exe -r");
  EXPECT_EQ(LeeRegistro(Clave(L"DESINSTALAR"), L"uninstallstring", hklm), L"C:\\unins.exe -r");
  entorno->CompruebaClaves();
}

TEST_F(RutinasIniRegistro, GrabaRegistroCreaLaClaveYGuardaElTexto) {
  const std::wstring subclave = Clave(L"Nueva\\Mas\\Honda");
  ASSERT_FALSE(entorno->ExisteClave(Clave(L"Nueva")));
  GrabaRegistro(subclave, L"Calverin", L"C:\\Calverin\\Calverin.exe", platform::kHKEY_LOCAL_MACHINE);
  entorno->CompruebaClaves();
  const auto v = entorno->LeeValor(subclave, L"Calverin");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->tipo, platform::kREG_SZ);
  // Given without its NUL, the text is stored with one all the same: Windows
  // counts the NUL that follows it.
  EXPECT_EQ(v->datos, Bytes(std::string("C:\\Calverin\\Calverin.exe\0", 25)));
  EXPECT_EQ(LeeRegistro(subclave, L"Calverin", platform::kHKEY_LOCAL_MACHINE), L"C:\\Calverin\\Calverin.exe");
}

TEST_F(RutinasIniRegistro, GrabaRegistroDeTextoVacioNoGuardaNingunByte) {
  const std::wstring subclave = Clave(L"Vacio");
  GrabaRegistro(subclave, L"V", L"", platform::kHKEY_LOCAL_MACHINE);
  const auto v = entorno->LeeValor(subclave, L"V");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->tipo, platform::kREG_SZ);
  EXPECT_TRUE(v->datos.empty());
  EXPECT_EQ(LeeRegistro(subclave, L"V", platform::kHKEY_LOCAL_MACHINE), L"");
  entorno->CompruebaClaves();
}

TEST_F(RutinasIniRegistro, GrabaRegistroReemplazaUnValorDeOtroTipo) {
  const std::wstring subclave = Clave(L"Reemplazo");
  entorno->PonValor(subclave, L"Puerto", platform::kREG_DWORD, {0xEA, 0x0C, 0, 0});
  GrabaRegistro(subclave, L"PUERTO", L"3307", platform::kHKEY_LOCAL_MACHINE);
  const auto v = entorno->LeeValor(subclave, L"Puerto");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->tipo, platform::kREG_SZ);
  EXPECT_EQ(entorno->NumeroValores(subclave), 1u);
  EXPECT_EQ(LeeRegistro(subclave, L"Puerto", platform::kHKEY_LOCAL_MACHINE), L"3307");
  entorno->CompruebaClaves();
}

TEST_F(RutinasIniRegistro, TextosConAcentosVanYVuelvenEnLaPaginaDeCodigos) {
  const std::wstring subclave = Clave(L"Configuración");
  GrabaRegistro(subclave, L"Ubicación", L"C:\\Año 2010\\Configuración €", platform::kHKEY_LOCAL_MACHINE);
  const auto v = entorno->LeeValor(subclave, L"Ubicación");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->datos, Bytes(std::string("C:\\A\xF1o 2010\\Configuraci\xF3n \x80\0", 28)));
  EXPECT_EQ(LeeRegistro(subclave, L"Ubicación", platform::kHKEY_LOCAL_MACHINE), L"C:\\Año 2010\\Configuración €");
  EXPECT_EQ(LeeRegistro(Clave(L"CONFIGURACIÓN"), L"UBICACIÓN", platform::kHKEY_LOCAL_MACHINE),
            L"C:\\Año 2010\\Configuración €");
  entorno->CompruebaClaves();
}

TEST_F(RutinasIniRegistro, BorraRegistroQuitaSoloEseValor) {
  const std::wstring subclave = Clave(L"Run");
  entorno->PonValor(subclave, L"Calverin", platform::kREG_SZ, Bytes(std::string("C:\\C.exe\0", 9)));
  entorno->PonValor(subclave, L"Otro", platform::kREG_SZ, Bytes(std::string("x\0", 2)));
  BorraRegistro(subclave, L"CALVERIN", platform::kHKEY_LOCAL_MACHINE);
  entorno->CompruebaClaves();
  EXPECT_FALSE(entorno->LeeValor(subclave, L"Calverin"));
  EXPECT_TRUE(entorno->LeeValor(subclave, L"Otro"));
  EXPECT_EQ(LeeRegistro(subclave, L"Calverin", platform::kHKEY_LOCAL_MACHINE), L"");

  // Deleting it again changes nothing and says nothing.
  BorraRegistro(subclave, L"Calverin", platform::kHKEY_LOCAL_MACHINE);
  entorno->CompruebaClaves();
  EXPECT_EQ(entorno->NumeroValores(subclave), 1u);
}

TEST_F(RutinasIniRegistro, BorraRegistroDeUnaClaveQueFaltaLaDejaCreadaYVacia) {
  const std::wstring subclave = Clave(L"Falta\\Run");
  BorraRegistro(subclave, L"Calverin", platform::kHKEY_LOCAL_MACHINE);
  entorno->CompruebaClaves();
  EXPECT_TRUE(entorno->ExisteClave(subclave));
  EXPECT_EQ(entorno->NumeroValores(subclave), 0u);
}

}  // namespace calverin::pruebas
