// The settings-file and registry routines over the in-memory Windows: the
// cases shared with the Wine tests, and those that only the fakes can show
// (handles left open or closed twice, calls that fail on demand, what exactly
// is handed to the platform).
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "fakes/FakePlataforma.h"
#include "system/RutinasIni.h"
#include "unit/RutinasIniCasos.h"

namespace calverin::pruebas {

namespace {

using platform::kHKEY_LOCAL_MACHINE;

// Lets the shared cases run over the in-memory platform. Those cases speak in wide strings, while
// the fakes are keyed by narrow ones, so paths, subkeys and value names go through Ansi before
// they reach w. File contents and registry data are already bytes and pass unchanged.
class EntornoFalso : public EntornoRutinasIni {
 public:
  std::wstring Carpeta() const override { return L"C:\\Pruebas\\RutinasIni"; }
  void EscribeArchivo(const std::wstring& ruta, const std::string& bytes) override {
    w.perfil.PonContenido(Ansi(ruta), bytes);
  }
  std::optional<std::string> LeeArchivo(const std::wstring& ruta) override { return w.perfil.Contenido(Ansi(ruta)); }
  // The path is ignored: the flag belongs to the whole fake profile, so writes to other files fail
  // too until DesbloqueaArchivo clears it.
  void BloqueaArchivo(const std::wstring&) override { w.perfil.fallaEscritura = true; }
  void DesbloqueaArchivo(const std::wstring&) override { w.perfil.fallaEscritura = false; }

  std::wstring ClaveBase() const override { return L"Software\\CalverinPruebas\\RutinasIni"; }
  void PonValor(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t tipo,
                const std::vector<std::uint8_t>& datos) override {
    w.registro.PonValor(kHKEY_LOCAL_MACHINE, Ansi(subclave), Ansi(nombre), tipo, datos);
  }
  std::optional<ValorCrudo> LeeValor(const std::wstring& subclave, const std::wstring& nombre) override {
    const auto v = w.registro.Valor(kHKEY_LOCAL_MACHINE, Ansi(subclave), Ansi(nombre));
    // An absent value gives nullopt, which a case can tell apart from a value that exists with no
    // data.
    if (!v) return std::nullopt;
    return ValorCrudo{v->tipo, v->datos};
  }
  bool ExisteClave(const std::wstring& subclave) override {
    return w.registro.ExisteClave(kHKEY_LOCAL_MACHINE, Ansi(subclave));
  }
  std::size_t NumeroValores(const std::wstring& subclave) override {
    return w.registro.NumeroValores(kHKEY_LOCAL_MACHINE, Ansi(subclave));
  }
  // Both counters are needed: a key closed twice would not show among the open ones, and a key
  // left open would not show among the invalid closes.
  void CompruebaClaves() override {
    EXPECT_EQ(w.registro.ClavesAbiertas(), 0) << "claves sin cerrar";
    EXPECT_EQ(w.registro.CierresInvalidos(), 0) << "cierres de claves que no estaban abiertas";
  }

  std::string Ansi(const std::wstring& s) const { return w.paginaCodigos.AAnsi(s); }

  fakes::FakePlataforma w;
};

}  // namespace

// Defined outside the unnamed namespace so that it has external linkage and other source files can
// call it, while EntornoFalso stays private to this one. The caller owns the environment, and the
// fake platform inside it lives just as long.
std::unique_ptr<EntornoRutinasIni> CreaEntornoRutinasIni() { return std::make_unique<EntornoFalso>(); }

namespace {

// ---------------------------------------------------------------------------

struct CasoNormaliza {
  std::wstring seccion, clave, archivo;
  // What the same three variables must hold after the call, since NormalizaIni gives its results
  // by rewriting its arguments.
  std::wstring seccionEsperada, claveEsperada, archivoEsperado;
};

// The three arguments follow different rules. The section loses its outer spaces and then its
// square brackets, wherever they stand; the key loses just its outer spaces, so "[Clave]"
// survives; the file is trimmed and gains ".ini" if it holds no dot at all. The dot is looked for
// in the whole path: "C:\Mis.Programas\Calverin" stays without an extension because its folder has
// one.
TEST(RutinasIniNormalizaIni, NormalizaLasTresVariablesDelLlamador) {
  const CasoNormaliza casos[] = {
      {L"Programa", L"Proceso actual", L"C:\\Calverin\\Calverin.ini",  //
       L"Programa", L"Proceso actual", L"C:\\Calverin\\Calverin.ini"},
      {L"  Programa  ", L"  Ruta BIN  ", L"  C:\\Calverin\\Calverin.ini  ",  //
       L"Programa", L"Ruta BIN", L"C:\\Calverin\\Calverin.ini"},
      {L"[Programa]", L"[Clave]", L"a.ini", L"Programa", L"[Clave]", L"a.ini"},
      // Blanks are removed before the brackets: those inside stay.
      {L" [ Programa ] ", L"C", L"a.ini", L" Programa ", L"C", L"a.ini"},
      {L"Pro]gr[ama[[", L"C", L"a.ini", L"Programa", L"C", L"a.ini"},
      // Only spaces are blanks here.
      {L"\tPrograma\t", L"\tC", L"a.ini", L"\tPrograma\t", L"\tC", L"a.ini"},
      {L"P", L"C", L"Calverin", L"P", L"C", L"Calverin.ini"},
      {L"P", L"C", L"  Calverin  ", L"P", L"C", L"Calverin.ini"},
      {L"P", L"C", L"C:\\Calverin\\Calverin", L"P", L"C", L"C:\\Calverin\\Calverin.ini"},
      {L"P", L"C", L"C:\\Mis.Programas\\Calverin", L"P", L"C", L"C:\\Mis.Programas\\Calverin"},
      {L"P", L"C", L"C:\\Calverin\\Calverin.", L"P", L"C", L"C:\\Calverin\\Calverin."},
      {L"P", L"C", L"C:\\Calverin\\Calverin.cfg", L"P", L"C", L"C:\\Calverin\\Calverin.cfg"},
      {L"P", L"C", L"", L"P", L"C", L".ini"},
      {L"", L"", L"   ", L"", L"", L".ini"},
  };
  for (const auto& c : casos) {
    // Work on copies, because the table is const and the originals are still needed for the
    // failure messages.
    std::wstring s = c.seccion, k = c.clave, a = c.archivo;
    NormalizaIni(s, k, a);
    EXPECT_EQ(s, c.seccionEsperada) << c.seccion;
    EXPECT_EQ(k, c.claveEsperada) << c.clave;
    EXPECT_EQ(a, c.archivoEsperado) << c.archivo;
  }
}

TEST(RutinasIniCortaEnNulo, DevuelveElTextoHastaSuPrimerNul) {
  struct Caso {
    std::wstring texto;
    std::wstring esperado;
  };
  // The lengths are given by hand because building a wstring from a bare literal would stop at the
  // first NUL. With 6, L"ab\0c\0d" keeps its six characters and the cut to "ab" is really the
  // routine's work. 32767 is the largest signed 16-bit number, so the rows of 32767 and 32768
  // stand on both sides of that limit.
  const Caso casos[] = {
      {L"", L""},
      {L"abc", L"abc"},
      {std::wstring(L"\0", 1), L""},
      {std::wstring(L"\0abc", 4), L""},
      {std::wstring(L"abc\0", 4), L"abc"},
      {std::wstring(L"ab\0c\0d", 6), L"ab"},
      {std::wstring(32767, L'x') + L'\0' + L"y", std::wstring(32767, L'x')},
      // Past what a 16-bit position reaches the text is still cut at its NUL.
      {std::wstring(32768, L'x') + L'\0' + L"y", std::wstring(32768, L'x')},
      {std::wstring(70000, L'x') + L'\0', std::wstring(70000, L'x')},
      {std::wstring(70000, L'x'), std::wstring(70000, L'x')},
  };
  // The message shows the length, since the texts may contain NULs or run to 70000 characters.
  for (const auto& c : casos) EXPECT_EQ(CortaEnNulo(c.texto), c.esperado) << c.texto.size();
}

// ---------------------------------------------------------------------------
// What the profile routines hand to the platform.

class PerfilEspia : public fakes::FakePerfil {
 public:
  std::uint32_t GetPrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                         const std::string& porDefecto, std::string& buffer,
                                         std::uint32_t tamano, const std::string& archivo) override {
    // Recorded before forwarding, because the base call writes its answer into buffer; afterwards
    // the buffer the caller prepared could no longer be seen.
    lectura = {seccion, clave, porDefecto, buffer, tamano, archivo};
    return FakePerfil::GetPrivateProfileStringA(seccion, clave, porDefecto, buffer, tamano, archivo);
  }
  bool WritePrivateProfileStringA(const std::string& seccion, const std::string& clave, const std::string& valor,
                                  const std::string& archivo) override {
    // Noted before the outcome is known, so a write that fails is counted as well.
    escrituras.push_back({seccion, clave, valor, archivo});
    return FakePerfil::WritePrivateProfileStringA(seccion, clave, valor, archivo);
  }
  // Holds the latest read alone; the next one overwrites it.
  struct Lectura {
    std::string seccion, clave, porDefecto, buffer;
    std::uint32_t tamano = 0;
    std::string archivo;
  } lectura;
  struct Escritura {
    std::string seccion, clave, valor, archivo;
  };
  std::vector<Escritura> escrituras;
};

class RutinasIniPerfil : public ::testing::Test {
 protected:
  RutinasIniPerfil() {
    // Starts from a copy of the platform in force and changes just the profile pointer, so the
    // other services remain those already installed. The body runs once w and espia are both
    // built, so the address it installs is that of a finished object.
    auto p = platform::Sistema();
    p.perfil = &espia;
    platform::InstalaPlataforma(p);
  }
  fakes::FakePlataforma w;
  PerfilEspia espia;
};

// An empty value is stored as two apostrophes, so "" and "''" end up as the same bytes in the
// file. Other values keep their spaces and equals signs, and the text is written in the ANSI code
// page: "Sí €" becomes four bytes, with ED for the í and 80 for the euro sign.
TEST_F(RutinasIniPerfil, GrabaIniEscribeElValorTalCualYElVacioComoDosApostrofes) {
  const std::pair<std::wstring, std::string> casos[] = {
      {L"  x  ", "  x  "}, {L"", "''"}, {L"''", "''"}, {L" ", " "}, {L"a=b", "a=b"}, {L"Sí €", "S\xED \x80"}};
  for (const auto& [valor, escrito] : casos) {
    // Declared inside the loop because GrabaIni rewrites it: each pass must start again from the
    // name without extension.
    std::wstring archivo = L"C:\\Calverin\\Calverin";
    GrabaIni(L"[Programa]", L" Es servidor ", valor, archivo);
    // Must be an ASSERT: calling back() on an empty vector is undefined, so the test has to stop
    // here if nothing was written.
    ASSERT_FALSE(espia.escrituras.empty());
    const auto& e = espia.escrituras.back();
    EXPECT_EQ(e.valor, escrito);
    EXPECT_EQ(e.seccion, "Programa");
    EXPECT_EQ(e.clave, "Es servidor");
    EXPECT_EQ(e.archivo, "C:\\Calverin\\Calverin.ini");
  }
  // One platform write for each call, with no extra or repeated ones.
  EXPECT_EQ(espia.escrituras.size(), std::size(casos));
}

TEST_F(RutinasIniPerfil, LeeIniPideElValorEnUnBufferDe255Nulos) {
  std::wstring archivo = L"C:\\Calverin\\Calverin.ini";
  espia.PonContenido("C:\\Calverin\\Calverin.ini", "[Programa]\r\nAcci\xF3n=S\xED\r\n");
  EXPECT_EQ(LeeIni(L"Programa", L"Acción", archivo), L"Sí");
  EXPECT_EQ(espia.lectura.seccion, "Programa");
  EXPECT_EQ(espia.lectura.clave, "Acci\xF3n");
  EXPECT_EQ(espia.lectura.porDefecto, "");
  // The buffer arrives already sized and filled with NULs. As the size passed counts the
  // terminator, a value can bring back at most 254 characters.
  EXPECT_EQ(espia.lectura.buffer, std::string(255, '\0'));
  EXPECT_EQ(espia.lectura.tamano, 255u);
  EXPECT_EQ(espia.lectura.archivo, "C:\\Calverin\\Calverin.ini");
}

// A name without a folder is resolved by the Windows profile functions in the Windows directory,
// so an empty one ends up as ".ini" there. The blank name used for the read is trimmed to the same
// ".ini" and therefore finds the value just written.
TEST_F(RutinasIniPerfil, UnNombreDeArchivoVacioEsPuntoIniEnLaCarpetaDeWindows) {
  std::wstring archivo;
  GrabaIni(L"Programa", L"Paso", L"1", archivo);
  EXPECT_EQ(archivo, L".ini");
  EXPECT_EQ(espia.Contenido(std::string(fakes::FakePerfil::kCarpetaWindows) + "\\.ini"), "[Programa]\r\nPaso=1\r\n");
  std::wstring otro = L"  ";
  EXPECT_EQ(LeeIni(L"Programa", L"Paso", otro), L"1");
  EXPECT_EQ(otro, L".ini");
}

// Section and key are const for the caller, so they are normalised without touching its variables;
// the file name is the one that comes back changed. The read receives the name already completed
// by the write, and does not add a second ".ini".
TEST_F(RutinasIniPerfil, LasSeccionYClaveDadasComoLiteralesNoCambianNada) {
  const std::wstring seccion = L"[Programa]";
  const std::wstring clave = L"  Paso ";
  std::wstring archivo = L"C:\\Calverin\\Calverin";
  GrabaIni(seccion, clave, L"5", archivo);
  EXPECT_EQ(LeeIni(seccion, clave, archivo), L"5");
  EXPECT_EQ(seccion, L"[Programa]");
  EXPECT_EQ(clave, L"  Paso ");
  EXPECT_EQ(archivo, L"C:\\Calverin\\Calverin.ini");
}

TEST_F(RutinasIniPerfil, SoloFallaLaEscrituraSenalada) {
  std::wstring archivo = L"C:\\Calverin\\Calverin.ini";
  // Serves for one write: the first GrabaIni uses it up without reporting anything, the value
  // reads as empty, and the second GrabaIni goes through.
  espia.fallaProximaEscritura = true;
  GrabaIni(L"Programa", L"Paso", L"1", archivo);
  EXPECT_EQ(LeeIni(L"Programa", L"Paso", archivo), L"");
  GrabaIni(L"Programa", L"Paso", L"2", archivo);
  EXPECT_EQ(LeeIni(L"Programa", L"Paso", archivo), L"2");
}

// A platform that hands the two apostrophes back as they are stored.
class PerfilLiteral : public fakes::FakePerfil {
 public:
  std::uint32_t GetPrivateProfileStringA(const std::string&, const std::string&, const std::string&,
                                         std::string& buffer, std::uint32_t tamano, const std::string&) override {
    // Keeps one place for the terminator: with a size of 255, up to 254 characters are returned.
    const std::string valor = devuelto.substr(0, tamano - 1);
    // Overwrites the value's length plus one, so the buffer keeps its size. For "''" three
    // characters are replaced by the two apostrophes and a NUL, and 2 is returned, without
    // counting the NUL.
    buffer.replace(0, valor.size() + 1, valor + '\0');
    return static_cast<std::uint32_t>(valor.size());
  }
  std::string devuelto;
};

// Windows strips the quotes that enclose a value when it reads it, which would hide LeeIni's own
// conversion; hence a profile that does not. Just the exact text of two apostrophes becomes empty:
// one, three, or two with anything before, between or after are returned as they are.
TEST_F(RutinasIniPerfil, LeeIniConvierteDosApostrofesEnTextoVacio) {
  PerfilLiteral literal;
  auto p = platform::Sistema();
  p.perfil = &literal;
  platform::InstalaPlataforma(p);
  const std::pair<std::string, std::wstring> casos[] = {
      {"''", L""}, {"'''", L"'''"}, {"' '", L"' '"}, {"'", L"'"}, {"''x", L"''x"}, {" ''", L" ''"}};
  for (const auto& [devuelto, leido] : casos) {
    literal.devuelto = devuelto;
    std::wstring archivo = L"C:\\Calverin\\Calverin.ini";
    EXPECT_EQ(LeeIni(L"Programa", L"Es servidor", archivo), leido) << devuelto;
  }
}

// ---------------------------------------------------------------------------
// Registry calls that fail, and the handles.

class RutinasIniRegistroFalso : public ::testing::Test {
 protected:
  // Called after each step and not just at the end, so that a leak is pinned on the call that
  // caused it.
  void SinFugas() {
    EXPECT_EQ(w.registro.ClavesAbiertas(), 0);
    EXPECT_EQ(w.registro.CierresInvalidos(), 0);
  }
  fakes::FakePlataforma w;
  const std::string clave = "Software\\Zorbeta\\Servidor";
  // The same path as clave, in the form the routines take; the narrow one is for the fake. They
  // must be changed together, or the tests would prepare one key and read another.
  const std::wstring claveW = L"Software\\Zorbeta\\Servidor";
};

TEST_F(RutinasIniRegistroFalso, UnaLecturaQueFallaDaVacioSinDejarClavesAbiertas) {
  using platform::kERROR_ACCESS_DENIED;
  struct Caso {
    const char* nombre;
    std::uint32_t tipo;
    std::vector<std::uint8_t> datos;
    // Arms the failure on the fake registry. It is kept as a function because the cases fail at
    // different calls: the opening, the first query or the second.
    std::function<void(fakes::FakeRegistro&)> falla;
  };
  // Text data is built with explicit lengths so that the final NUL is part of it, as in the 9
  // bytes of "C:\mysql" and its terminator. The number is stored low byte first: EA 0C 00 00 is
  // 0x0CEA, that is 3306.
  const Caso casos[] = {
      {"apertura", platform::kREG_SZ, Bytes(std::string("C:\\mysql\0", 9)),
       [](auto& r) { r.FallaProximaApertura(); }},
      {"apertura de clave que no se encuentra", platform::kREG_SZ, Bytes(std::string("x\0", 2)),
       [](auto& r) { r.FallaProximaApertura(platform::kERROR_FILE_NOT_FOUND); }},
      {"primera consulta", platform::kREG_SZ, Bytes(std::string("C:\\mysql\0", 9)),
       [](auto& r) { r.FallaConsulta(1, kERROR_ACCESS_DENIED); }},
      {"segunda consulta de texto", platform::kREG_SZ, Bytes(std::string("C:\\mysql\0", 9)),
       [](auto& r) { r.FallaConsulta(2, platform::kERROR_MORE_DATA); }},
      {"segunda consulta de texto expandible", platform::kREG_EXPAND_SZ, Bytes(std::string("%x%\0", 4)),
       [](auto& r) { r.FallaConsulta(2, kERROR_ACCESS_DENIED); }},
      {"segunda consulta de numero", platform::kREG_DWORD, {0xEA, 0x0C, 0, 0},
       [](auto& r) { r.FallaConsulta(2, kERROR_ACCESS_DENIED); }},
      {"segunda consulta de binario", platform::kREG_BINARY, {1, 2}, [](auto& r) { r.FallaConsulta(2, 1); }},
  };
  for (const auto& c : casos) {
    w.registro.PonValor(kHKEY_LOCAL_MACHINE, clave, "Location", c.tipo, c.datos);
    // Armed after the value is in place and right before the read, so that the failure falls on
    // LeeRegistro. The later read that must not be empty proves that the value was there and that
    // the emptiness came from the failure.
    c.falla(w.registro);
    EXPECT_EQ(LeeRegistro(claveW, L"Location", kHKEY_LOCAL_MACHINE), L"") << c.nombre;
    SinFugas();
    // The next read works normally.
    EXPECT_NE(LeeRegistro(claveW, L"Location", kHKEY_LOCAL_MACHINE), L"") << c.nombre;
    SinFugas();
  }
}

// Deleting also goes through the call that creates the key, which is why the same armed failure
// stops BorraRegistro and leaves the value where it was.
TEST_F(RutinasIniRegistroFalso, SiNoSePuedeCrearLaClaveNadaSeEscribeNiSeBorra) {
  w.registro.FallaProximaCreacion();
  GrabaRegistro(claveW, L"Calverin", L"C:\\Calverin\\Calverin.exe", kHKEY_LOCAL_MACHINE);
  EXPECT_FALSE(w.registro.ExisteClave(kHKEY_LOCAL_MACHINE, clave));
  SinFugas();

  // Put directly in the fake, since the failed write above left no key and the deletion needs
  // something it could remove.
  w.registro.PonTexto(kHKEY_LOCAL_MACHINE, clave, "Calverin", "C:\\Calverin\\Calverin.exe");
  w.registro.FallaProximaCreacion();
  BorraRegistro(claveW, L"Calverin", kHKEY_LOCAL_MACHINE);
  EXPECT_TRUE(w.registro.Valor(kHKEY_LOCAL_MACHINE, clave, "Calverin"));
  SinFugas();
}

TEST_F(RutinasIniRegistroFalso, UnaEscrituraOUnBorradoQueFallanCierranLaClave) {
  w.registro.FallaProximaEscritura();
  GrabaRegistro(claveW, L"Calverin", L"x", kHKEY_LOCAL_MACHINE);
  // The key is created before the value is written, so a failed write leaves the key behind
  // without the value.
  EXPECT_TRUE(w.registro.ExisteClave(kHKEY_LOCAL_MACHINE, clave));
  EXPECT_FALSE(w.registro.Valor(kHKEY_LOCAL_MACHINE, clave, "Calverin"));
  SinFugas();

  w.registro.PonTexto(kHKEY_LOCAL_MACHINE, clave, "Calverin", "x");
  w.registro.FallaProximoBorrado();
  BorraRegistro(claveW, L"Calverin", kHKEY_LOCAL_MACHINE);
  EXPECT_TRUE(w.registro.Valor(kHKEY_LOCAL_MACHINE, clave, "Calverin"));
  SinFugas();
}

// The size counts bytes in the ANSI code page, without the terminator: "Año €" gives 5, where
// UTF-8 would need 8. The value must still read back whole although its NUL was not included in
// the size.
TEST_F(RutinasIniRegistroFalso, GrabaRegistroPasaComoTamanoLaLongitudSinElNul) {
  const std::pair<std::wstring, std::uint32_t> casos[] = {
      {L"C:\\Calverin\\Calverin.exe", 24u}, {L"", 0u}, {L"Año €", 5u}};
  for (const auto& [datos, tamano] : casos) {
    GrabaRegistro(claveW, L"Calverin", datos, kHKEY_LOCAL_MACHINE);
    EXPECT_EQ(w.registro.TamanoUltimaEscritura(), tamano);
    EXPECT_EQ(LeeRegistro(claveW, L"Calverin", kHKEY_LOCAL_MACHINE), datos);
  }
  SinFugas();
}

TEST_F(RutinasIniRegistroFalso, LeeValorRegistroLeeDeUnaClaveYaAbierta) {
  w.registro.PonValor(kHKEY_LOCAL_MACHINE, clave, "Port", platform::kREG_DWORD, {0xEA, 0x0C, 0, 0});
  platform::ClaveRegistro h = 0;
  // Opened by the test itself, so the handle counts as one open key from here on. An ASSERT,
  // because the reads below mean nothing without a valid handle.
  ASSERT_EQ(w.registro.RegOpenKeyA(kHKEY_LOCAL_MACHINE, clave, h), 0);
  EXPECT_EQ(LeeValorRegistro(h, L"Port"), L"3306");
  // A name that does not exist gives the same empty text as a failed read.
  EXPECT_EQ(LeeValorRegistro(h, L"Falta"), L"");
  // It leaves the key open for its caller.
  EXPECT_EQ(w.registro.ClavesAbiertas(), 1);
  // The test opened the key and has to close it, or SinFugas would count it as a leak.
  w.registro.RegCloseKey(h);
  SinFugas();
}

}  // namespace
}  // namespace calverin::pruebas
