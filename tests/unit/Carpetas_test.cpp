// The restore of the report and image folders over the in-memory machine:
// what is copied where, what is left behind, the order and the captions of
// the copies, and how failures of listings and copies leave the rest alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "migration/Carpetas.h"
#include "migration/Migracion.h"
#include "platform/Error.h"
#include "system/RutinasArchivos.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using fakes::FakeArchivos;
using platform::Control;
using platform::kHKEY_LOCAL_MACHINE;
using Op = FakeArchivos::Operacion;

const char* const kClaveServidor = "Software\\MySQL AB\\MySQL Server 5.1";

// An entry of the machine before the run: a file with its bytes, or a folder
// (a path that ends in "\").
struct Entrada {
  std::string ruta;
  std::string bytes = "";
  std::uint32_t atributos = 0;
};

// What a path holds after the run.
struct Esperado {
  enum Tipo { Archivo, Carpeta, Nada };
  std::string ruta;
  Tipo tipo;
  std::string bytes = "";
};
Esperado Archivo(std::string ruta, std::string bytes) { return {std::move(ruta), Esperado::Archivo, std::move(bytes)}; }
Esperado Carpeta(std::string ruta) { return {std::move(ruta), Esperado::Carpeta}; }
Esperado Nada(std::string ruta) { return {std::move(ruta), Esperado::Nada}; }

// One copy as the window showed it: the caption at the first yield that
// showed it, and what stood then.
struct Copia {
  std::wstring rotulo;
  bool visible;
  bool destinoExistia;
  bool carpetaExistia;
};

class CarpetasTest : public ::testing::Test {
 protected:
  CarpetasTest() {
    f.RutaBin = L"C:\\mysql\\bin\\";
    PonDataLocation("C:\\MySQL51\\");
    w.ventana.PonVisible(Control::Label1, false);
    w.ventana.alCeder = [this] { AnotaCesion(); };
  }

  void PonDataLocation(const std::optional<std::string>& valor) {
    if (valor) {
      w.registro.PonTexto(kHKEY_LOCAL_MACHINE, kClaveServidor, "DataLocation", *valor);
    } else {
      w.registro.BorraClave(kHKEY_LOCAL_MACHINE, kClaveServidor);
    }
  }

  void Pon(const std::vector<Entrada>& mundo) {
    for (const auto& e : mundo) {
      if (!e.ruta.empty() && e.ruta.back() == '\\') {
        fs.PonCarpeta(e.ruta, e.atributos);
      } else {
        fs.PonArchivo(e.ruta, e.bytes, e.atributos);
      }
    }
  }

  void Comprueba(const std::vector<Esperado>& esperado) {
    for (const auto& e : esperado) {
      SCOPED_TRACE(e.ruta);
      switch (e.tipo) {
        case Esperado::Archivo:
          ASSERT_TRUE(fs.Existe(e.ruta) && !fs.EsCarpeta(e.ruta));
          EXPECT_EQ(fs.Contenido(e.ruta), e.bytes);
          break;
        case Esperado::Carpeta:
          EXPECT_TRUE(fs.EsCarpeta(e.ruta));
          break;
        case Esperado::Nada:
          EXPECT_FALSE(fs.Existe(e.ruta));
          break;
      }
    }
  }

  // A new caption of Label1 at a yield is a copy about to be made: its first
  // three lines (the source, "Copiándose como", the destination); the
  // progress line under them is kept apart.
  void AnotaCesion() {
    const std::wstring texto = w.ventana.Texto(Control::Label1);
    std::vector<std::wstring> lineas;
    for (std::size_t desde = 0;;) {
      const auto fin = texto.find(L"\r\n", desde);
      lineas.push_back(texto.substr(desde, fin == std::wstring::npos ? fin : fin - desde));
      if (fin == std::wstring::npos) break;
      desde = fin + 2;
    }
    if (lineas.size() < 3) return;
    const std::wstring rotulo = lineas[0] + L"\r\n" + lineas[1] + L"\r\n" + lineas[2];
    if (lineas.size() > 3) avances.push_back(lineas[3]);
    if (!copias.empty() && copias.back().rotulo == rotulo) return;
    const std::string destino = w.paginaCodigos.AAnsi(lineas[2]);
    copias.push_back({rotulo, w.ventana.Visible(Control::Label1), fs.Existe(destino),
                      fs.EsCarpeta(destino.substr(0, destino.rfind('\\') + 1))});
  }

  std::vector<std::wstring> Rotulos() const {
    std::vector<std::wstring> r;
    for (const auto& c : copias) r.push_back(c.rotulo);
    return r;
  }

  fakes::FakePlataforma w;
  FakeArchivos& fs = w.archivos;
  frmCalverin f;
  std::vector<Copia> copias;
  std::vector<std::wstring> avances;  // the progress lines seen at the yields
};

// --- What ends up where ----------------------------------------------------------

struct Caso {
  const char* nombre;
  std::wstring rutaBin;
  std::optional<std::string> dataLocation;  // none: the value is not there
  std::string carpetaActual;
  std::vector<Entrada> mundo;
  std::vector<Esperado> esperado;
};

const Caso kCasos[] = {
    {"SinBasesSoloMdbYRptDeLaCarpetaCompartida",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\zorbetareportes\\a.mdb", "mdb"},
      {"C:\\mysql\\data\\zorbetareportes\\b.RPT", "rpt"},
      {"C:\\mysql\\data\\zorbetareportes\\c.txt", "txt"},
      {"C:\\mysql\\data\\zorbetareportes\\d.mdb.bak", "bak"},
      {"C:\\mysql\\data\\zorbetareportes\\e.frm", "frm"},
      {"C:\\mysql\\data\\datos12\\reportes\\y.rpt", "y"},
      {"C:\\mysql\\data\\datosx.old\\reportes\\z.rpt", "z"},
      {"C:\\mysql\\data\\mysql\\user.frm", "u"}},
     {Archivo("C:\\MySQL51\\data\\zorbetareportes\\a.mdb", "mdb"),
      Archivo("C:\\MySQL51\\data\\zorbetareportes\\b.RPT", "rpt"),
      Nada("C:\\MySQL51\\data\\zorbetareportes\\c.txt"), Nada("C:\\MySQL51\\data\\zorbetareportes\\d.mdb.bak"),
      Nada("C:\\MySQL51\\data\\zorbetareportes\\e.frm"), Nada("C:\\MySQL51\\data\\datos12"),
      Nada("C:\\MySQL51\\data\\datosx.old"), Nada("C:\\MySQL51\\data\\mysql")}},
    // Windows lists "datos" for "datos?" (a '?' at the end of the pattern may
    // match nothing), so the database "datos" has its folders copied too.
    // Wine would list only "datos1".
    {"LaBaseDatosSinNumeroTambienSeCopia",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\datos\\reportes\\x.rpt", "x"},
      {"C:\\mysql\\data\\datos\\imagenes\\x.jpg", "xj"},
      {"C:\\mysql\\data\\datos1\\reportes\\w.rpt", "w"}},
     {Archivo("C:\\MySQL51\\data\\datos\\reportes\\x.rpt", "x"),
      Archivo("C:\\MySQL51\\data\\datos\\imagenes\\x.jpg", "xj"),
      Archivo("C:\\MySQL51\\data\\datos1\\reportes\\w.rpt", "w")}},
    {"SinNadaQueCopiarLaCarpetaCompartidaSeCreaIgual",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\"}},
     {Carpeta("C:\\MySQL51\\data\\zorbetareportes\\")}},
    {"UnaBaseSinReportesNiImagenesLosTieneVacios",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\datos1\\clientes.frm", "frm"}},
     {Carpeta("C:\\MySQL51\\data\\datos1\\reportes\\"), Carpeta("C:\\MySQL51\\data\\datos1\\imagenes\\"),
      Nada("C:\\MySQL51\\data\\datos1\\clientes.frm")}},
    {"UnArchivoLlamadoComoUnaBaseTieneSusDosCarpetas",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\datos2", "no soy carpeta"}},
     {Carpeta("C:\\MySQL51\\data\\datos2\\reportes\\"), Carpeta("C:\\MySQL51\\data\\datos2\\imagenes\\")}},
    {"OcultosYDeSistemaNoSeCopian",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"},
      {"C:\\mysql\\data\\datos1\\reportes\\b.rpt", "b", FakeArchivos::kOculto},
      {"C:\\mysql\\data\\datos1\\imagenes\\c.jpg", "c", FakeArchivos::kSistema},
      {"C:\\mysql\\data\\zorbetareportes\\d.mdb", "d", FakeArchivos::kOculto},
      {"C:\\mysql\\data\\zorbetareportes\\e.rpt", "e", FakeArchivos::kSistema},
      {"C:\\mysql\\data\\datos3\\", "", FakeArchivos::kOculto},
      {"C:\\mysql\\data\\datos3\\reportes\\f.rpt", "f"}},
     {Archivo("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "a"), Nada("C:\\MySQL51\\data\\datos1\\reportes\\b.rpt"),
      Nada("C:\\MySQL51\\data\\datos1\\imagenes\\c.jpg"), Nada("C:\\MySQL51\\data\\zorbetareportes\\d.mdb"),
      Nada("C:\\MySQL51\\data\\zorbetareportes\\e.rpt"), Nada("C:\\MySQL51\\data\\datos3")}},
    {"LasSubcarpetasNoSeCopian",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\datos1\\reportes\\viejos\\a.rpt", "a"},
      {"C:\\mysql\\data\\datos1\\imagenes\\b.jpg", "b"}},
     {Nada("C:\\MySQL51\\data\\datos1\\reportes\\viejos"), Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\b.jpg", "b")}},
    // Windows takes "\BIN\" for "\bin\": the old data folder is "\data\" beside
    // it, whatever the capitals of "bin".
    {"BinEnMayusculasTambienSeCambia",
     L"C:\\MySQL\\BIN\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\MySQL\\BIN\\zorbetareportes\\a.mdb", "de bin"},
      {"C:\\MySQL\\data\\zorbetareportes\\a.mdb", "de data"},
      {"C:\\MySQL\\data\\datos1\\reportes\\r.rpt", "r"}},
     {Archivo("C:\\MySQL51\\data\\zorbetareportes\\a.mdb", "de data"),
      Archivo("C:\\MySQL51\\data\\datos1\\reportes\\r.rpt", "r")}},
    {"BinConMayusculaInicial",
     L"C:\\Archivos de programa\\MySQL\\Bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\Archivos de programa\\MySQL\\Data\\datos1\\imagenes\\logo.jpg", "logo"},
      {"C:\\Archivos de programa\\MySQL\\Bin\\datos1\\imagenes\\logo.jpg", "de bin"}},
     {Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\logo.jpg", "logo")}},
    {"BinDosVecesSeCambiaLasDos",
     L"C:\\bin\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\data\\mysql\\data\\datos1\\imagenes\\logo.jpg", "las dos"},
      {"C:\\bin\\mysql\\data\\datos1\\imagenes\\logo.jpg", "la segunda"},
      {"C:\\data\\mysql\\bin\\datos1\\imagenes\\logo.jpg", "la primera"}},
     {Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\logo.jpg", "las dos")}},
    {"BinDosVecesEnOtrasMayusculasSeCambiaLasDos",
     L"C:\\Bin\\mysql\\BIN\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\data\\mysql\\data\\datos1\\imagenes\\logo.jpg", "las dos"},
      {"C:\\bin\\mysql\\data\\datos1\\imagenes\\logo.jpg", "la segunda"},
      {"C:\\data\\mysql\\bin\\datos1\\imagenes\\logo.jpg", "la primera"}},
     {Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\logo.jpg", "las dos")}},
    {"SinDataLocationVaAData_DeLaCarpetaDeTrabajo",
     L"C:\\mysql\\bin\\",
     std::nullopt,
     "C:\\Calverin",
     {{"C:\\Calverin\\"},
      {"C:\\mysql\\data\\zorbetareportes\\a.mdb", "mdb"},
      {"C:\\mysql\\data\\datos1\\reportes\\r.rpt", "r"}},
     {Archivo("C:\\Calverin\\data\\zorbetareportes\\a.mdb", "mdb"),
      Archivo("C:\\Calverin\\data\\datos1\\reportes\\r.rpt", "r"), Carpeta("C:\\Calverin\\data\\datos1\\imagenes\\")}},
    // A DataLocation written without its final "\" still names the folder
    // that holds "data": nothing goes to "C:\MySQL51data\" beside it.
    {"DataLocationSinBarraFinal",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51",
     "C:\\",
     {{"C:\\mysql\\data\\zorbetareportes\\a.mdb", "mdb"}, {"C:\\mysql\\data\\datos1\\reportes\\r.rpt", "r"}},
     {Archivo("C:\\MySQL51\\data\\zorbetareportes\\a.mdb", "mdb"),
      Archivo("C:\\MySQL51\\data\\datos1\\reportes\\r.rpt", "r"), Nada("C:\\MySQL51data")}},
    {"LoQueYaHabiaEnElDestinoSeSobrescribe",
     L"C:\\mysql\\bin\\",
     "C:\\MySQL51\\",
     "C:\\",
     {{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "nuevo"},
      {"C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "el de antes, mas largo"},
      {"C:\\MySQL51\\data\\datos1\\reportes\\otro.rpt", "otro"}},
     {Archivo("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "nuevo"),
      Archivo("C:\\MySQL51\\data\\datos1\\reportes\\otro.rpt", "otro")}},
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class CarpetasCasosTest : public CarpetasTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(CarpetasCasosTest, CopiaLoQueTocaYNadaMas) {
  const Caso& c = GetParam();
  f.RutaBin = c.rutaBin;
  PonDataLocation(c.dataLocation);
  fs.carpetaActual = c.carpetaActual;
  Pon(c.mundo);

  RestauraCarpetas(f.RutaBin, f);

  Comprueba(c.esperado);
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, CarpetasCasosTest, ::testing::ValuesIn(kCasos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// --- Order and captions ---------------------------------------------------------

TEST_F(CarpetasTest, CopiaBasePorBaseYLuegoMdbAntesQueRptMostrandoCadaArchivo) {
  Pon({{"C:\\mysql\\data\\datos2\\reportes\\c.rpt", "c"},
       {"C:\\mysql\\data\\datos1\\imagenes\\foto.jpg", "foto"},
       {"C:\\mysql\\data\\datos1\\reportes\\b.rpt", "b"},
       {"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"},
       {"C:\\mysql\\data\\zorbetareportes\\b.rpt", "zb"},
       {"C:\\mysql\\data\\zorbetareportes\\a.mdb", "za"},
       {"C:\\mysql\\data\\zorbetareportes\\c.mdb", "zc"}});

  RestauraCarpetas(f.RutaBin, f);

  auto rotulo = [](const std::wstring& resto) {
    return L"C:\\mysql\\data\\" + resto + L"\r\nCopiándose como\r\nC:\\MySQL51\\data\\" + resto;
  };
  EXPECT_EQ(Rotulos(), (std::vector<std::wstring>{
                           rotulo(L"datos1\\reportes\\a.rpt"), rotulo(L"datos1\\reportes\\b.rpt"),
                           rotulo(L"datos1\\imagenes\\foto.jpg"), rotulo(L"datos2\\reportes\\c.rpt"),
                           rotulo(L"zorbetareportes\\a.mdb"), rotulo(L"zorbetareportes\\c.mdb"),
                           rotulo(L"zorbetareportes\\b.rpt")}));
  for (const auto& c : copias) {
    SCOPED_TRACE(std::string(c.rotulo.begin(), c.rotulo.end()));
    EXPECT_TRUE(c.visible);
    EXPECT_FALSE(c.destinoExistia);  // the caption is painted before the copy
    EXPECT_TRUE(c.carpetaExistia);   // the folder is made before anything is listed
  }
  Comprueba({Archivo("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "a"),
             Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\foto.jpg", "foto"),
             Archivo("C:\\MySQL51\\data\\datos2\\reportes\\c.rpt", "c"),
             Carpeta("C:\\MySQL51\\data\\datos2\\imagenes\\"),
             Archivo("C:\\MySQL51\\data\\zorbetareportes\\c.mdb", "zc"),
             Archivo("C:\\MySQL51\\data\\zorbetareportes\\b.rpt", "zb")});
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

TEST_F(CarpetasTest, OtroListadoDuranteLaCopiaNoCortaLaListaDeArchivos) {
  // Whatever runs at a yield or inside a copy may start a listing of its own
  // (a folder test does); the files of the folder are all copied regardless.
  Pon({{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"},
       {"C:\\mysql\\data\\datos1\\reportes\\b.rpt", "b"},
       {"C:\\mysql\\data\\datos1\\reportes\\c.rpt", "c"}});
  bool listado = false;
  w.ventana.alCeder = [&] {
    AnotaCesion();
    if (!listado) listado = ExisteCarpeta(L"C:\\mysql\\data\\");
  };

  RestauraCarpetas(f.RutaBin, f);

  EXPECT_EQ(copias.size(), 3u);
  Comprueba({Archivo("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "a"),
             Archivo("C:\\MySQL51\\data\\datos1\\reportes\\b.rpt", "b"),
             Archivo("C:\\MySQL51\\data\\datos1\\reportes\\c.rpt", "c")});
}

// A file of 2 GiB or more is copied like the others, not passed over without
// a word: its length, offsets and counts are 64-bit all the way. (The fake
// keeps it sparse: zeros, and a block at each end.)
TEST_F(CarpetasTest, UnArchivoDeMasDe4GiBSeCopiaComoLosDemas) {
  const std::int64_t tamano = (std::int64_t{1} << 32) + 30001;
  const std::string viejo = "C:\\mysql\\data\\datos1\\imagenes\\recorrido.avi";
  const std::string nuevo = "C:\\MySQL51\\data\\datos1\\imagenes\\recorrido.avi";
  fs.PonArchivoDisperso(viejo, tamano, {{0, "RIFF"}, {tamano - 3, "fin"}});
  Pon({{"C:\\mysql\\data\\datos1\\imagenes\\logo.jpg", "logo"}});

  RestauraCarpetas(f.RutaBin, f);

  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(fs.Tamano(nuevo), tamano);
  EXPECT_EQ(fs.Trozo(nuevo, 0, 4), "RIFF");
  EXPECT_EQ(fs.Trozo(nuevo, tamano - 3, 3), "fin");
  EXPECT_TRUE(fs.MismosBytes(viejo, nuevo));
  Comprueba({Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\logo.jpg", "logo")});
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
}

// --- The bytes copied against the bytes to copy ------------------------------------

constexpr std::int64_t kMiB = 1024 * 1024;

// Each copy's caption has, on its last line, the bytes copied so far of all
// that the folders listed before the first copy, in whole MB, the share and
// the time left; a file that fails midway leaves the total with what was
// copied of it. No time passes here (the clock only moves at the yields):
// the time left is still being worked out.
struct CasoAvance {
  const char* nombre;
  std::int64_t libre;  // on D:, the new server's drive
  std::vector<std::wstring> lineas;  // the last line of each copy's caption, in order
};

void PrintTo(const CasoAvance& c, std::ostream* os) { *os << c.nombre; }

const CasoAvance kAvances[] = {
    {"TodoCabe",
     std::int64_t{1} << 40,
     {L"Copiados: 0 de 4 MB \u00b7 0 % \u00b7 calculando\u2026", L"Copiados: 1 de 4 MB \u00b7 25 % \u00b7 calculando\u2026",
      L"Copiados: 3 de 4 MB \u00b7 75 % \u00b7 calculando\u2026"}},
    // b.avi fails after 20 chunks of 30,000 bytes: the total becomes a's
    // 1 MiB, b's 600,000 bytes and c's 1 MiB (2,697,152 bytes), of which
    // 1,648,576 are copied: 61 %.
    {"UnaCopiaFallaAMitad",
     kMiB + 600000 + 29999,
     {L"Copiados: 0 de 4 MB \u00b7 0 % \u00b7 calculando\u2026", L"Copiados: 1 de 4 MB \u00b7 25 % \u00b7 calculando\u2026",
      L"Copiados: 1 de 2 MB \u00b7 61 % \u00b7 calculando\u2026"}},
};

class CarpetasAvanceTest : public CarpetasTest, public ::testing::WithParamInterface<CasoAvance> {};

TEST_P(CarpetasAvanceTest, LaUltimaLineaDeCadaCopia) {
  const CasoAvance& c = GetParam();
  fs.AgregaUnidad("D:");
  PonDataLocation("D:\\MySQL51\\");
  const std::string viejo = "C:\\mysql\\data\\datos1\\imagenes\\";
  fs.PonArchivo(viejo + "a.jpg", std::string(kMiB, 'a'));
  fs.PonArchivo(viejo + "b.avi", std::string(2 * kMiB, 'b'));
  fs.PonArchivo(viejo + "c.jpg", std::string(kMiB, 'c'));
  fs.PonEspacioLibre("D:", c.libre);
  std::vector<std::wstring> lineas;
  std::vector<int> barras;
  w.ventana.alCeder = [&] {
    AnotaCesion();
    if (avances.size() > lineas.size()) {
      lineas.push_back(avances.back());
      barras.push_back(w.ventana.Visible(Control::barProgreso) ? w.ventana.Posicion(Control::barProgreso) : -1);
    }
  };

  RestauraCarpetas(f.RutaBin, f);

  EXPECT_EQ(lineas, c.lineas);
  ASSERT_EQ(barras.size(), c.lineas.size());
  for (std::size_t i = 0; i < barras.size(); ++i) {
    // The bar at the share the line shows.
    const std::wstring& l = c.lineas[i];
    const auto fin = l.find(L" %");
    EXPECT_EQ(barras[i], std::stoi(l.substr(l.rfind(L' ', fin - 1) + 1, fin))) << i;
  }
  EXPECT_FALSE(w.ventana.Visible(Control::barProgreso));
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

INSTANTIATE_TEST_SUITE_P(Casos, CarpetasAvanceTest, ::testing::ValuesIn(kAvances),
                         [](const auto& i) { return std::string(i.param.nombre); });

// A file past 2^32 bytes among the others: the total is summed in 64 bits
// (5,120 MB and 4 bytes), and the share and the time left move with the
// bytes of the file as it is copied, not only between files. Each look at the
// clock takes 1 ms here, so the copy takes time: the time left then comes
// from the rate of the copy, and the bar follows the share.
TEST_F(CarpetasTest, UnArchivoDeMasDe4GiBAvanzaMientrasSeCopia) {
  const std::int64_t tamano = std::int64_t{5} << 30;
  fs.PonArchivoDisperso("C:\\mysql\\data\\datos1\\imagenes\\recorrido.avi", tamano, {{0, "RIFF"}});
  Pon({{"C:\\mysql\\data\\datos1\\imagenes\\logo.jpg", "logo"}});
  w.reloj.porLectura = 1;
  struct Visto {
    std::int64_t ms;
    std::wstring linea;
    int barra;
  };
  std::vector<Visto> vistos;
  w.ventana.alCeder = [&] {
    AnotaCesion();
    if (avances.empty() || (!vistos.empty() && vistos.back().linea == avances.back())) return;
    vistos.push_back({w.reloj.Ahora(), avances.back(),
                      w.ventana.Visible(Control::barProgreso) ? w.ventana.Posicion(Control::barProgreso) : -1});
  };

  RestauraCarpetas(f.RutaBin, f);
  const std::int64_t fin = w.reloj.Ahora();

  EXPECT_TRUE(w.ventana.mensajes.empty());
  ASSERT_GE(vistos.size(), 10u);
  const std::wregex forma(L"Copiados: ([0-9.]+) de 5\\.120 MB \u00b7 ([0-9]+) % \u00b7 (calculando\u2026|quedan unos ([0-9]+) min)");
  int anterior = 0;
  int conQuedan = 0;
  for (const Visto& v : vistos) {
    SCOPED_TRACE(std::string(v.linea.begin(), v.linea.end()));
    std::wsmatch m;
    ASSERT_TRUE(std::regex_match(v.linea, m, forma));
    std::wstring mb = m[1].str();
    mb.erase(std::remove(mb.begin(), mb.end(), L'.'), mb.end());
    const std::int64_t copiadosMB = std::stoll(mb);
    const int p = std::stoi(m[2].str());
    // The share of bytes between copiadosMB and the next MB.
    EXPECT_GE(p, static_cast<int>(copiadosMB * kMiB * 100 / (tamano + 4)));
    EXPECT_LE(p, static_cast<int>(((copiadosMB + 1) * kMiB) * 100 / (tamano + 4)));
    EXPECT_GE(p, anterior);
    EXPECT_LE(p, 99);
    EXPECT_EQ(v.barra, p);
    anterior = p;
    if (m[4].matched) {
      ++conQuedan;
      // The copy goes at one pace here: the time left is the time the step
      // still took, within the minute's rounding and a tenth.
      const double quedaban = static_cast<double>(fin - v.ms) / 60000.0;
      const double dichos = std::stod(m[4].str());
      EXPECT_LE(std::abs(dichos - quedaban), 1.0 + quedaban / 10) << quedaban;
    }
  }
  EXPECT_GE(anterior, 90);
  EXPECT_GT(conQuedan, 0);
  EXPECT_FALSE(w.ventana.Visible(Control::barProgreso));
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

// --- One folder for old and new -------------------------------------------------

struct MismaCarpeta {
  const char* nombre;
  std::optional<std::string> dataLocation;
  std::string carpetaActual;
};

void PrintTo(const MismaCarpeta& c, std::ostream* os) { *os << c.nombre; }

class CarpetasMismaTest : public CarpetasTest, public ::testing::WithParamInterface<MismaCarpeta> {};

TEST_P(CarpetasMismaTest, NadaSeCopiaYCadaArchivoQuedaIntacto) {
  PonDataLocation(GetParam().dataLocation);
  fs.carpetaActual = GetParam().carpetaActual;
  Pon({{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"},
       {"C:\\mysql\\data\\datos1\\imagenes\\b.jpg", "b"},
       {"C:\\mysql\\data\\zorbetareportes\\c.mdb", "c"}});

  RestauraCarpetas(f.RutaBin, f);

  Comprueba({Archivo("C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"),
             Archivo("C:\\mysql\\data\\datos1\\imagenes\\b.jpg", "b"),
             Archivo("C:\\mysql\\data\\zorbetareportes\\c.mdb", "c")});
  EXPECT_TRUE(copias.empty());
  EXPECT_TRUE(fs.temporales.empty());
  EXPECT_TRUE(fs.lecturas.empty());
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

INSTANTIATE_TEST_SUITE_P(Casos, CarpetasMismaTest,
                         ::testing::Values(MismaCarpeta{"IgualEscrita", "C:\\mysql\\", "C:\\"},
                                           MismaCarpeta{"OtrasMayusculas", "c:\\MYSQL\\", "C:\\"},
                                           MismaCarpeta{"RelativaALaCarpetaDeTrabajo", std::nullopt, "C:\\mysql"}),
                         [](const auto& i) { return std::string(i.param.nombre); });

// --- Failures -------------------------------------------------------------------

std::wstring NoSeLeyo(const std::wstring& carpeta) {
  return L"No se pudo leer la carpeta '" + carpeta + L"'. Sus reportes e imágenes no se restauraron desde ella.";
}

// A folder that cannot be read (its drive is not there, no rights) is told
// once, naming it; the other folders are copied as usual. A folder inside one
// already told of is not told again.
struct ListadoQueFalla {
  const char* nombre;
  std::wstring rutaBin;
  std::vector<std::pair<std::string, std::uint32_t>> fallos;  // listings that fail in that folder, with Windows' error
  std::vector<std::wstring> mensajes;
  std::vector<Esperado> esperado;
};

void PrintTo(const ListadoQueFalla& c, std::ostream* os) { *os << c.nombre; }

const ListadoQueFalla kListadosQueFallan[] = {
    {"LaCarpetaViejaEnUnaUnidadAusente",
     L"Q:\\mysql\\bin\\",
     {},
     {NoSeLeyo(L"Q:\\mysql\\data\\")},
     {Carpeta("C:\\MySQL51\\data\\zorbetareportes\\"), Nada("C:\\MySQL51\\data\\datos1"),
      Archivo("C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a")}},
    {"LaCarpetaViejaSinPermiso",
     L"C:\\mysql\\bin\\",
     {{"C:\\mysql\\data", platform::kERROR_ACCESS_DENIED}},
     {NoSeLeyo(L"C:\\mysql\\data\\")},
     {Nada("C:\\MySQL51\\data\\datos1"), Archivo("C:\\MySQL51\\data\\zorbetareportes\\d.mdb", "d"),
      Archivo("C:\\MySQL51\\data\\zorbetareportes\\e.rpt", "e")}},
    {"UnaCarpetaDeReportes",
     L"C:\\mysql\\bin\\",
     {{"C:\\mysql\\data\\datos1\\reportes", platform::kERROR_CRC}},
     {NoSeLeyo(L"C:\\mysql\\data\\datos1\\reportes\\")},
     {Carpeta("C:\\MySQL51\\data\\datos1\\reportes\\"), Nada("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt"),
      Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\b.jpg", "b"),
      Archivo("C:\\MySQL51\\data\\datos2\\reportes\\c.rpt", "c"),
      Archivo("C:\\MySQL51\\data\\zorbetareportes\\d.mdb", "d")}},
    {"LaCarpetaCompartidaSeListaDosVecesYSeAvisaUna",
     L"C:\\mysql\\bin\\",
     {{"C:\\mysql\\data\\zorbetareportes", platform::kERROR_ACCESS_DENIED}},
     {NoSeLeyo(L"C:\\mysql\\data\\zorbetareportes\\")},
     {Archivo("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "a"),
      Nada("C:\\MySQL51\\data\\zorbetareportes\\d.mdb"), Nada("C:\\MySQL51\\data\\zorbetareportes\\e.rpt")}},
    {"DosCarpetasDosAvisosEnOrden",
     L"C:\\mysql\\bin\\",
     {{"C:\\mysql\\data\\datos2\\reportes", platform::kERROR_CRC}, {"C:\\mysql\\data\\datos1\\imagenes", platform::kERROR_ACCESS_DENIED}},
     {NoSeLeyo(L"C:\\mysql\\data\\datos1\\imagenes\\"), NoSeLeyo(L"C:\\mysql\\data\\datos2\\reportes\\")},
     {Archivo("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt", "a"), Nada("C:\\MySQL51\\data\\datos1\\imagenes\\b.jpg"),
      Nada("C:\\MySQL51\\data\\datos2\\reportes\\c.rpt"), Archivo("C:\\MySQL51\\data\\zorbetareportes\\d.mdb", "d")}},
};

class CarpetasListadoQueFallaTest : public CarpetasTest, public ::testing::WithParamInterface<ListadoQueFalla> {};

TEST_P(CarpetasListadoQueFallaTest, SeAvisaUnaVezYSigueConLasDemas) {
  const ListadoQueFalla& c = GetParam();
  f.RutaBin = c.rutaBin;
  Pon({{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"},
       {"C:\\mysql\\data\\datos1\\imagenes\\b.jpg", "b"},
       {"C:\\mysql\\data\\datos2\\reportes\\c.rpt", "c"},
       {"C:\\mysql\\data\\zorbetareportes\\d.mdb", "d"},
       {"C:\\mysql\\data\\zorbetareportes\\e.rpt", "e"}});
  for (const auto& [carpeta, codigo] : c.fallos) fs.Falla(Op::Listar, carpeta, codigo);

  RestauraCarpetas(f.RutaBin, f);

  std::vector<std::wstring> textos;
  for (const auto& m : w.ventana.mensajes) {
    textos.push_back(m.texto);
    EXPECT_EQ(m.estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(m.titulo, L"ERROR");
  }
  EXPECT_EQ(textos, c.mensajes);
  Comprueba(c.esperado);
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
}

INSTANTIATE_TEST_SUITE_P(Casos, CarpetasListadoQueFallaTest, ::testing::ValuesIn(kListadosQueFallan),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(CarpetasTest, UnArchivoQueNoSeCopiaDaSuMensajeYSigueConElSiguiente) {
  Pon({{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"}, {"C:\\mysql\\data\\datos1\\reportes\\b.rpt", "b"}});
  fs.Bloquea("C:\\mysql\\data\\datos1\\reportes\\a.rpt");

  RestauraCarpetas(f.RutaBin, f);

  ASSERT_EQ(w.ventana.mensajes.size(), 1u);
  EXPECT_EQ(w.ventana.mensajes[0].titulo, L"ERROR");
  EXPECT_EQ(w.ventana.mensajes[0].texto.rfind(L"Error al copiar C:\\mysql\\data\\datos1\\reportes\\a.rpt\r", 0), 0u);
  Comprueba({Nada("C:\\MySQL51\\data\\datos1\\reportes\\a.rpt"),
             Archivo("C:\\MySQL51\\data\\datos1\\reportes\\b.rpt", "b")});
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

// A full disk under the new data folder: each file that does not fit has one
// message that names it (not one for every chunk of it), its copy stops and
// leaves what the new folder held as it was, and the step goes on with the
// next file.
struct DiscoLleno {
  const char* nombre;
  std::int64_t libre;                 // on D:, the new server's drive
  std::vector<std::string> fallidos;  // under datos1\imagenes\, in order
};

void PrintTo(const DiscoLleno& c, std::ostream* os) { *os << c.nombre; }

const DiscoLleno kDiscosLlenos[] = {
    {"EnMedioDeCadaArchivoGrande", 1000000, {"b.avi", "c.avi"}},
    {"EnMedioDeUnArchivoDeMasDe2GiB", (std::int64_t{1} << 31) + 1000000, {"c.avi"}},
    {"NingunoCabe", 50, {"a.jpg", "b.avi", "c.avi", "d.jpg"}},
};

class CarpetasDiscoLlenoTest : public CarpetasTest, public ::testing::WithParamInterface<DiscoLleno> {};

TEST_P(CarpetasDiscoLlenoTest, UnAvisoPorArchivoQueNoCabe) {
  const DiscoLleno& c = GetParam();
  fs.AgregaUnidad("D:");
  PonDataLocation("D:\\MySQL51\\");
  const std::string viejo = "C:\\mysql\\data\\datos1\\imagenes\\";
  const std::string nuevo = "D:\\MySQL51\\data\\datos1\\imagenes\\";
  const std::int64_t kGrande = (std::int64_t{1} << 31) + 70000;
  fs.PonArchivo(viejo + "a.jpg", std::string(1000, 'a'));
  fs.PonArchivo(viejo + "b.avi", std::string(2000000, 'b'));
  fs.PonArchivoDisperso(viejo + "c.avi", kGrande, {{0, "RIFF"}, {kGrande - 3, "fin"}});
  fs.PonArchivo(viejo + "d.jpg", std::string(1000, 'd'));
  fs.PonArchivo(nuevo + "b.avi", "el de antes");
  fs.PonEspacioLibre("D:", c.libre);

  RestauraCarpetas(f.RutaBin, f);

  std::vector<std::string> nombrados;
  for (const auto& m : w.ventana.mensajes) {
    EXPECT_EQ(m.titulo, L"ERROR");
    EXPECT_EQ(m.estilo, platform::kMB_ICONERROR);
    const std::string texto = w.paginaCodigos.AAnsi(m.texto);
    const auto inicio = std::string("Error al copiar ") + viejo;
    ASSERT_EQ(texto.rfind(inicio, 0), 0u) << texto;
    const std::string archivo = texto.substr(inicio.size(), texto.find('\r') - inicio.size());
    EXPECT_EQ(texto, "Error al copiar " + viejo + archivo + "\ren " + nuevo + archivo + "\rNo. de error 61, " +
                         w.paginaCodigos.AAnsi(DescripcionError(61)));
    nombrados.push_back(archivo);
  }
  EXPECT_EQ(nombrados, c.fallidos);
  for (const char* archivo : {"a.jpg", "b.avi", "c.avi", "d.jpg"}) {
    SCOPED_TRACE(archivo);
    const bool fallo = std::find(c.fallidos.begin(), c.fallidos.end(), archivo) != c.fallidos.end();
    if (!fallo) {
      EXPECT_TRUE(fs.MismosBytes(viejo + archivo, nuevo + archivo));
    } else if (std::string(archivo) == "b.avi") {
      EXPECT_EQ(fs.Contenido(nuevo + archivo), "el de antes");
    } else {
      EXPECT_FALSE(fs.Existe(nuevo + archivo));
    }
  }
  // Nothing of the copies' own is left in the new folder.
  std::vector<std::string> quedan = fs.Nombres(nuevo);
  for (const auto& n : quedan) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

INSTANTIATE_TEST_SUITE_P(Casos, CarpetasDiscoLlenoTest, ::testing::ValuesIn(kDiscosLlenos),
                         [](const auto& i) { return std::string(i.param.nombre); });

// --- The program's step 9 -------------------------------------------------------

TEST_F(CarpetasTest, ElPasoDelProgramaCopiaCadaVezQueSeEjecuta) {
  Pon({{"C:\\mysql\\data\\datos1\\imagenes\\logo.jpg", "logo"}});

  MigracionDelPrograma().RestauraCarpetas(f.RutaBin, f);
  fs.PonArchivo("C:\\MySQL51\\data\\datos1\\imagenes\\logo.jpg", "cambiado despues");
  MigracionDelPrograma().RestauraCarpetas(f.RutaBin, f);

  Comprueba({Archivo("C:\\MySQL51\\data\\datos1\\imagenes\\logo.jpg", "logo")});
}

}  // namespace
}  // namespace calverin

namespace calverin {
namespace {

// Whether the old data folder was there: missing (read without error) is
// false, with nothing copied or made and no box (the runner tells); a folder
// that is there, even empty or in other capitals, is true; one that could not
// be read was told of already, and is not called missing.
struct CasoCarpetaVieja {
  const char* nombre;
  std::wstring rutaBin;
  std::vector<Entrada> mundo;
  bool estaba;
  std::size_t cajas;
};
void PrintTo(const CasoCarpetaVieja& c, std::ostream* os) { *os << c.nombre; }

class CarpetaViejaTest : public CarpetasTest, public ::testing::WithParamInterface<CasoCarpetaVieja> {};

TEST_P(CarpetaViejaTest, DiceSiEstaba) {
  const auto& c = GetParam();
  Pon(c.mundo);
  EXPECT_EQ(RestauraCarpetas(c.rutaBin, f), c.estaba);
  EXPECT_EQ(w.ventana.mensajes.size(), c.cajas);
  if (!c.estaba) Comprueba({Nada("C:\\MySQL51\\data\\zorbetareportes"), Nada("C:\\MySQL51\\data\\datos1")});
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CarpetaViejaTest,
    ::testing::Values(
        CasoCarpetaVieja{"ConSusCarpetas", L"C:\\mysql\\bin\\", {{"C:\\mysql\\data\\datos1\\reportes\\a.rpt", "a"}}, true, 0},
        CasoCarpetaVieja{"Vacia", L"C:\\mysql\\bin\\", {{"C:\\mysql\\data\\"}}, true, 0},
        CasoCarpetaVieja{"EnOtrasMayusculas", L"C:\\MySQL\\BIN\\", {{"C:\\mysql\\DATA\\"}}, true, 0},
        CasoCarpetaVieja{"NoEsta", L"C:\\mysql\\bin\\", {{"C:\\mysql\\bin\\mysqldump.exe", "MZ"}}, false, 0},
        CasoCarpetaVieja{"UnArchivoEnSuLugarSeAvisaComoNoLeido", L"C:\\mysql\\bin\\", {{"C:\\mysql\\data", "x"}}, true, 1},
        CasoCarpetaVieja{"EnUnaUnidadAusenteSeAvisaComoNoLeida", L"Q:\\mysql\\bin\\", {}, true, 1}),
    [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace calverin
