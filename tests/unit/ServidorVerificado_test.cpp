// The counts beside the dump are the proof of what the old server held: only
// a verification that passed writes them, with the server it counted on, in
// one move; one that did not leaves none; one on another server (or on none
// that can be told) leaves them, the dump and the settings as they were. The
// dump and its counts are kept aside together or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "migration/FilasRespaldo.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "system/RutinasIni.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

const std::string kCarpeta = "C:\\Calverin";
const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
const std::string kFilas = "C:\\Calverin\\Filas del respaldo.txt";
const std::string kReporte = "C:\\Calverin\\Errores del respaldo.txt";
const std::string kIni = "C:\\Calverin\\Calverin.ini";
const std::string kIniAntes = "[Programa]\r\nProceso actual=1\r\nProceso autom\xe1tico=S\r\n";
const std::string kTitulos = "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\n";

// The old server, as the fake gives it by default, and the new one.
const std::string kVersionViejo = "4.0.16-nt";
const std::string kDatosViejo = "c:\\mysql\\data\\";
const std::string kDatosNuevo = "C:\\Program Files\\MySQL\\MySQL Server 5.1\\Data\\";
const std::string kVersionNuevo = "5.1.48-community";

// A dump of one database with one table of three rows, as the old dump
// program writes it.
const std::string kRespaldo =
    "-- MySQL dump 9.10\r\n-- Server version\t4.0.16-nt\r\n\r\n"
    "CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\r\n\r\nUSE ventas;\r\n\r\n"
    "CREATE TABLE clientes (\r\n  id int(11) NOT NULL default '0',\r\n  PRIMARY KEY  (id)\r\n) TYPE=MyISAM;\r\n\r\n"
    "INSERT INTO clientes VALUES (1),(2),(3);\r\n";

// Counts as a verification that passed on a server left them.
std::string Filas(const std::string& version, const std::string& datos) {
  return "Servidor verificado\t" + version + "\t" + datos + "\r\n" + kTitulos + "ventas\tclientes\t3\t3\r\n";
}
const std::string kFilasViejo = Filas(kVersionViejo, kDatosViejo);
const std::string kFilasSinServidor = kTitulos + "ventas\tclientes\t3\t3\r\n";  // an earlier version's

class ServidorVerificadoTest : public ::testing::Test {
 protected:
  ServidorVerificadoTest() {
    w.archivos.PonCarpeta(kCarpeta);
    w.perfil.PonContenido(kIni, kIniAntes);
    f.ArchivoIni = L"C:\\Calverin\\Calverin.ini";
  }
  // The old server with its data, as the dump holds it.
  void ServidorViejo() {
    w.baseDatos.PonBase("ventas", {"clientes"});
    w.baseDatos.filas["ventas.clientes"] = 3;
    w.baseDatos.contenidos["ventas.clientes"] = {
        {{"id", 4, "int(11)"}}, {{std::string("1")}, {std::string("2")}, {std::string("3")}}, {"id"}, {}, {}};
  }
  bool Verifica() { return VerificaRespaldo(f.ArchivoIni, f.verificacion, f); }
  std::vector<std::string> Temporales() const {
    std::vector<std::string> r;
    for (const std::string& n : w.archivos.Nombres(kCarpeta)) {
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0) r.push_back(n);
    }
    return r;
  }
  fakes::FakePlataforma w;
  frmCalverin f;
};

// --- The file -------------------------------------------------------------------------------------

// The server's line is read back exactly as the server gave it (a data folder
// ends with its separator, and may hold blanks and accents); a file written
// before it reads with the server unknown; a line that names no data folder
// is no counts file.
TEST_F(ServidorVerificadoTest, ElServidorSeLeeTalCual) {
  const std::wstring ruta = L"C:\\Calverin\\Filas del respaldo.txt";
  const std::vector<FilasTabla> filas = {{L"ventas", L"clientes", 3, 3}};
  for (const IdentidadServidor& s :
       {IdentidadServidor{L"4.0.16-nt", L"c:\\mysql\\data\\"},
        IdentidadServidor{L"10.11.6-MariaDB", L"/tmp/maquina/nuevo/datos/"},
        IdentidadServidor{L"5.1.48-community", L"D:\\Datos de la aplicaci\u00f3n\\MySQL\\ "}}) {
    EscribeFilas(ruta, filas, s);
    IdentidadServidor leido;
    EXPECT_EQ(LeeFilas(ruta, leido), filas);
    EXPECT_EQ(leido.version, s.version);
    EXPECT_EQ(leido.datos, s.datos);
    EXPECT_TRUE(leido.Conocida());
  }
  w.archivos.PonArchivo(kFilas, kFilasSinServidor);
  IdentidadServidor leido{L"x", L"y"};
  EXPECT_EQ(LeeFilas(ruta, leido), filas);
  EXPECT_FALSE(leido.Conocida());
  w.archivos.PonArchivo(kFilas, "Servidor verificado\t4.0.16-nt\r\n" + kTitulos + "ventas\tclientes\t3\t3\r\n");
  EXPECT_THROW(LeeFilas(ruta, leido), ErrorEjecucion);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
}

// The counts written whole or not at all: whatever stops the new file (a full
// disk, no new file to be had in the folder, counts in use by another
// program) leaves the file there byte for byte, and no new file behind.
TEST_F(ServidorVerificadoTest, LasFilasSeEscribenEnterasONada) {
  struct Caso {
    const char* nombre;
    std::function<void(fakes::FakeArchivos&)> falla;
  };
  const Caso casos[] = {
      {"a full disk", [](fakes::FakeArchivos& fs) { fs.PonEspacioLibre("C:", 20); }},
      {"no new file", [](fakes::FakeArchivos& fs) {
         fs.Falla(fakes::FakeArchivos::Operacion::CrearTemporal, kCarpeta, platform::kERROR_ACCESS_DENIED);
       }},
      {"the counts in use", [](fakes::FakeArchivos& fs) { fs.Bloquea(kFilas); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta(kCarpeta);
    p.archivos.PonArchivo(kFilas, kFilasViejo);
    c.falla(p.archivos);
    EXPECT_THROW(EscribeFilas(L"C:\\Calverin\\Filas del respaldo.txt",
                              {{L"ventas", L"clientes", 3, 3}, {L"compras", L"proveedores", 9, 9}},
                              IdentidadServidor{L"5.1.48-community", L"C:\\Datos\\"}),
                 ErrorEjecucion);
    EXPECT_EQ(p.archivos.Contenido(kFilas), kFilasViejo);
    EXPECT_EQ(p.archivos.Nombres(kCarpeta), std::vector<std::string>{"Filas del respaldo.txt"});
    EXPECT_EQ(p.archivos.ArchivosAbiertos(), 0);
  }
}

// A dump stands verified only with counts of at least one table that read.
TEST_F(ServidorVerificadoTest, RespaldoVerificadoSoloConFilasQueSeLeen) {
  struct Caso {
    const char* nombre;
    bool conRespaldo;
    std::optional<std::string> filas;
    bool verificado;
  };
  for (const Caso& c : {Caso{"counts of a verification that passed", true, kFilasViejo, true},
                        Caso{"an earlier version's counts", true, kFilasSinServidor, true},
                        Caso{"only the titles (a verification that counted nothing)", true, kTitulos, false},
                        Caso{"an empty file", true, std::string(), false},
                        Caso{"a file that is not one", true, kTitulos + "ventas\tclientes\tmuchas\t3\r\n", false},
                        Caso{"no counts", true, std::nullopt, false},
                        Caso{"counts without their dump", false, kFilasViejo, false}}) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta(kCarpeta);
    if (c.conRespaldo) p.archivos.PonArchivo(kDump, kRespaldo);
    if (c.filas) p.archivos.PonArchivo(kFilas, *c.filas);
    EXPECT_EQ(HayRespaldoVerificado(), c.verificado);
  }
}

// --- What a verification leaves -------------------------------------------------------------------

// What the counts are after the run.
enum class Quedan { Ninguna, LasDeAntes, Nuevas };

struct CasoVerificacion {
  const char* nombre;
  std::optional<std::string> filasAntes;  // the counts beside the dump before the run
  bool conDatos = true;                   // the server holds the dump's database
  std::string version = kVersionViejo;
  std::string datos = kDatosViejo;
  bool enMarcha = true;
  Quedan filasDespues = Quedan::Ninguna;
  bool resultado = false;
  bool otroServidor = false;
  std::string enReporte;     // a line the report holds
  bool baseDeMas = false;    // the server holds a database the dump lacks
};

void PrintTo(const CasoVerificacion& c, std::ostream* os) { *os << c.nombre; }

class QueDejaLaVerificacion : public ServidorVerificadoTest,
                              public ::testing::WithParamInterface<CasoVerificacion> {};

TEST_P(QueDejaLaVerificacion, FilasAjustesYReporte) {
  const CasoVerificacion& c = GetParam();
  w.archivos.PonArchivo(kDump, kRespaldo);
  if (c.conDatos) ServidorViejo();
  if (c.baseDeMas) w.baseDatos.PonBase("compras", {"proveedores"});
  w.baseDatos.version = c.version;
  w.baseDatos.datadir = c.datos;
  w.baseDatos.enMarcha = c.enMarcha;
  if (c.filasAntes) w.archivos.PonArchivo(kFilas, *c.filasAntes);

  EXPECT_EQ(Verifica(), c.resultado);

  EXPECT_EQ(f.verificacion.OtroServidor, c.otroServidor);
  switch (c.filasDespues) {
    case Quedan::Ninguna:
      EXPECT_FALSE(w.archivos.Existe(kFilas)) << w.archivos.Contenido(kFilas);
      break;
    case Quedan::LasDeAntes:
      EXPECT_EQ(w.archivos.Contenido(kFilas), c.filasAntes.value_or("(none)"));
      break;
    case Quedan::Nuevas: {
      // The server first, then the table as counted now.
      const std::string escrito = w.archivos.Contenido(kFilas);
      const std::string linea = "Servidor verificado\t" + c.version + "\t" + c.datos + "\r\n";
      EXPECT_EQ(escrito.substr(0, linea.size()), linea);
      IdentidadServidor leido;
      EXPECT_EQ(LeeFilas(L"C:\\Calverin\\Filas del respaldo.txt", leido).size(), 1u);
      EXPECT_NE(escrito.find("\r\nventas\tclientes\t3\t3\t"), std::string::npos) << escrito;
      EXPECT_TRUE(w.archivos.SoloAdministradores(kFilas));
      break;
    }
  }
  EXPECT_EQ(w.archivos.Contenido(kDump), kRespaldo);
  // A verification on another server changes no setting; one that fails
  // sends the next start back to the dump, by hand.
  const bool manual = !c.resultado && !c.otroServidor;
  EXPECT_EQ(w.perfil.Contenido(kIni),
            manual ? "[Programa]\r\nProceso actual=0\r\nProceso autom\xe1tico=N\r\n" : kIniAntes);
  EXPECT_NE(w.archivos.Contenido(kReporte).find(c.enReporte), std::string::npos) << w.archivos.Contenido(kReporte);
  EXPECT_TRUE(Temporales().empty());
  // (a server that does not answer is an error the verification shows)
  if (c.enMarcha) EXPECT_TRUE(w.ventana.mensajes.empty()) << w.ventana.mensajes.size();
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

const std::string kOtro = "El respaldo ya se verific\xf3 con otro servidor";
const std::string kVacio = "El servidor no tiene ninguna base de datos de la aplicaci\xf3n";

INSTANTIATE_TEST_SUITE_P(
    Casos, QueDejaLaVerificacion,
    ::testing::Values(
        CasoVerificacion{"Passed", std::nullopt, true, kVersionViejo, kDatosViejo, true, Quedan::Nuevas, true, false,
                         ""},
        CasoVerificacion{"PassedAgainOnTheSameServer", Filas(kVersionViejo, kDatosViejo) + "ventas\tviejas\t1\t1\r\n",
                         true, kVersionViejo, kDatosViejo, true, Quedan::Nuevas, true, false, ""},
        CasoVerificacion{"PassedOverAnEarlierVersionsCounts", kFilasSinServidor, true, kVersionViejo, kDatosViejo,
                         true, Quedan::Nuevas, true, false, ""},
        // The dump lacks the server's second database: the counts of an
        // earlier verification on this server go.
        CasoVerificacion{"FailedRemovesTheCounts", kFilasViejo, true, kVersionViejo, kDatosViejo, true,
                         Quedan::Ninguna, false, false, "La base de datos 'compras' no se encuentra en el respaldo.",
                         true},
        CasoVerificacion{"EmptyServerLeavesNoCounts", std::nullopt, false, kVersionNuevo, kDatosNuevo, true,
                         Quedan::Ninguna, false, false, kVacio},
        CasoVerificacion{"EmptyServerRemovesCountsThatCountedNothing", kTitulos, false, kVersionNuevo, kDatosNuevo,
                         true, Quedan::Ninguna, false, false, kVacio},
        CasoVerificacion{"AnotherServer", kFilasViejo, false, kVersionNuevo, kDatosNuevo, true, Quedan::LasDeAntes,
                         false, true, kOtro},
        CasoVerificacion{"AnotherDataFolderSameVersion", kFilasViejo, true, kVersionViejo, "c:\\mysql\\data2\\",
                         true, Quedan::LasDeAntes, false, true, kOtro},
        CasoVerificacion{"AnotherVersionSameDataFolder", kFilasViejo, true, "4.0.18-nt", kDatosViejo, true,
                         Quedan::LasDeAntes, false, true, kOtro},
        // (the separator is part of the folder as the server gives it)
        CasoVerificacion{"DataFolderWithoutItsSeparator", kFilasViejo, true, kVersionViejo, "c:\\mysql\\data",
                         true, Quedan::LasDeAntes, false, true, kOtro},
        CasoVerificacion{"ServerDown", kFilasViejo, true, kVersionViejo, kDatosViejo, false, Quedan::LasDeAntes,
                         false, true, kOtro},
        CasoVerificacion{"ServerDownWithoutCounts", std::nullopt, true, kVersionViejo, kDatosViejo, false,
                         Quedan::Ninguna, false, false, "No se pudo conectar con el servidor de bases de datos"},
        // Counts that do not name their server, and a server without the
        // application's data: nothing tells that it is theirs.
        CasoVerificacion{"EarlierVersionsCountsAndAnEmptyServer", kFilasSinServidor, false, kVersionNuevo,
                         kDatosNuevo, true, Quedan::LasDeAntes, false, true, kOtro}),
    [](const ::testing::TestParamInfo<CasoVerificacion>& i) { return std::string(i.param.nombre); });

// A full disk while the new counts are written leaves the counts there
// before byte for byte, and no part of the new ones.
TEST_F(ServidorVerificadoTest, DiscoLlenoAlEscribirLasFilasDejaLasDeAntes) {
  w.archivos.PonArchivo(kDump, kRespaldo);
  ServidorViejo();
  const std::string antes = Filas(kVersionViejo, kDatosViejo) + "ventas\tviejas\t1\t1\r\n";
  w.archivos.PonArchivo(kFilas, antes);
  w.archivos.PonArchivo(kReporte, "");
  w.archivos.PonEspacioLibre("C:", 40);
  EXPECT_FALSE(Verifica());
  EXPECT_EQ(w.archivos.Contenido(kFilas), antes);
  EXPECT_EQ(w.archivos.temporales.size(), 1u) << "the new counts went to a file of their own";
  EXPECT_TRUE(Temporales().empty()) << "and it is gone";
  EXPECT_NE(w.perfil.Contenido(kIni), kIniAntes) << "a verification that cannot leave its counts does not pass";
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
}

// --- The dump and its counts kept aside -----------------------------------------------------------

// Counts that cannot take their dated name (in use by another program)
// leave the dump at its own name too: both stay where they were.
TEST_F(ServidorVerificadoTest, RespaldoYFilasAparteJuntosONada) {
  w.archivos.PonArchivo(kDump, kRespaldo);
  w.archivos.PonArchivo(kFilas, kFilasViejo);
  w.archivos.Bloquea(kFilas);
  EXPECT_THROW(GuardaRespaldoAparte(), ErrorEjecucion);
  EXPECT_EQ(w.archivos.Contenido(kDump), kRespaldo);
  EXPECT_EQ(w.archivos.Contenido(kFilas), kFilasViejo);
  std::vector<std::string> nombres = w.archivos.Nombres(kCarpeta);
  std::sort(nombres.begin(), nombres.end());
  EXPECT_EQ(nombres, (std::vector<std::string>{"Filas del respaldo.txt", "RespaldoQMV.sql"}));
  w.archivos.Bloquea(kFilas, false);
  const std::wstring guardado = GuardaRespaldoAparte();
  EXPECT_FALSE(w.archivos.Existe(kDump));
  EXPECT_FALSE(w.archivos.Existe(kFilas));
  EXPECT_EQ(w.archivos.Nombres(kCarpeta).size(), 2u);
  EXPECT_EQ(guardado.substr(0, 12), L"RespaldoQMV ");
}

}  // namespace
}  // namespace calverin
