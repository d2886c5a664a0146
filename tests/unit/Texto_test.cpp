// The one conversion between wide texts and ANSI bytes, and the system
// routines' wide entry points built on it: every one converts in the code page
// installed now, whichever it is. Each case runs under the Western Windows
// page of the fakes (1252) and under another one (the Spanish letters of the
// DOS page 850), and checks the bytes that the ports saw, written out by hand.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "platform/BaseDatos.h"
#include "platform/Error.h"
#include "platform/InstaladorOdbc.h"
#include "platform/Plataforma.h"
#include "platform/Regional.h"
#include "system/ArchivosNumerados.h"
#include "system/ListadoArchivos.h"
#include "system/RutinasOdbc.h"
#include "system/RutinasProcesos.h"
#include "system/RutinasRegional.h"
#include "system/Texto.h"

namespace calverin {
namespace {

using namespace std::string_literals;

// The Spanish letters of code page 850; any other character outside ASCII
// becomes '?', and any other byte above 0x7F reads as '?'.
class Pagina850 : public platform::PaginaCodigos {
 public:
  // ASCII goes through unchanged and the rest is looked up in kLetras: L"Año" gives 'A', 0xA4,
  // 'o'. The euro sign has no entry, so L"€ 5" gives "? 5", the bytes that the cp850 case expects.
  std::string AAnsi(const std::wstring& texto) const override {
    std::string r;
    for (wchar_t c : texto) {
      if (c < 0x80) {
        r += static_cast<char>(c);
        continue;
      }
      const auto i = kLetras.find(c);
      r += i == kLetras.end() ? '?' : i->second;
    }
    return r;
  }
  std::uint32_t GetACP() const override { return 850; }
  std::uint32_t GetOEMCP() const override { return 850; }
  // Both pages are 850 here, so the ANSI conversion serves for OEM too; completo is false as soon
  // as the result holds a '?'.
  std::string AOem(const std::wstring& texto, bool& completo) const override {
    const std::string r = AAnsi(texto);
    completo = r.find('?') == std::string::npos;
    return r;
  }
  std::wstring DeAnsi(const std::string& bytes) const override {
    std::wstring r;
    for (char b : bytes) {
      // Where char is signed, a byte from 0x80 up is negative and would pass for ASCII; the cast
      // to unsigned sends it to the table.
      if (static_cast<unsigned char>(b) < 0x80) {
        r += static_cast<wchar_t>(b);
        continue;
      }
      wchar_t c = L'?';
      // The table is keyed by letter, so going back means searching its values. Each byte stands
      // there once, so at most one letter matches; with no match c stays '?'.
      for (const auto& [letra, byte] : kLetras) {
        if (byte == b) c = letra;
      }
      r += c;
    }
    return r;
  }

 private:
  // Read in both directions: a byte given to two letters would leave DeAnsi with two answers.
  const std::map<wchar_t, char> kLetras{{L'á', '\xA0'}, {L'é', '\x82'}, {L'í', '\xA1'}, {L'ó', '\xA2'},
                                        {L'ú', '\xA3'}, {L'ñ', '\xA4'}, {L'Ñ', '\xA5'}};
};

// One code page, and the bytes that the texts of the cases are in it.
struct CasoPagina {
  const char* nombre;
  bool pagina850;
  std::string anio;       // L"Año"
  std::string senal;      // L"Señal é"
  std::string menu;       // L"Menú ó"
  std::string euro;       // L"€ 5"
  std::string instalado;  // L"Instalación"
  friend void PrintTo(const CasoPagina& c, std::ostream* os) { *os << c.nombre; }
};

// The literals are split after \xF1 and \xA4 because a hex escape takes every hex digit that
// follows, and the 'a' of "al" is one.
const CasoPagina kPaginas[] = {
    {"cp1252", false, "A\xF1o", "Se\xF1" "al \xE9", "Men\xFA \xF3", "\x80 5", "Instalaci\xF3n"},
    {"cp850", true, "A\xA4o", "Se\xA4" "al \x82", "Men\xA3 \xA2", "? 5", "Instalaci\xA2n"},
};

class TextoTest : public ::testing::TestWithParam<CasoPagina> {
 protected:
  // For cp850 the platform in place is copied and only its code page changed, so the ports of w go
  // on serving the test. For cp1252 nothing is replaced and the page of the fakes stays.
  TextoTest() {
    if (GetParam().pagina850) {
      platform::Plataforma p = platform::Sistema();
      p.paginaCodigos = &pagina850_;
      guarda_ = std::make_unique<platform::GuardaPlataforma>(p);
    }
  }
  const CasoPagina& P() const { return GetParam(); }

  // The order of these members matters: they are destroyed from last to first, so guarda_ goes
  // while the page it points to and the fakes are still alive.
  fakes::FakePlataforma w;
  Pagina850 pagina850_;
  std::unique_ptr<platform::GuardaPlataforma> guarda_;
};

TEST_P(TextoTest, ElParConvierteEnLaPaginaInstalada) {
  EXPECT_EQ(AAnsi(L"Año"), P().anio);
  EXPECT_EQ(AAnsi(L"Señal é"), P().senal);
  EXPECT_EQ(AAnsi(L"€ 5"), P().euro);
  EXPECT_EQ(DeAnsi(P().menu), L"Menú ó");
  // The length 3 and the s suffix carry the NUL into the strings; a plain literal would end at it.
  // The byte after it is the second one of anio, the ñ: 0xF1 or 0xA4.
  EXPECT_EQ(AAnsi(std::wstring(L"a\0ñ", 3)), "a\0"s + P().anio.substr(1, 1)) << "NULs are kept";
  EXPECT_EQ(AAnsi(L""), "");
  EXPECT_EQ(DeAnsi(""), L"");
}

TEST_P(TextoTest, ArchivosNumeradosConRutaYLineasAnchas) {
  ArchivosNumerados& fs = Numerados();
  const std::string ruta = "C:\\d\\" + P().anio + ".txt";
  w.archivos.PonCarpeta("C:\\d");

  const std::int16_t f = fs.ArchivoLibre();
  fs.Abre(f, L"C:\\d\\Año.txt", ModoArchivo::Salida);
  fs.EscribeLinea(f, L"Señal é");
  fs.EscribeLinea(f, std::wstring(L"Menú ó"));
  fs.Cierra(f);
  ASSERT_TRUE(w.archivos.Existe(ruta)) << "the wide path names the file in the installed code page";
  EXPECT_EQ(w.archivos.Contenido(ruta), P().senal + "\r\n" + P().menu + "\r\n");

  fs.Abre(f, L"C:\\d\\Año.txt", ModoArchivo::Entrada);
  EXPECT_EQ(fs.LeeLineaAncha(f), L"Señal é");
  std::wstring linea;
  // At the end of the file SiguienteLinea answers false, while LeeLineaAncha throws; both ways of
  // reading are checked at the same position.
  EXPECT_TRUE(fs.SiguienteLinea(f, linea));
  EXPECT_EQ(linea, L"Menú ó");
  EXPECT_FALSE(fs.SiguienteLinea(f, linea));
  EXPECT_THROW(fs.LeeLineaAncha(f), ErrorEjecucion) << "62 past the end, as LeeLinea";
  fs.Cierra(f);

  EXPECT_EQ(TextoDeArchivo(P().senal), L"Señal é");
}

TEST_P(TextoTest, ListadoConPatronYNombresAnchos) {
  w.archivos.PonCarpeta("C:\\d");
  w.archivos.PonArchivo("C:\\d\\" + P().anio + ".txt", "1");
  w.archivos.PonArchivo("C:\\d\\" + P().menu + ".txt", "2");
  w.archivos.PonArchivo("C:\\d\\otro.dat", "3");

  // A set, so that the order in which the names are listed does not matter. An empty name ends the
  // walk, and otro.dat must be left out by the pattern.
  std::set<std::wstring> nombres;
  for (std::wstring n = PrimerNombre(L"C:\\d\\*.txt", false); !n.empty(); n = SiguienteNombreAncho()) {
    nombres.insert(n);
  }
  EXPECT_EQ(nombres, (std::set<std::wstring>{L"Año.txt", L"Menú ó.txt"}));
  EXPECT_EQ(PrimerNombre(L"C:\\d\\Año.*", false), L"Año.txt") << "the pattern goes in the installed code page";
}

TEST_P(TextoTest, OdbcConTextosAnchos) {
  auto& bd = w.baseDatos;
  // The second table name has 306 characters with its accents at the very end, so they come back
  // right only if the pieces of the value are joined without losing or repeating any.
  bd.PonBase("ba" + P().anio, {"t" + P().senal, std::string(300, 'x') + P().menu});
  platform::ManejadorSql entorno = 0, conexion = 0, sentencia = 0;
  ASSERT_TRUE(platform::SqlBien(bd.SQLAllocHandle(platform::kSQL_HANDLE_ENV, 0, entorno)));
  // ODBC wants the version declared on the environment before a connection is allocated from it.
  ASSERT_TRUE(platform::SqlBien(bd.SQLSetEnvAttr(entorno, platform::kSQL_ATTR_ODBC_VERSION, platform::kSQL_OV_ODBC3)));
  ASSERT_TRUE(platform::SqlBien(bd.SQLAllocHandle(platform::kSQL_HANDLE_DBC, entorno, conexion)));

  const std::wstring cadena = L"DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE=baAño;UID=root;PWD=;";
  ASSERT_TRUE(platform::SqlBien(ConectaOdbc(conexion, cadena)));
  EXPECT_EQ(bd.cadenas.back(), "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE=ba" + P().anio +
                                   ";UID=root;PWD=;");

  ASSERT_TRUE(platform::SqlBien(bd.SQLAllocHandle(platform::kSQL_HANDLE_STMT, conexion, sentencia)));
  ASSERT_TRUE(platform::SqlBien(EjecutaOdbc(sentencia, L"Show tables")));
  // The rows: a short value, and one longer than a piece of SQLGetData.
  std::vector<std::wstring> filas;
  while (platform::SqlBien(bd.SQLFetch(sentencia))) {
    // A marker: a read that succeeds without filling valor would show up in filas.
    std::wstring valor = L"(sin leer)";
    // The exact code is asked for because ODBC answers SQL_SUCCESS_WITH_INFO for a value cut
    // short.
    ASSERT_EQ(LeeTextoOdbc(sentencia, 1, valor), platform::kSQL_SUCCESS);
    filas.push_back(valor);
  }
  EXPECT_EQ(filas, (std::vector<std::wstring>{L"tSeñal é", std::wstring(300, L'x') + L"Menú ó"}));
  bd.SQLFreeHandle(platform::kSQL_HANDLE_STMT, sentencia);

  // A refused statement: the bytes that reached the server, and the
  // diagnostic read back as text.
  bd.otrasSentencias.insert("Grant todo a " + P().anio);
  ASSERT_TRUE(platform::SqlBien(bd.SQLAllocHandle(platform::kSQL_HANDLE_STMT, conexion, sentencia)));
  // Accepted because these same bytes were put in otrasSentencias.
  EXPECT_TRUE(platform::SqlBien(EjecutaOdbc(sentencia, L"Grant todo a Año")));
  EXPECT_EQ(bd.ejecutadas.back().sentencia, "Grant todo a " + P().anio);
  // This text was not put there, so it is refused as a syntax error: state 42000, MySQL's error
  // 1064.
  EXPECT_FALSE(platform::SqlBien(EjecutaOdbc(sentencia, L"Menú ó")));
  std::wstring estado, mensaje;
  std::int32_t nativo = 0;
  ASSERT_TRUE(platform::SqlBien(DiagnosticoOdbc(platform::kSQL_HANDLE_STMT, sentencia, 1, estado, nativo, mensaje)));
  EXPECT_EQ(estado, L"42000");
  EXPECT_EQ(nativo, 1064);
  EXPECT_NE(mensaje.find(L"near 'Menú ó'"), std::wstring::npos) << std::string(mensaje.begin(), mensaje.end());

  // From the inside out: the statement, the connection once disconnected, then the environment.
  // The count of live handles must end at zero.
  bd.SQLFreeHandle(platform::kSQL_HANDLE_STMT, sentencia);
  bd.SQLDisconnect(conexion);
  bd.SQLFreeHandle(platform::kSQL_HANDLE_DBC, conexion);
  bd.SQLFreeHandle(platform::kSQL_HANDLE_ENV, entorno);
  EXPECT_EQ(bd.ManejadoresVivos(), 0);
}

TEST_P(TextoTest, OrigenOdbcConAtributosAnchos) {
  w.instaladorOdbc.controladores.insert("Controlador " + P().anio);
  EXPECT_TRUE(ConfiguraOrigenOdbc(0, platform::kODBC_ADD_DSN, L"Controlador Año",
                                  {L"DSN=Señal é", L"Description=Menú ó", L"Password="}));
  ASSERT_EQ(w.instaladorOdbc.llamadas.size(), 1u);
  const auto& l = w.instaladorOdbc.llamadas.back();
  EXPECT_EQ(l.pedido, platform::kODBC_ADD_DSN);
  EXPECT_EQ(l.controlador, "Controlador " + P().anio);
  // Each attribute ends with a NUL and one more ends the list, hence the two after "Password=".
  // The s suffix keeps the NULs inside the literals.
  EXPECT_EQ(l.atributos, "DSN=" + P().senal + "\0Description="s + P().menu + "\0Password=\0\0"s);
}

TEST_P(TextoTest, VentanaPorSuTituloAncho) {
  w.procesos.AgregaVentana(P().instalado, 0);
  EXPECT_NE(BuscaVentana(L"Instalación"), 0u);
  // Without its accent the title is another one and gives 0, so the match above depends on the
  // converted byte.
  EXPECT_EQ(BuscaVentana(L"Instalacion"), 0u);
}

TEST_P(TextoTest, InfoRegionalAncha) {
  // The thousands separator is only a carrier here: any accented text shows whether the answer is
  // read in the installed page.
  w.regional.datos[platform::kLOCALE_STHOUSAND] = P().anio;
  EXPECT_EQ(InfoRegional(platform::kLOCALE_USER_DEFAULT, platform::kLOCALE_STHOUSAND), L"Año");
}

// Every case runs once for each page, with the page's name at the end of its own; GoogleTest wants
// these names unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Paginas, TextoTest, ::testing::ValuesIn(kPaginas),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace calverin
