// Files and folders over the in-memory file system: the cases shared with
// the Wine tests, and those that only the fakes can show (the chunks read and
// written, the yields, failures on demand: a read that fails in the middle, a
// full disk, a read-only destination, the folder creations tried).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "fakes/FakeArchivos.h"
#include "fakes/FakePlataforma.h"
#include "platform/Error.h"
#include "system/ArchivosNumerados.h"
#include "system/Rutinas.h"
#include "unit/RutinasArchivosCasos.h"

namespace calverin {

namespace pruebas {
namespace {

class EntornoFalso : public EntornoArchivos {
 public:
  EntornoFalso() { fs.PonCarpeta(Base()); }
  std::string Base() const override { return "C:\\Pruebas\\Archivos"; }
  std::string UnidadAusente() const override { return "Q:"; }
  bool BajoWine() const override { return false; }  // the fake follows Windows
  void PonArchivo(const std::string& ruta, const std::string& bytes, std::uint32_t atributos) override {
    fs.PonArchivo(ruta, bytes, atributos);
  }
  void PonCarpeta(const std::string& ruta, std::uint32_t atributos) override { fs.PonCarpeta(ruta, atributos); }
  std::optional<std::string> Contenido(const std::string& ruta) override {
    if (!fs.Existe(ruta) || fs.EsCarpeta(ruta)) return std::nullopt;
    return fs.Contenido(ruta);
  }
  bool EsCarpeta(const std::string& ruta) override { return fs.EsCarpeta(ruta); }
  std::vector<std::string> Nombres(const std::string& carpeta) override { return fs.Nombres(carpeta); }
  void Bloquea(const std::string& ruta) override { fs.Bloquea(ruta, true); }
  void Suelta(const std::string& ruta) override { fs.Bloquea(ruta, false); }
  std::vector<MensajeAnotado> Mensajes() override {
    std::vector<MensajeAnotado> r;
    for (const auto& m : w.ventana.mensajes) r.push_back({m.texto, m.estilo, m.titulo});
    w.ventana.mensajes.clear();
    return r;
  }

  fakes::FakePlataforma w;
  fakes::FakeArchivos& fs = w.archivos;
};

}  // namespace

std::unique_ptr<EntornoArchivos> CreaEntornoArchivos() { return std::make_unique<EntornoFalso>(); }

}  // namespace pruebas

namespace {

using fakes::FakeArchivos;
using Op = FakeArchivos::Operacion;

class ArchivosTest : public ::testing::Test {
 protected:
  fakes::FakePlataforma w;
  FakeArchivos& fs = w.archivos;
};

TEST_F(ArchivosTest, ElTextoVacioNoEsUnArchivoYNoSeLista) {
  EXPECT_FALSE(ExisteArchivo(L""));
  EXPECT_TRUE(fs.listados.empty());
}

TEST_F(ArchivosTest, ExisteEnUnaCarpetaDeRedOEnLaCarpetaActual) {
  fs.AgregaUnidad("\\\\servidor\\recurso");
  fs.PonArchivo("\\\\servidor\\recurso\\datos\\a.rpt", "r");
  fs.PonArchivo("C:\\Calverin\\setup.msi", "m");
  fs.carpetaActual = "C:\\Calverin";
  EXPECT_TRUE(ExisteArchivo(L"\\\\servidor\\recurso\\datos\\a.rpt"));
  EXPECT_TRUE(ExisteCarpeta(L"\\\\servidor\\recurso\\datos\\"));
  EXPECT_FALSE(ExisteArchivo(L"\\\\otro\\recurso\\datos\\a.rpt"));
  EXPECT_TRUE(ExisteArchivo(L"setup.msi"));
  EXPECT_TRUE(ExisteCarpeta(L"C:\\"));
}

// --- CreaRuta ---------------------------------------------------------------------------

TEST_F(ArchivosTest, CreaRutaSinRutaAvisaUnaVez) {
  for (const std::wstring ruta : {L"", L"    "}) {
    w.ventana.mensajes.clear();
    EXPECT_FALSE(CreaRuta(ruta)) << "[" << ruta << "]";
    ASSERT_EQ(w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(w.ventana.mensajes[0].texto, L"No se indicó ninguna ruta para crear-comprobar");
    EXPECT_EQ(w.ventana.mensajes[0].titulo, L"ERROR");
    EXPECT_EQ(w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
  }
  EXPECT_TRUE(fs.carpetas.empty());
  EXPECT_TRUE(fs.listados.empty());
}

TEST_F(ArchivosTest, CreaRuta) {
  struct Intento {
    std::string ruta;
    std::uint32_t error;  // Windows' answer to CreateDirectoryA
  };
  struct Caso {
    std::wstring ruta;
    bool resultado;
    std::vector<Intento> intentos;  // every folder creation tried, in order
    std::string creada;             // a folder that exists afterwards
  };
  // A drive's or share's root cannot be made, a folder already there neither;
  // a level on a drive or server that is not there has no path.
  constexpr std::uint32_t kRaiz = platform::kERROR_ACCESS_DENIED;
  constexpr std::uint32_t kYaEsta = platform::kERROR_ALREADY_EXISTS;
  constexpr std::uint32_t kSinRuta = platform::kERROR_PATH_NOT_FOUND;
  const Caso casos[] = {
      {L"C:\\uno\\dos", true, {{"C:\\", kRaiz}, {"C:\\uno\\", 0}, {"C:\\uno\\dos\\", 0}}, "C:\\uno\\dos"},
      {L"  C:\\tres\\  ", true, {{"C:\\", kRaiz}, {"C:\\tres\\", 0}}, "C:\\tres"},
      {L"C:\\existe\\", true, {}, "C:\\existe"},
      {L"C:\\existe\\nueva", true, {{"C:\\", kRaiz}, {"C:\\existe\\", kYaEsta}, {"C:\\existe\\nueva\\", 0}},
       "C:\\existe\\nueva"},
      // A network path: the server and the share cannot be made.
      {L"\\\\servidor\\recurso\\nueva",
       true,
       {{"\\\\servidor\\", kSinRuta}, {"\\\\servidor\\recurso\\", kRaiz}, {"\\\\servidor\\recurso\\nueva\\", 0}},
       "\\\\servidor\\recurso\\nueva"},
      {L"\\\\\\servidor\\recurso\\nueva",
       true,
       {{"\\\\servidor\\", kSinRuta}, {"\\\\servidor\\recurso\\", kRaiz}, {"\\\\servidor\\recurso\\nueva\\", 0}},
       "\\\\servidor\\recurso\\nueva"},
      {L"C:\\existe\\\\\\otra\\", true, {{"C:\\", kRaiz}, {"C:\\existe\\", kYaEsta}, {"C:\\existe\\\\", kYaEsta},
                                         {"C:\\existe\\\\otra\\", 0}},
       "C:\\existe\\otra"},
      {L"Q:\\uno\\dos", false, {{"Q:\\", kSinRuta}, {"Q:\\uno\\", kSinRuta}, {"Q:\\uno\\dos\\", kSinRuta}}, ""},
  };
  for (const auto& c : casos) {
    fakes::FakePlataforma q;
    auto& limpio = q.archivos;
    limpio.PonCarpeta("C:\\existe");
    limpio.AgregaUnidad("\\\\servidor\\recurso");

    const std::wstring ruta = c.ruta;
    EXPECT_EQ(CreaRuta(ruta), c.resultado) << ruta;
    EXPECT_EQ(ruta, c.ruta);
    EXPECT_TRUE(q.ventana.mensajes.empty()) << ruta;
    ASSERT_EQ(limpio.carpetas.size(), c.intentos.size()) << ruta;
    for (std::size_t i = 0; i < c.intentos.size(); ++i) {
      EXPECT_EQ(limpio.carpetas[i].ruta, c.intentos[i].ruta) << ruta << " #" << i;
      EXPECT_EQ(limpio.carpetas[i].error, c.intentos[i].error) << ruta << " #" << i;
    }
    if (!c.creada.empty()) {
      EXPECT_TRUE(limpio.EsCarpeta(c.creada)) << ruta;
    }
  }
}

TEST_F(ArchivosTest, CreaRutaQueNoSePuedeCrearDaFalsoSinAviso) {
  fs.Falla(Op::CrearCarpeta, "C:\\prohibida", platform::kERROR_ACCESS_DENIED);
  EXPECT_FALSE(CreaRuta(L"C:\\prohibida\\sub"));
  EXPECT_FALSE(fs.Existe("C:\\prohibida"));
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

// --- CopiaArchivo ---------------------------------------------------------------------------

using pruebas::BytesDePrueba;

const std::string kOrigen = "C:\\origen\\datos.mdb";
const std::string kDestino = "D:\\destino\\datos.mdb";
const std::wstring kOrigenW = L"C:\\origen\\datos.mdb";
const std::wstring kDestinoW = L"D:\\destino\\datos.mdb";

class CopiaTest : public ArchivosTest {
 protected:
  CopiaTest() {
    fs.AgregaUnidad("D:");
    fs.PonCarpeta("D:\\destino");
    // At every yield, how many chunks had been read.
    w.ventana.alCeder = [this] { lecturasAlCeder.push_back(fs.lecturas.size()); };
  }
  std::wstring Mensaje(std::int32_t numero) const {
    return L"Error al copiar " + kOrigenW + L"\ren " + kDestinoW + L"\rNo. de error " +
           std::to_wstring(numero) + L", " + DescripcionError(numero);
  }
  // Everything that a copy must leave, whatever happened: both files closed
  // and nothing of its own beside the destination.
  void SinRestos() {
    EXPECT_EQ(fs.ArchivosAbiertos(), 0);
    for (const auto& nombre : fs.Nombres("D:\\destino")) EXPECT_EQ(nombre, "datos.mdb");
  }
  std::vector<std::size_t> lecturasAlCeder;
};

// A copy yields by the time it takes, not at every chunk: chunks that take
// 20 ms each yield every third chunk.
TEST_F(CopiaTest, CedeCadaTantoTiempoNoEnCadaTrozo) {
  fakes::FakePlataforma q;
  q.archivos.AgregaUnidad("D:");
  q.archivos.PonArchivo(kOrigen, BytesDePrueba(30000 * 12));
  q.archivos.PonCarpeta("D:\\destino");
  q.reloj.porLectura = 20;
  CopiaArchivo(kOrigenW, kDestinoW);
  EXPECT_TRUE(q.archivos.Contenido(kDestino) == BytesDePrueba(30000 * 12));
  EXPECT_EQ(q.ventana.cesiones, 4);
}

TEST_F(CopiaTest, CopiaEnTrozosDe30000Bytes) {
  struct Caso {
    std::size_t tamano;
    std::vector<std::uint32_t> trozos;
    std::string anterior;  // what the destination held before ("": nothing)
  };
  const Caso casos[] = {
      {0, {}, ""},
      {0, {}, BytesDePrueba(100, 7)},
      {1, {1}, ""},
      {30000, {30000}, ""},
      {30001, {30000, 1}, ""},
      {65000, {30000, 30000, 5000}, ""},
      {30001, {30000, 1}, BytesDePrueba(50000, 9)},  // a longer old destination
  };
  for (const auto& c : casos) {
    fakes::FakePlataforma q;
    auto& f = q.archivos;
    f.AgregaUnidad("D:");
    f.PonArchivo(kOrigen, BytesDePrueba(c.tamano));
    f.PonCarpeta("D:\\destino");
    if (!c.anterior.empty()) f.PonArchivo(kDestino, c.anterior);
    std::vector<std::size_t> alCeder;
    q.ventana.alCeder = [&] { alCeder.push_back(f.lecturas.size()); };
    q.reloj.porLectura = 60;  // every chunk takes longer than the yields' 50 ms

    CopiaArchivo(kOrigenW, kDestinoW);

    const std::string titulo = std::to_string(c.tamano) + (c.anterior.empty() ? "" : " over an old file");
    EXPECT_TRUE(f.Existe(kDestino)) << titulo;
    EXPECT_TRUE(f.Contenido(kDestino) == BytesDePrueba(c.tamano)) << titulo;
    EXPECT_TRUE(q.ventana.mensajes.empty()) << titulo;
    std::vector<std::uint32_t> leidos, escritos;
    for (const auto& l : f.lecturas) {
      EXPECT_EQ(l.ruta, "datos.mdb") << titulo;
      leidos.push_back(l.tamano);
    }
    for (const auto& e : f.escrituras) escritos.push_back(e.tamano);
    EXPECT_EQ(leidos, c.trozos) << titulo;
    EXPECT_EQ(escritos, c.trozos) << titulo;
    // One yield before each chunk (each takes 60 ms), and before it is read.
    std::vector<std::size_t> esperado;
    for (std::size_t i = 0; i < c.trozos.size(); ++i) esperado.push_back(i);
    EXPECT_EQ(alCeder, esperado) << titulo;
    EXPECT_EQ(f.ArchivosAbiertos(), 0) << titulo;
    EXPECT_EQ(f.Nombres("D:\\destino"), std::vector<std::string>{"datos.mdb"}) << titulo;
    EXPECT_EQ(f.Contenido(kOrigen), BytesDePrueba(c.tamano)) << titulo;
  }
}

TEST_F(CopiaTest, UnDestinoQueNoSePuedeAbrirDetieneLaCopiaConUnAviso) {
  const std::string anterior = BytesDePrueba(40000, 3);
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
    std::int32_t numero;
  };
  const Caso casos[] = {
      {"read-only", [&] { fs.PonAtributos(kDestino, FakeArchivos::kSoloLectura); }, 75},
      {"no rights in its folder", [&] { fs.Falla(Op::CrearTemporal, "D:\\destino", platform::kERROR_ACCESS_DENIED); }, 75},
      {"cannot be replaced", [&] { fs.Falla(Op::Reemplazar, kDestino, platform::kERROR_SHARING_VIOLATION); }, 70},
  };
  for (const auto& c : casos) {
    fs = FakeArchivos();
    fs.AgregaUnidad("D:");
    fs.PonArchivo(kOrigen, BytesDePrueba(65000));
    fs.PonArchivo(kDestino, anterior);
    c.prepara();
    w.ventana.mensajes.clear();

    CopiaArchivo(kOrigenW, kDestinoW);

    ASSERT_EQ(w.ventana.mensajes.size(), 1u) << c.nombre;
    EXPECT_EQ(w.ventana.mensajes[0].texto, Mensaje(c.numero)) << c.nombre;
    EXPECT_EQ(w.ventana.mensajes[0].titulo, L"ERROR") << c.nombre;
    EXPECT_EQ(w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR) << c.nombre;
    EXPECT_TRUE(fs.Contenido(kDestino) == anterior) << c.nombre;
    SinRestos();
  }
}

TEST_F(CopiaTest, UnOrigenQueNoSePuedeLeerDejaElDestinoComoEstaba) {
  const std::string anterior = BytesDePrueba(40000, 3);
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
    std::int32_t numero;  // 0: no message
  };
  const Caso casos[] = {
      {"a folder that is not there", [&] { fs.Falla(Op::Abrir, kOrigen, platform::kERROR_PATH_NOT_FOUND); }, 76},
      {"a read that fails in the middle", [&] { fs.Falla(Op::Leer, kOrigen, platform::kERROR_CRC, 40000); }, 57},
      // Its length says 3 GiB, but its bytes end before: the copy reads past
      // the end, as of a file cut short while it is copied.
      {"a file shorter than its length", [&] { fs.PonTamano(kOrigen, std::int64_t{3} << 30); }, 62},
  };
  for (const auto& c : casos) {
    fs = FakeArchivos();
    fs.AgregaUnidad("D:");
    fs.PonArchivo(kOrigen, BytesDePrueba(65000));
    fs.PonArchivo(kDestino, anterior);
    c.prepara();
    w.ventana.mensajes.clear();

    CopiaArchivo(kOrigenW, kDestinoW);

    if (c.numero) {
      ASSERT_EQ(w.ventana.mensajes.size(), 1u) << c.nombre;
      EXPECT_EQ(w.ventana.mensajes[0].texto, Mensaje(c.numero)) << c.nombre;
    } else {
      EXPECT_TRUE(w.ventana.mensajes.empty()) << c.nombre;
    }
    EXPECT_TRUE(fs.Contenido(kDestino) == anterior) << c.nombre;
    EXPECT_TRUE(fs.reemplazos.empty()) << c.nombre;
    SinRestos();
  }
}

// Files of 2 GiB and more are copied whole, like any other: their lengths,
// positions and counts go past what 32 bits hold. The fake keeps them sparse:
// zeros, with blocks of their own bytes at the edges that 32 bits cross.
TEST_F(CopiaTest, ArchivosDe2GiBOMasSeCopianEnteros) {
  constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
  constexpr std::int64_t k4GiB = std::int64_t{1} << 32;
  struct Caso {
    const char* nombre;
    std::int64_t tamano;
    std::map<std::int64_t, std::string> bloques;  // by offset
  };
  const Caso casos[] = {
      {"2 GiB and one byte", k2GiB + 1,
       {{0, BytesDePrueba(100, 1)}, {k2GiB - 50, BytesDePrueba(51, 2)}}},
      {"past 4 GiB", k4GiB + 12345,
       {{0, BytesDePrueba(30001, 3)},
        {k2GiB - 7000, BytesDePrueba(14000, 4)},   // across 2^31
        {k4GiB - 10000, BytesDePrueba(20000, 5)},  // across 2^32
        {k4GiB + 12345 - 10, BytesDePrueba(10, 6)}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma q;
    auto& f = q.archivos;
    f.AgregaUnidad("D:");
    f.PonCarpeta("D:\\destino");
    f.PonArchivoDisperso(kOrigen, c.tamano, c.bloques);
    f.PonArchivo(kDestino, BytesDePrueba(1000, 9));  // an old copy, replaced

    CopiaArchivo(kOrigenW, kDestinoW);

    EXPECT_TRUE(q.ventana.mensajes.empty());
    EXPECT_EQ(f.Tamano(kDestino), c.tamano);
    for (const auto& [desde, bytes] : c.bloques) {
      EXPECT_TRUE(f.Trozo(kDestino, desde, static_cast<std::int64_t>(bytes.size())) == bytes) << "block at " << desde;
    }
    EXPECT_TRUE(f.MismosBytes(kOrigen, kDestino));
    // In chunks of 30000 bytes, the last one the rest; every byte read once
    // and written once.
    const std::int64_t trozos = (c.tamano + 29999) / 30000;
    ASSERT_EQ(static_cast<std::int64_t>(f.lecturas.size()), trozos);
    ASSERT_EQ(static_cast<std::int64_t>(f.escrituras.size()), trozos);
    EXPECT_EQ(f.lecturas.back().tamano, static_cast<std::uint32_t>(c.tamano - (trozos - 1) * 30000));
    EXPECT_EQ(f.escrituras.back().tamano, f.lecturas.back().tamano);
    // Every byte on the disk before the new file took the old one's place.
    ASSERT_FALSE(f.vaciados.empty());
    EXPECT_EQ(f.vaciados.back().tamano, static_cast<std::uint64_t>(c.tamano));
    EXPECT_TRUE(f.movidosSinVaciar.empty());
    EXPECT_EQ(f.ArchivosAbiertos(), 0);
    EXPECT_EQ(f.Nombres("D:\\destino"), std::vector<std::string>{"datos.mdb"});
  }
}

// A full disk in the middle of a file: one message that names the file, and
// the copy of that file stops there (no chunk more is read); the new file is
// deleted and the destination keeps its old bytes.
TEST_F(CopiaTest, UnDiscoLlenoDaUnSoloAvisoYDetieneLaCopia) {
  constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
  const std::string anterior = BytesDePrueba(100, 3);
  struct Caso {
    const char* nombre;
    std::int64_t tamano;       // of the source: BytesDePrueba up to 1 MiB, sparse beyond
    std::int64_t libre;        // free bytes on D: beside the old destination
    std::size_t escritos;      // chunks that fit before the one that does not
  };
  const Caso casos[] = {
      {"the first chunk does not fit", 65000, 20000, 0},
      {"in the middle", 1000000, 500000, 16},
      {"the last chunk does not fit", 65000, 64999, 2},
      {"past 2 GiB, a disk of 2 GiB", k2GiB + 65000, k2GiB, 71582},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma q;
    auto& f = q.archivos;
    f.AgregaUnidad("D:");
    if (c.tamano <= (1 << 20)) {
      f.PonArchivo(kOrigen, BytesDePrueba(static_cast<std::size_t>(c.tamano)));
    } else {
      f.PonArchivoDisperso(kOrigen, c.tamano, {{0, BytesDePrueba(100)}, {c.tamano - 100, BytesDePrueba(100, 2)}});
    }
    f.PonArchivo(kDestino, anterior);
    f.PonEspacioLibre("D:", c.libre);

    CopiaArchivo(kOrigenW, kDestinoW);

    ASSERT_EQ(q.ventana.mensajes.size(), 1u);
    EXPECT_EQ(q.ventana.mensajes[0].texto, Mensaje(61));
    EXPECT_EQ(q.ventana.mensajes[0].titulo, L"ERROR");
    EXPECT_EQ(q.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(f.escrituras.size(), c.escritos);
    EXPECT_EQ(f.lecturas.size(), c.escritos + 1) << "no chunk is read after the one that did not fit";
    EXPECT_TRUE(f.Contenido(kDestino) == anterior);
    EXPECT_TRUE(f.reemplazos.empty());
    EXPECT_EQ(f.ArchivosAbiertos(), 0);
    EXPECT_EQ(f.Nombres("D:\\destino"), std::vector<std::string>{"datos.mdb"});
  }
}

// The new file takes the destination's place only with every byte on the
// disk: the copy's last flush comes after its last write, also when a large
// copy has flushed from a thread of its own on the way.
TEST_F(CopiaTest, ElDestinoSoloSeReemplazaConTodoEnElDisco) {
  for (const std::size_t tamano : {std::size_t{0}, std::size_t{65000}, std::size_t{40} * 1024 * 1024 + 7}) {
    fs = FakeArchivos();
    fs.AgregaUnidad("D:");
    fs.PonCarpeta("D:\\destino");
    fs.PonArchivo(kOrigen, BytesDePrueba(tamano));
    w.ventana.mensajes.clear();

    CopiaArchivo(kOrigenW, kDestinoW);

    const std::string titulo = std::to_string(tamano);
    EXPECT_TRUE(w.ventana.mensajes.empty()) << titulo;
    EXPECT_TRUE(fs.Contenido(kDestino) == BytesDePrueba(tamano)) << titulo;
    ASSERT_EQ(fs.reemplazos.size(), 1u) << titulo;
    EXPECT_TRUE(fs.movidosSinVaciar.empty()) << titulo;
    // Every flush is of the new file; the last one holds all of it.
    ASSERT_FALSE(fs.vaciados.empty()) << titulo;
    ASSERT_EQ(fs.temporales.size(), 1u) << titulo;
    const std::string temporal = fs.temporales[0].substr(fs.temporales[0].find_last_of('\\') + 1);
    for (const auto& v : fs.vaciados) EXPECT_EQ(v.ruta, temporal) << titulo;
    EXPECT_EQ(fs.vaciados.back().tamano, tamano) << titulo;
    SinRestos();
  }
}

TEST_F(CopiaTest, UnVaciadoQueFallaDejaElDestinoComoEstaba) {
  // The bytes may not be on the disk: the destination keeps its old bytes,
  // after one message, and the new file goes.
  const std::string anterior = BytesDePrueba(40000, 3);
  struct Caso {
    const char* nombre;
    std::uint32_t codigo;
    std::int32_t numero;
  };
  const Caso casos[] = {{"a device error", platform::kERROR_CRC, 57}, {"a full disk", platform::kERROR_DISK_FULL, 61}};
  for (const auto& c : casos) {
    fs = FakeArchivos();
    fs.AgregaUnidad("D:");
    fs.PonArchivo(kOrigen, BytesDePrueba(65000));
    fs.PonArchivo(kDestino, anterior);
    fs.Falla(Op::Vaciar, "D:\\destino", c.codigo);
    w.ventana.mensajes.clear();

    CopiaArchivo(kOrigenW, kDestinoW);

    ASSERT_EQ(w.ventana.mensajes.size(), 1u) << c.nombre;
    EXPECT_EQ(w.ventana.mensajes[0].texto, Mensaje(c.numero)) << c.nombre;
    EXPECT_TRUE(fs.Contenido(kDestino) == anterior) << c.nombre;
    EXPECT_TRUE(fs.reemplazos.empty()) << c.nombre;
    SinRestos();
  }
}

TEST_F(CopiaTest, OrigenYDestinoQueSonElMismoArchivoLoDejanIntacto) {
  const std::string contenido = BytesDePrueba(65000);
  fs.PonArchivo(kOrigen, contenido);
  fs.carpetaActual = "C:\\origen";
  for (const std::wstring destino : {L"C:\\origen\\datos.mdb", L"c:\\ORIGEN\\.\\Datos.MDB", L"datos.mdb",
                                     L"C:\\otra\\..\\origen\\datos.mdb"}) {
    CopiaArchivo(kOrigenW, destino);
    EXPECT_TRUE(fs.Contenido(kOrigen) == contenido) << destino;
  }
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_TRUE(fs.escrituras.empty());
  EXPECT_TRUE(fs.temporales.empty());
  EXPECT_EQ(fs.Nombres("C:\\origen"), std::vector<std::string>{"datos.mdb"});
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
}

TEST_F(CopiaTest, LosNumerosDeArchivoOcupadosNoEstorban) {
  // Files that the caller keeps open keep their numbers.
  fs.PonArchivo(kOrigen, BytesDePrueba(100));
  fs.PonArchivo("C:\\otro.txt", "x");
  Numerados().Abre(1, "C:\\otro.txt", ModoArchivo::Entrada);

  CopiaArchivo(kOrigenW, kDestinoW);

  EXPECT_TRUE(fs.Contenido(kDestino) == BytesDePrueba(100));
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(fs.ArchivosAbiertos(), 1);
  EXPECT_EQ(Numerados().LeeLinea(1), "x");
  Numerados().Cierra(1);
}

}  // namespace
}  // namespace calverin
