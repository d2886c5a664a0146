// The verification of the dump against the server: what it reports, what it
// returns, what it leaves in the settings, what it shows while it reads, and
// how it goes on after each kind of failure.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include <algorithm>
#include <map>
#include <optional>

#include "fakes/FakePlataforma.h"
#include "migration/Digesto.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "system/RutinasIni.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using platform::Control;
using Llamada = FakeBaseDatos::Llamada;

const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
const std::string kReporte = "C:\\Calverin\\Errores del respaldo.txt";
const std::string kIni = "C:\\Calverin\\Calverin.ini";
const std::string kSangria = "         ";  // the table-missing line stands at column 10
const std::string kFilas = "C:\\Calverin\\Filas del respaldo.txt";
constexpr int kFilasDump = 3;  // the rows Dump writes for each table

// --- Dumps in the old dump program's form ----------------------------------------------------------

struct BaseEnDump {
  std::string nombre;
  std::vector<std::string> tablas;
};

// The dump of the databases, in order, as the old dump program wrote it,
// with lines ended by fin.
std::string Dump(const std::vector<BaseEnDump>& bases, const std::string& fin = "\r\n") {
  std::string d = "-- MySQL dump 9.10" + fin + "--" + fin + "-- Host: localhost    Database: " + fin +
                  "-- ------------------------------------------------------" + fin +
                  "-- Server version\t4.0.16-nt" + fin;
  for (const auto& b : bases) {
    d += fin + "--" + fin + "-- Current Database: " + b.nombre + fin + "--" + fin + fin;
    d += "CREATE DATABASE /*!32312 IF NOT EXISTS*/ " + b.nombre + ";" + fin + fin;
    d += "USE " + b.nombre + ";" + fin;
    for (const auto& t : b.tablas) {
      d += fin + "--" + fin + "-- Table structure for table '" + t + "'" + fin + "--" + fin + fin;
      d += "CREATE TABLE " + t + " (" + fin + "  id int(11) NOT NULL default '0'," + fin +
           "  PRIMARY KEY  (id)" + fin + ") TYPE=MyISAM;" + fin + fin;
      d += "INSERT INTO " + t + " VALUES (1),(2),(3);" + fin;
    }
  }
  return d;
}

// A table's columns and rows on the server, as Dump writes them.
fakes::FakeBaseDatos::Contenido ContenidoDump() {
  return {{{"id", 4}}, {{std::string("1")}, {std::string("2")}, {std::string("3")}}};
}

// The digest of Dump's rows of a table (its column an integer), given
// straight: the table's, or, porColumna, its one column's.
std::string DigestoDump(bool porColumna) {
  DigestoTabla t({FormaNormal::Entero});
  t.PorColumna(true);
  for (const char* v : {"1", "2", "3"}) {
    t.Bytes(v, 1);
    t.FinValor();
    t.FinFila();
  }
  std::wstring texto = TextoDigesto(porColumna ? t.DigestosColumnas().at(0) : t.Resultado());
  return std::string(texto.begin(), texto.end());
}
// The server the counts were taken on (the fake's, by default).
const std::string kServidorViejo = "Servidor verificado\t4.0.16-nt\tc:\\mysql\\data\\\r\n";
const std::string kTitulosDigestos =
    "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el respaldo\t"
    "Formas de las columnas\tValores de cada columna\r\n";

class VerificacionTest : public ::testing::Test {
 protected:
  VerificacionTest() {
    w.archivos.PonCarpeta("C:\\Calverin");
    w.perfil.PonContenido(kIni, "[Programa]\r\nProceso actual=1\r\nProceso autom\xe1tico=S\r\n");
    f.ArchivoIni = L"C:\\Calverin\\Calverin.ini";
  }

  // The databases on the server, each table with the rows Dump writes for it.
  void Servidor(const std::vector<BaseEnDump>& bases) {
    for (const auto& b : bases) {
      w.baseDatos.PonBase(b.nombre, b.tablas);
      for (const auto& t : b.tablas) {
        w.baseDatos.filas[b.nombre + "." + t] = kFilasDump;
        w.baseDatos.contenidos[b.nombre + "." + t] = ContenidoDump();
      }
    }
  }

  std::wstring Ini(const std::wstring& clave) {
    std::wstring archivo = f.ArchivoIni;
    return LeeIni(L"Programa", clave, archivo);
  }

  // The verification as the window runs it: its settings file, its state,
  // and its status label and cursor for the progress.
  bool Verifica() { return VerificaRespaldo(f.ArchivoIni, f.verificacion, f, lectura); }
  LecturaRespaldo lectura = LecturaRespaldo::UnaVez;

  std::vector<std::wstring> Mensajes() const {
    std::vector<std::wstring> r;
    for (const auto& m : w.ventana.mensajes) {
      EXPECT_EQ(m.estilo, platform::kMB_ICONERROR);
      EXPECT_EQ(m.titulo, L"Error");
      r.push_back(m.texto);
    }
    return r;
  }

  fakes::FakePlataforma w;
  frmCalverin f;
};

// --- What the verification finds ---------------------------------------------------------------------

struct Caso {
  const char* nombre;
  std::vector<BaseEnDump> servidor;  // after "mysql" and "test", in listing order
  std::optional<std::string> dump;   // none: no dump file
  bool resultado;
  bool alertas;
  std::string reporte;
  std::map<std::string, std::int64_t> filas = {};  // rows on the server, where not Dump's
};

class Hallazgos : public VerificacionTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(Hallazgos, ReportResultAndSettings) {
  const Caso& c = GetParam();
  Servidor(c.servidor);
  for (const auto& [t, n] : c.filas) w.baseDatos.filas[t] = n;
  if (c.dump) w.archivos.PonArchivo(kDump, *c.dump);
  w.archivos.PonArchivo(kReporte, "what an earlier run found\r\n");
  f.verificacion.HayAlertas = true;  // as left by an earlier run

  EXPECT_EQ(Verifica(), c.resultado);

  EXPECT_EQ(f.verificacion.HayAlertas, c.alertas);
  EXPECT_EQ(w.archivos.Contenido(kReporte), c.reporte);
  EXPECT_EQ(Ini(L"Proceso autom\u00e1tico"), c.resultado ? L"S" : L"N");
  EXPECT_EQ(Ini(L"Proceso actual"), c.resultado ? L"1" : L"0");
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
  EXPECT_FALSE(w.ventana.cursorEspera);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

const std::string kFalta = " no se encuentra en el respaldo.\r\n";
// The line of a table with fewer rows in the dump than on the server.
std::string Faltan(const std::string& tabla, const std::string& respaldo, const std::string& servidor) {
  return kSangria + "Faltan filas de la tabla '" + tabla + "' en el respaldo: " + respaldo + " en el respaldo, " +
         servidor + " en el servidor.\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Hallazgos,
    ::testing::Values(
        // Nothing to search: the dump is not even opened, HayAlertas stays;
        // but nothing counted vouches for nothing.
        Caso{"NoDatabaseLeftAfterExclusions",
             {{"test", {"t"}},
              {"actualizaciones", {"a"}},
              {"information_schema", {"TABLES"}},
              {"temporalita", {}},
              {"Temporalita_2009", {"x"}}},
             std::nullopt,
             false,
             true,
             "El servidor no tiene ninguna base de datos de la aplicaci\xf3n: no hay filas que contar, y el "
             "respaldo no se puede dar por verificado.\r\n"},
        // Only the first 11 characters count, and only when there are 11.
        Caso{"TemporalitaOnlyAsAPrefix",
             {{"temporalitas", {}}, {"temporalit", {}}, {"mitemporalita", {}}},
             Dump({}),
             false,
             false,
             "La base de datos 'temporalit'" + kFalta + "La base de datos 'mitemporalita'" + kFalta},
        Caso{"EverythingThere",
             {{"ventas", {"clientes", "facturas"}}, {"compras", {"proveedores"}}},
             Dump({{"ventas", {"clientes", "facturas"}}, {"compras", {"proveedores"}}}),
             true,
             false,
             ""},
        // Lower case on both sides; the table is reported as the server lists it.
        Caso{"NamesInCapitals",
             {{"Ventas", {"Clientes", "Facturas"}}},
             Dump({{"VENTAS", {"cLIENTES"}}}),
             true,
             true,
             kSangria + "La tabla 'ventas.Facturas'" + kFalta,
             {{"Ventas.Facturas", 0}}},
        Caso{"TwoTablesMissingOnlyTheFirstReported",
             {{"ventas", {"clientes", "facturas", "pagos"}}, {"compras", {"proveedores"}}},
             Dump({{"ventas", {"clientes"}}, {"compras", {"proveedores"}}}),
             true,
             true,
             kSangria + "La tabla 'ventas.facturas'" + kFalta,
             {{"ventas.facturas", 0}, {"ventas.pagos", 0}}},
        // A missing table with rows lost them; every table's rows are
        // compared, also after the first missing one.
        Caso{"MissingTablesWithRows",
             {{"ventas", {"clientes", "facturas", "pagos"}}, {"compras", {"proveedores"}}},
             Dump({{"ventas", {"clientes"}}, {"compras", {"proveedores"}}}),
             false,
             true,
             kSangria + "La tabla 'ventas.facturas'" + kFalta + Faltan("ventas.facturas", "0", "3") +
                 Faltan("ventas.pagos", "0", "3")},
        Caso{"FewerRowsInTheDumpThanOnTheServer",
             {{"ventas", {"clientes", "facturas"}}},
             Dump({{"ventas", {"clientes", "facturas"}}}),
             false,
             false,
             Faltan("ventas.facturas", "3", "1.500"),
             {{"ventas.facturas", 1500}}},
        Caso{"MoreRowsInTheDumpThanOnTheServerIsAnAlert",
             {{"ventas", {"clientes", "facturas"}}},
             Dump({{"ventas", {"clientes", "facturas"}}}),
             true,
             true,
             kSangria + "La tabla 'ventas.clientes' tiene m\xe1s filas en el respaldo que en el servidor (cambi\xf3 "
                        "durante el respaldo): 3 en el respaldo, 2 en el servidor.\r\n",
             {{"ventas.clientes", 2}}},
        // A dump cut short inside its last statement: every "create" line is
        // there, the statement's rows are not.
        Caso{"DumpCutInItsLastStatement",
             {{"ventas", {"clientes", "facturas"}}},
             Dump({{"ventas", {"clientes", "facturas"}}}).substr(0, Dump({{"ventas", {"clientes", "facturas"}}}).size() - 6),
             false,
             false,
             Faltan("ventas.facturas", "0", "3")},
        // The search only moves forward: "facturas" lies before "clientes".
        Caso{"TableOutOfOrder",
             {{"ventas", {"clientes", "facturas"}}},
             Dump({{"ventas", {"facturas", "clientes"}}}),
             true,
             true,
             kSangria + "La tabla 'ventas.facturas'" + kFalta},
        // "ventas" is found at the line of "historicoventas", which comes
        // first; its tables are then looked for in the wrong section.
        Caso{"DatabaseNameEndsAnother",
             {{"historicoventas", {"movimientos"}}, {"ventas", {"clientes"}}},
             Dump({{"historicoventas", {"movimientos"}}, {"ventas", {"clientes"}}}),
             true,
             true,
             kSangria + "La tabla 'ventas.clientes'" + kFalta},
        // The other databases are still verified after a missing one.
        Caso{"MissingDatabase",
             {{"ventas", {"clientes"}}, {"compras", {"proveedores"}}, {"nomina", {"empleados", "recibos"}}},
             Dump({{"ventas", {"clientes"}}, {"nomina", {"empleados"}}}),
             false,
             true,
             "La base de datos 'compras'" + kFalta + kSangria + "La tabla 'nomina.recibos'" + kFalta +
                 Faltan("nomina.recibos", "0", "3")},
        // Lines may end in LF alone or CR alone.
        Caso{"LinesEndedByLf",
             {{"ventas", {"clientes", "facturas"}}},
             Dump({{"ventas", {"clientes", "facturas"}}}, "\n"),
             true,
             false,
             ""},
        Caso{"LinesEndedByCr",
             {{"ventas", {"clientes", "facturas"}}, {"compras", {"proveedores"}}},
             Dump({{"ventas", {"clientes", "facturas"}}}, "\r"),
             false,
             false,
             "La base de datos 'compras'" + kFalta}),
    [](const auto& i) { return std::string(i.param.nombre); });

// The missing dump is also told in a message for each attempt to read it.
TEST_F(VerificacionTest, AMissingDumpIsToldAndCountsAsNotHoldingTheDatabase) {
  Servidor({{"ventas", {"clientes"}}});
  EXPECT_FALSE(Verifica());
  EXPECT_EQ(Mensajes(), (std::vector<std::wstring>{
                            L"Error 53, No se encontró el archivo. verificando el respaldo",
                            L"Error 52, Nombre o número de archivo incorrecto. verificando el respaldo"}));
}

// Its rows cannot be compared: the dump is not vouched for.
TEST_F(VerificacionTest, ADatabaseThatDoesNotOpenIsAnError) {
  Servidor({{"ventas", {"clientes"}}, {"nomina", {"empleados"}}, {"compras", {"proveedores"}}});
  w.baseDatos.Falla(Llamada::DriverConnect,
                    {"42000", 1044, "[MySQL][ODBC 3.51 Driver]Access denied for user: 'root@localhost' to database 'nomina'"},
                    "nomina");
  w.archivos.PonArchivo(kDump, Dump({{"ventas", {"clientes"}}, {"nomina", {}}, {"compras", {"proveedores"}}}));
  EXPECT_FALSE(Verifica());
  EXPECT_FALSE(f.verificacion.HayAlertas);
  EXPECT_EQ(w.archivos.Contenido(kReporte), "No pudo abrir la base de datos 'nomina'\r\n");
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

// The connection of each database goes through the same variable: one
// connection at a time for the counts and one for the values, each to its
// database, all closed at the end.
TEST_F(VerificacionTest, OneConnectionAtATimeEachToItsDatabase) {
  Servidor({{"ventas", {"clientes"}}, {"compras", {"proveedores"}}});
  w.archivos.PonArchivo(kDump, Dump({{"ventas", {"clientes"}}, {"compras", {"proveedores"}}}));
  int masConexiones = 0;
  w.ventana.alCeder = [&] { masConexiones = std::max(masConexiones, w.baseDatos.ConexionesVivas()); };
  EXPECT_TRUE(Verifica());
  std::vector<std::string> hechas;
  for (const auto& e : w.baseDatos.ejecutadas) hechas.push_back(e.base + ": " + e.sentencia);
  EXPECT_EQ(hechas, (std::vector<std::string>{"mysql: SELECT VERSION()", "mysql: SHOW VARIABLES LIKE 'datadir'",
                                              "mysql: Show databases", "ventas: Show tables",
                                              "ventas: SELECT COUNT(*) FROM `clientes`",
                                              "ventas: SHOW TABLE STATUS LIKE 'clientes'",
                                              "ventas: SHOW COLUMNS FROM `clientes`",
                                              "ventas: SELECT * FROM `clientes`", "compras: Show tables",
                                              "compras: SELECT COUNT(*) FROM `proveedores`",
                                              "compras: SHOW TABLE STATUS LIKE 'proveedores'",
                                              "compras: SHOW COLUMNS FROM `proveedores`",
                                              "compras: SELECT * FROM `proveedores`"}));
  // The counts' connection and the values' one, which streams the rows.
  EXPECT_EQ(masConexiones, 2);
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

// --- What it shows while it reads ------------------------------------------------------------------

struct Vista {
  std::wstring texto;
  std::wstring etiqueta;
  bool visible;
  bool espera;
  bool operator==(const Vista& o) const {
    return texto == o.texto && etiqueta == o.etiqueta && visible == o.visible && espera == o.espera;
  }
};

std::ostream& operator<<(std::ostream& os, const Vista& v) {
  std::string t;
  for (wchar_t c : v.texto) t += c == L'\r' ? std::string("\\r") : c == L'\n' ? std::string("\\n") : std::string(1, static_cast<char>(c));
  return os << "{" << t << (v.visible ? " visible" : " hidden") << (v.espera ? " hourglass" : "") << "}";
}

// Filler lines, then the database's line at line n.
std::string LineasDeRelleno(int n) {
  std::string d;
  for (int i = 1; i < n; ++i) d += "INSERT INTO otra VALUES (" + std::to_string(i) + ");\r\n";
  return d;
}

struct CasoLeyenda {
  const char* nombre;
  std::string separador;
  std::vector<std::wstring> textos;
};

class Leyenda : public VerificacionTest, public ::testing::WithParamInterface<CasoLeyenda> {};

// The literal reading, line by line, shows its count every 500th line.
TEST_P(Leyenda, TheDatabaseAndEvery500thLineInTheUsersSeparator) {
  lectura = LecturaRespaldo::Literal;
  w.regional.datos[platform::kLOCALE_STHOUSAND] = GetParam().separador;
  Servidor({{"ventas", {"clientes"}}, {"compras", {}}});
  w.baseDatos.filas["ventas.clientes"] = 0;
  // ventas at line 1000 and its table at line 1501; compras at line 1502.
  w.archivos.PonArchivo(kDump, LineasDeRelleno(1000) + "CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\r\n" +
                                   LineasDeRelleno(501) + "CREATE TABLE clientes (\r\n" +
                                   "CREATE DATABASE /*!32312 IF NOT EXISTS*/ compras;\r\n");
  std::vector<Vista> vistas;
  w.ventana.alCeder = [&] {
    Vista v{w.ventana.Texto(Control::Label1), w.ventana.Etiqueta(Control::Label1),
            w.ventana.Visible(Control::Label1), w.ventana.cursorEspera};
    if (vistas.empty() || !(vistas.back() == v)) vistas.push_back(v);
  };

  EXPECT_TRUE(Verifica());

  std::vector<Vista> esperadas;
  esperadas.push_back({L"", L"", true, true});  // the listing of the databases
  for (const auto& t : GetParam().textos) {
    const std::wstring base = t.substr(0, t.find(L'\r'));
    esperadas.push_back({t, base, true, true});
  }
  EXPECT_EQ(vistas, esperadas);
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
  EXPECT_FALSE(w.ventana.cursorEspera);
}

INSTANTIATE_TEST_SUITE_P(
    Separadores, Leyenda,
    ::testing::Values(CasoLeyenda{"Spanish",
                                  ".",
                                  {L"Base de datos: ventas", L"Base de datos: ventas\r\n500",
                                   L"Base de datos: ventas\r\n1.000", L"Base de datos: ventas\r\n1.500",
                                   L"Base de datos: compras", L"Base de datos: compras\r\n500",
                                   L"Base de datos: compras\r\n1.000", L"Base de datos: compras\r\n1.500"}},
                      CasoLeyenda{"English",
                                  ",",
                                  {L"Base de datos: ventas", L"Base de datos: ventas\r\n500",
                                   L"Base de datos: ventas\r\n1,000", L"Base de datos: ventas\r\n1,500",
                                   L"Base de datos: compras", L"Base de datos: compras\r\n500",
                                   L"Base de datos: compras\r\n1,000", L"Base de datos: compras\r\n1,500"}}),
    [](const auto& i) { return std::string(i.param.nombre); });

// Every line read counts once, whichever routine reads it, and the window
// gets a yield for each.
// The lines of the dump up to and including the one that ends with fin.
int LineasHasta(const std::string& dump, const std::string& fin) {
  const std::string hasta = dump.substr(0, dump.find(fin) + fin.size());
  return static_cast<int>(std::count(hasta.begin(), hasta.end(), '\n'));
}

TEST_F(VerificacionTest, EveryLineReadCountsOnceAndYields) {
  lectura = LecturaRespaldo::Literal;
  Servidor({{"ventas", {"clientes", "facturas"}}});
  const std::string dump = Dump({{"ventas", {"clientes", "facturas"}}, {"otra", {}}});
  w.archivos.PonArchivo(kDump, dump);
  EXPECT_TRUE(Verifica());
  const int lineas = LineasHasta(dump, "CREATE TABLE facturas (\r\n");
  EXPECT_EQ(f.verificacion.Lineas, lineas);
  // one per listed database (mysql, test and ventas), one per database
  // verified, one per listed table, one per line read
  EXPECT_EQ(w.ventana.cesiones, 3 + 1 + 2 + lineas);
}

// The one reading yields by the time it takes, not by the lines it reads:
// with no time passing, only the listings and the databases yield; with time
// passing, one yield every 50 ms of reading. Lineas is the literal reading's.
TEST_F(VerificacionTest, TheOneReadingYieldsByTimeNotByLine) {
  Servidor({{"ventas", {"clientes", "facturas"}}});
  const std::string dump = LineasDeRelleno(60000) + Dump({{"ventas", {"clientes", "facturas"}}, {"otra", {}}});
  w.archivos.PonArchivo(kDump, dump);
  EXPECT_TRUE(Verifica());
  const int lineas = LineasHasta(dump, "CREATE TABLE facturas (\r\n");
  EXPECT_EQ(f.verificacion.Lineas, lineas);
  EXPECT_EQ(w.ventana.cesiones, 3 + 1 + 2) << "no time passed: no yield while reading";

  fakes::FakePlataforma otro;  // the same, with 10 ms at every look at the clock
  otro.archivos.PonCarpeta("C:\\Calverin");
  otro.archivos.PonArchivo(kDump, dump);
  otro.baseDatos.PonBase("ventas", {"clientes", "facturas"});
  otro.reloj.porLectura = 10;
  frmCalverin g;
  g.ArchivoIni = f.ArchivoIni;
  EXPECT_TRUE(VerificaRespaldo(g.ArchivoIni, g.verificacion, g));
  EXPECT_EQ(g.verificacion.Lineas, lineas);
  // A few looks at the clock per block of 1 MB, 10 ms each: some yields,
  // at most one a block, against some 60,000 lines.
  const int bloques = static_cast<int>((dump.size() + (1 << 20) - 1) >> 20);
  EXPECT_GE(otro.ventana.cesiones, 3 + 1 + 2 + 1);
  EXPECT_LE(otro.ventana.cesiones, 3 + 1 + 2 + bloques);
}

// While the dump is read, the status shows the database whose section the
// reading is in and the lines read so far, in the user's separator.
TEST_F(VerificacionTest, WhileReadingTheStatusShowsTheSectionAndTheLines) {
  w.regional.datos[platform::kLOCALE_STHOUSAND] = ".";
  w.reloj.porLectura = 200;  // every block takes long enough to be shown
  Servidor({{"ventas", {}}, {"compras", {}}});
  w.archivos.PonArchivo(kDump, "CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\r\n" + LineasDeRelleno(90000) +
                                   "CREATE DATABASE /*!32312 IF NOT EXISTS*/ Compras;\r\n" +
                                   LineasDeRelleno(90000));
  std::vector<Vista> vistas;
  w.ventana.alCeder = [&] {
    vistas.push_back({w.ventana.Texto(Control::Label1), w.ventana.Etiqueta(Control::Label1),
                      w.ventana.Visible(Control::Label1), w.ventana.cursorEspera});
  };
  EXPECT_FALSE(Verifica()) << "no table counted: nothing vouched for";
  std::vector<std::wstring> durante;
  for (const auto& v : vistas) {
    if (v.texto.find(L"\r\n") != std::wstring::npos) {
      durante.push_back(v.texto);
      EXPECT_EQ(v.etiqueta, v.texto.substr(0, v.texto.find(L'\r')));
      EXPECT_TRUE(v.visible && v.espera);
    }
  }
  ASSERT_GE(durante.size(), 2u);
  EXPECT_EQ(durante.front().substr(0, 23), L"Base de datos: ventas\r\n");
  EXPECT_EQ(durante.back().substr(0, 24), L"Base de datos: compras\r\n");
  // The count grows, with the separator.
  EXPECT_NE(durante.back().find(L'.'), std::wstring::npos) << std::string(durante.back().begin(), durante.back().end());
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

// The one reading shows, beside the lines read, the share of the dump's
// bytes read against its size (exact: no "aprox."), a block of 1 MiB at a
// time, and the time left once it has seconds behind it; the bar stands at
// the share. Then each database's tables show the tables checked against
// those the reading found in the sections of the databases verified.
TEST_F(VerificacionTest, TheShareOfTheBytesReadThenOfTheTablesChecked) {
  w.reloj.porLectura = 300;  // every block and every table is shown
  Servidor({{"ventas", {"clientes", "facturas", "notas"}}, {"compras", {"proveedores", "pedidos"}}});
  const std::string dump = LineasDeRelleno(700000) +
                           Dump({{"ventas", {"clientes", "facturas", "notas"}}, {"compras", {"proveedores", "pedidos"}}});
  w.archivos.PonArchivo(kDump, dump);
  const auto tamano = static_cast<std::int64_t>(dump.size());
  std::vector<std::pair<std::wstring, int>> vistas;  // the count line, and the bar (-1: out of view)
  w.ventana.alCeder = [&] {
    const std::wstring t = w.ventana.Texto(Control::Label1);
    const auto corte = t.find(L"\r\n");
    if (corte == std::wstring::npos) return;
    const std::wstring cuenta = t.substr(corte + 2);
    if (!vistas.empty() && vistas.back().first == cuenta) return;
    vistas.push_back({cuenta, w.ventana.Visible(Control::barProgreso) ? w.ventana.Posicion(Control::barProgreso) : -1});
  };

  EXPECT_TRUE(Verifica());

  const std::wregex lectura(L"([0-9.]+) \u00b7 ([0-9]+) % \u00b7 (calculando\u2026|quedan unos [0-9]+ min)");
  const std::wregex tablas(
      L"(([0-9.]+) filas \u00b7 )?Tablas: ([0-9]+) de 5 \u00b7 ([0-9]+) % \u00b7 (calculando\u2026|quedan unos [0-9]+ min)");
  std::vector<int> leidas, comprobadas;
  bool quedan = false, conFilas = false;
  for (const auto& [cuenta, barra] : vistas) {
    SCOPED_TRACE(std::string(cuenta.begin(), cuenta.end()));
    std::wsmatch m;
    if (std::regex_match(cuenta, m, lectura)) {
      ASSERT_TRUE(comprobadas.empty()) << "the reading comes first";
      const int p = std::stoi(m[2].str());
      // Whole blocks read: the share of some k MiB, exactly; 99 % once the
      // last block is in.
      bool deUnBloque = p == 99;
      for (std::int64_t k = 1; k << 20 < tamano; ++k) deUnBloque |= p == static_cast<int>((k << 20) * 100 / tamano);
      EXPECT_TRUE(deUnBloque) << p;
      EXPECT_EQ(barra, p);
      quedan |= m[3].str().rfind(L"quedan", 0) == 0;
      leidas.push_back(p);
    } else if (std::regex_match(cuenta, m, tablas)) {
      // Between tables the tables checked; while a table's values are read,
      // its rows read so far before the same share (never the bare rows: the
      // share and the time left stay in sight for the whole reading).
      const int k = std::stoi(m[3].str());
      EXPECT_EQ(std::stoi(m[4].str()), k * 20);
      EXPECT_EQ(barra, k * 20);
      if (m[1].matched) {
        conFilas = true;
        EXPECT_FALSE(comprobadas.empty()) << "a table's values after the tables' share was first shown";
        if (!comprobadas.empty()) EXPECT_EQ(k, comprobadas.back());
      } else {
        comprobadas.push_back(k);
      }
    } else {
      ADD_FAILURE() << "a count line of neither form";
    }
  }
  const int bloques = static_cast<int>((tamano + (1 << 20) - 1) >> 20);
  EXPECT_EQ(static_cast<int>(leidas.size()), bloques) << "one showing a block";
  EXPECT_TRUE(std::is_sorted(leidas.begin(), leidas.end()));
  EXPECT_TRUE(quedan) << "the time left, once the reading had seconds behind it";
  EXPECT_EQ(comprobadas, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(conFilas) << "the rows of a table's values read, beside the share";
  EXPECT_FALSE(w.ventana.Visible(Control::barProgreso));
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

struct CasoMiles {
  std::int32_t numero;
  std::string separador;
  std::wstring texto;
};

class Miles : public VerificacionTest, public ::testing::WithParamInterface<CasoMiles> {};

TEST_P(Miles, GroupsOfThree) {
  w.regional.datos[platform::kLOCALE_STHOUSAND] = GetParam().separador;
  EXPECT_EQ(FormatoMiles(GetParam().numero), GetParam().texto);
}

INSTANTIATE_TEST_SUITE_P(Numeros, Miles,
                         ::testing::Values(CasoMiles{0, ".", L"0"}, CasoMiles{999, ".", L"999"},
                                           CasoMiles{1000, ".", L"1.000"}, CasoMiles{123456, ".", L"123.456"},
                                           CasoMiles{1234567, ",", L"1,234,567"},
                                           CasoMiles{2147483647, "\xa0", L"2\u00a0147\u00a0483\u00a0647"}));

// --- Failures: each goes on where the verification's error handling says ------------------------

// The list holds 32767 names (its count is a 16-bit signed integer): a server
// with one database more has a listing that is not whole, and a dump that
// holds every listed database is not vouched for.
TEST_F(VerificacionTest, MoreDatabasesThanTheListHoldsFailTheWholeVerification) {
  std::vector<BaseEnDump> bases;
  for (int i = 0; i < 32768; ++i) bases.push_back({"base" + std::to_string(i), {}});
  Servidor(bases);
  w.archivos.PonArchivo(kDump, Dump(bases));

  EXPECT_FALSE(Verifica());

  EXPECT_EQ(w.archivos.Contenido(kReporte),
            "No se pudo obtener la lista de bases de datos del servidor: " +
                w.paginaCodigos.AAnsi(DescripcionError(6)) + "\r\n");
  EXPECT_EQ(Mensajes(), std::vector<std::wstring>{L"Error 6, " + DescripcionError(6) + L". verificando el respaldo"});
  EXPECT_EQ(Ini(L"Proceso autom\u00e1tico"), L"N");
  EXPECT_EQ(Ini(L"Proceso actual"), L"0");
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
}

const std::wstring kSinConexion = L"[MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '127.0.0.1' (10061)";
const std::wstring kPerdida = L"[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query";
const std::wstring kSinRegistro =
    L"Error 3021, BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro "
    L"actual. verificando el respaldo";

struct CasoFallo {
  const char* nombre;
  std::function<void(FakeBaseDatos&)> falla;
  bool resultado;
  bool alertas;
  std::string reporte;
  std::vector<std::wstring> mensajes;
};

class Fallos : public VerificacionTest, public ::testing::WithParamInterface<CasoFallo> {};

TEST_P(Fallos, GoOnAsTheErrorHandlingSays) {
  const CasoFallo& c = GetParam();
  Servidor({{"ventas", {"clientes", "facturas"}}, {"compras", {"proveedores"}}});
  w.baseDatos.filas["compras.proveedores"] = 0;  // missing from the dump, and empty
  w.archivos.PonArchivo(kDump, Dump({{"ventas", {"clientes", "facturas"}}, {"compras", {}}}));
  c.falla(w.baseDatos);

  EXPECT_EQ(Verifica(), c.resultado);

  EXPECT_EQ(f.verificacion.HayAlertas, c.alertas);
  EXPECT_EQ(w.archivos.Contenido(kReporte), c.reporte);
  EXPECT_EQ(Mensajes(), c.mensajes);
  EXPECT_EQ(Ini(L"Proceso autom\u00e1tico"), c.resultado ? L"S" : L"N");
  EXPECT_EQ(Ini(L"Proceso actual"), c.resultado ? L"1" : L"0");
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
  EXPECT_FALSE(w.ventana.cursorEspera);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Fallos,
    ::testing::Values(
        // No server: the listing ends before it starts; nothing is vouched for.
        CasoFallo{"ServerDown",
                  [](FakeBaseDatos& s) { s.enMarcha = false; },
                  false,
                  false,
                  "No se pudo conectar con el servidor de bases de datos: [MySQL][ODBC 3.51 Driver]Can't connect to "
                  "MySQL server on '127.0.0.1' (10061)\r\n",
                  {L"Error -2147467259, " + kSinConexion + L". verificando el respaldo"}},
        // No ODBC at all: the component is not created, so nothing opens.
        CasoFallo{"NoComponent",
                  [](FakeBaseDatos& s) { s.Falla(Llamada::AllocHandle, {"", 0, ""}); },
                  false,
                  false,
                  "No se pudo conectar con el servidor de bases de datos: No se puede usar la conexi\xf3n para "
                  "realizar esta operaci\xf3n. Est\xe1 cerrada o no es v\xe1lida en este contexto\r\n",
                  {L"Error 429, El componente ActiveX no puede crear el objeto. verificando el respaldo",
                   L"Error 91, Variable de tipo Object o la variable de bloque With no está establecida. verificando "
                   L"el respaldo",
                   L"Error 3709, No se puede usar la conexión para realizar esta operación. Está cerrada o no es "
                   L"válida en este contexto. verificando el respaldo",
                   L"Error 91, Variable de tipo Object o la variable de bloque With no está establecida. verificando "
                   L"el respaldo"}},
        // The server refuses the listing.
        CasoFallo{"ListingRefused",
                  [](FakeBaseDatos& s) {
                    s.Falla(Llamada::ExecDirect,
                            {"42000", 1227, "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Access denied; you need the "
                                            "SHOW DATABASES privilege"},
                            "", "Show databases");
                  },
                  false,
                  false,
                  "No se pudo obtener la lista de bases de datos del servidor: [MySQL][ODBC 3.51 Driver]"
                  "[mysqld-4.0.16-nt]Access denied; you need the SHOW DATABASES privilege\r\n",
                  {L"Error -2147217900, [MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Access denied; you need the "
                   L"SHOW DATABASES privilege. verificando el respaldo"}},
        // The end of the database listing cannot be told: the row's work goes
        // on (reading the name fails, the move fails), then the listing ends,
        // broken off, and counts as none.
        CasoFallo{"DatabaseListingEndFails",
                  [](FakeBaseDatos& s) { s.Falla(Llamada::Fetch, FakeBaseDatos::ConexionPerdida(), "", "Show databases", 2); },
                  false,
                  false,
                  "No se pudo obtener la lista de bases de datos del servidor: " +
                      std::string("[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during "
                                  "query\r\n"),
                  {L"Error -2147467259, " + kPerdida + L". verificando el respaldo", kSinRegistro, kSinRegistro}},
        // A database name that cannot be read keeps the previous one, so
        // compras would go unverified: the listing is not whole.
        CasoFallo{"DatabaseNameUnreadable",
                  [](FakeBaseDatos& s) { s.Falla(Llamada::GetData, FakeBaseDatos::ConexionPerdida(), "", "Show databases", 2, 1); },
                  false,
                  false,
                  "No se pudo obtener la lista de bases de datos del servidor: " +
                      std::string("[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during "
                                  "query\r\n"),
                  {L"Error -2147467259, " + kPerdida + L". verificando el respaldo"}},
        // A table name that cannot be read: the search counts as failed, so
        // the table is reported missing (its name is read again for the line).
        CasoFallo{"TableNameUnreadable",
                  [](FakeBaseDatos& s) { s.Falla(Llamada::GetData, FakeBaseDatos::ConexionPerdida(), "ventas", "Show tables", 0, 1); },
                  true,
                  true,
                  kSangria + "La tabla 'ventas.clientes'" + kFalta + kSangria + "La tabla 'compras.proveedores'" + kFalta,
                  {L"Error -2147467259, " + kPerdida + L". verificando el respaldo"}},
        // The end of a table listing cannot be told: the row's work goes on,
        // the search fails on the unreadable name, HayAlertas is set and the
        // line cannot be written; the next database is still verified.
        CasoFallo{"TableListingEndFails",
                  [](FakeBaseDatos& s) { s.Falla(Llamada::Fetch, FakeBaseDatos::ConexionPerdida(), "ventas", "Show tables", 1); },
                  false,
                  true,
                  kSangria + "No se pudo obtener la lista de tablas de la base de datos 'ventas': " +
                      std::string("[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during "
                                  "query\r\n") +
                      kSangria + "La tabla 'compras.proveedores'" + kFalta,
                  // (the walk goes on after the missing table: one more
                  // failed move ends it)
                  {L"Error -2147467259, " + kPerdida + L". verificando el respaldo", kSinRegistro, kSinRegistro,
                   kSinRegistro}},
        // "Show tables" refused: the record set is the previous one, closed
        // with its connection; its end cannot be told, the search fails.
        CasoFallo{"TableListingRefused",
                  [](FakeBaseDatos& s) {
                    s.Falla(Llamada::ExecDirect, {"42000", 1064, "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]syntax"},
                            "ventas", "Show tables");
                  },
                  false,
                  true,
                  kSangria + "No se pudo obtener la lista de tablas de la base de datos 'ventas': " +
                      "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]syntax\r\n" + kSangria +
                      "La tabla 'compras.proveedores'" + kFalta,
                  {L"Error -2147217900, [MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]syntax. verificando el respaldo",
                   L"Error 3704, No se permite realizar la operación si el objeto está cerrado. verificando el "
                   L"respaldo",
                   L"Error 3704, No se permite realizar la operación si el objeto está cerrado. verificando el "
                   L"respaldo",
                   L"Error 3704, No se permite realizar la operación si el objeto está cerrado. verificando el "
                   L"respaldo",
                   L"Error 3704, No se permite realizar la operación si el objeto está cerrado. verificando el "
                   L"respaldo"}},
        // A table whose rows cannot be counted: the dump is not vouched for;
        // the report tells why, without a box.
        CasoFallo{"RowsNotCounted",
                  [](FakeBaseDatos& s) {
                    s.Falla(Llamada::ExecDirect, FakeBaseDatos::ConexionPerdida(), "ventas",
                            "SELECT COUNT(*) FROM `facturas`");
                  },
                  false,
                  true,
                  kSangria + "No se pudieron contar las filas de la tabla 'ventas.facturas' en el servidor: " +
                      "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query\r\n" +
                      kSangria + "La tabla 'compras.proveedores'" + kFalta,
                  {}}),
    [](const auto& i) { return std::string(i.param.nombre); });

// The counts stay beside the dump for the check after the restore: every
// table of every database verified, as the server names it.
TEST_F(VerificacionTest, TheCountsOfEveryTableStayBesideTheDump) {
  Servidor({{"Ventas", {"Clientes", "facturas"}}, {"compras", {"proveedores"}}, {"test", {"t"}}});
  w.baseDatos.filas["Ventas.facturas"] = 2;
  w.archivos.PonArchivo(kFilas, "an earlier run's\r\n");
  w.archivos.PonArchivo(kDump, Dump({{"ventas", {"clientes", "facturas"}}, {"compras", {"proveedores"}}}));
  EXPECT_TRUE(Verifica());
  // With the digest of the dump's values, and, for the tables with the same
  // rows on the server, the server's digest of each column.
  const std::string d = DigestoDump(false), c = DigestoDump(true);
  EXPECT_EQ(w.archivos.Contenido(kFilas),
            kServidorViejo + kTitulosDigestos + "ventas\tClientes\t3\t3\t" + d + "\tE\t" + c + "\r\nventas\tfacturas\t3\t2\t" + d +
                "\tE\t-\r\ncompras\tproveedores\t3\t3\t" + d + "\tE\t" + c + "\r\n");
}

// The excluded databases that the dump carries are restored from it: their
// tables are counted too (those whose line is in their section, in any
// order), never reported; the server's own "mysql" is not. A table of theirs
// that cannot be counted leaves a restore nobody could check: an error.
TEST_F(VerificacionTest, TheExcludedDatabasesOfTheDumpAreCountedNotReported) {
  for (LecturaRespaldo l : {LecturaRespaldo::UnaVez, LecturaRespaldo::Literal}) {
    SCOPED_TRACE(l == LecturaRespaldo::UnaVez ? "one reading" : "literal reading");
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.perfil.PonContenido(kIni, "[Programa]\r\nProceso actual=1\r\n");
    lectura = l;
    for (const auto& b : std::vector<BaseEnDump>{{"ventas", {"clientes"}},
                                                 {"test", {"t", "u"}},
                                                 {"actualizaciones", {"cambios", "nueva"}},
                                                 {"temporalita7", {"tmp"}}}) {
      p.baseDatos.PonBase(b.nombre, b.tablas);
      for (const auto& t : b.tablas) {
        p.baseDatos.filas[b.nombre + "." + t] = kFilasDump;
        p.baseDatos.contenidos[b.nombre + "." + t] = ContenidoDump();
      }
    }
    p.baseDatos.filas["test.u"] = 5;  // more than the dump: no alert for it
    // The dump lists test's tables in another order than the server, and
    // lacks actualizaciones.nueva and temporalita7 altogether.
    p.archivos.PonArchivo(kDump, Dump({{"mysql", {"user"}},
                                       {"ventas", {"clientes"}},
                                       {"test", {"u", "t"}},
                                       {"actualizaciones", {"cambios"}}}));
    EXPECT_TRUE(Verifica());
    EXPECT_FALSE(f.verificacion.HayAlertas);
    EXPECT_EQ(p.archivos.Contenido(kReporte), "");
    // (the literal reading of the databases verified takes no digests; the
    // excluded databases' come from the one reading, and their values are
    // not read on the server)
    const std::string d = DigestoDump(false), c = DigestoDump(true);
    EXPECT_EQ(p.archivos.Contenido(kFilas),
              kServidorViejo + kTitulosDigestos + "ventas\tclientes\t3\t3" +
                  (l == LecturaRespaldo::Literal ? std::string() : "\t" + d + "\tE\t" + c) + "\r\ntest\tt\t3\t3\t" +
                  d + "\tE\t-\r\ntest\tu\t3\t5\t" + d + "\tE\t-\r\nactualizaciones\tcambios\t3\t3\t" + d +
                  "\tE\t-\r\n");

    // A table of theirs that cannot be counted.
    p.baseDatos.Falla(fakes::FakeBaseDatos::Llamada::ExecDirect, fakes::FakeBaseDatos::ConexionPerdida(),
                      "actualizaciones", "SELECT COUNT(*)");
    EXPECT_FALSE(Verifica());
    EXPECT_EQ(p.archivos.Contenido(kReporte),
              kSangria + "No se pudieron contar las filas de la base de datos 'actualizaciones' en el servidor: "
                         "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query\r\n");
    EXPECT_EQ(p.baseDatos.ConexionesVivas(), 0);
    EXPECT_EQ(p.archivos.ArchivosAbiertos(), 0);
  }
}

// The values: a table with the same rows on the server and in the dump must
// hold the same values in both; a value changed after the dump (the same
// rows), values that cannot be read on the server, and values that the dump's
// reading cannot tell leave a dump that is not vouched for, each named.
TEST_F(VerificacionTest, TheValuesOfTheServerAreTheDumps) {
  struct Caso {
    const char* que;
    std::function<void(fakes::FakeBaseDatos&)> prepara;
    std::string dump;  // empty: Dump's
    bool resultado;
    std::string reporte;
  };
  const std::string tabla = kSangria + "La tabla 'ventas.clientes'";
  const std::vector<Caso> casos = {
      {"the same values, in another order and written otherwise", [](fakes::FakeBaseDatos& s) {
         s.contenidos["ventas.clientes"].filas = {{std::string("3")}, {std::string("01")}, {std::string("2")}};
       }, "", true, ""},
      {"a value changed after the dump", [](fakes::FakeBaseDatos& s) {
         s.contenidos["ventas.clientes"].filas[1][0] = std::string("7");
       }, "", false, tabla + " tiene valores distintos en el respaldo y en el servidor.\r\n"},
      {"a NULL where the dump has a value", [](fakes::FakeBaseDatos& s) {
         s.contenidos["ventas.clientes"].filas[2][0] = std::nullopt;
       }, "", false, tabla + " tiene valores distintos en el respaldo y en el servidor.\r\n"},
      {"values that cannot be read on the server", [](fakes::FakeBaseDatos& s) {
         s.Falla(Llamada::ExecDirect, FakeBaseDatos::ConexionPerdida(), "ventas", "SELECT * FROM `clientes`");
       }, "", false,
       tabla.substr(0, kSangria.size()) + "No se pudieron leer los valores de la tabla 'ventas.clientes' en el servidor: "
           "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query\r\n"},
      {"a column more on the server than in the dump's CREATE TABLE", [](fakes::FakeBaseDatos& s) {
         s.contenidos["ventas.clientes"] = {{{"id", 4}, {"otra", 12}},
                                            {{std::string("1"), std::nullopt}, {std::string("2"), std::nullopt},
                                             {std::string("3"), std::nullopt}}};
       }, "", false,
       kSangria + "No se pudieron leer los valores de la tabla 'ventas.clientes' en el servidor: La tabla 'clientes' "
                  "tiene 2 columnas en el servidor y 1 en el respaldo.\r\n"},
      {"values the dump's reading cannot tell (a function)", [](fakes::FakeBaseDatos&) {},
       "CREATE DATABASE ventas;\r\nUSE ventas;\r\nCREATE TABLE clientes (\r\n  id int\r\n);\r\n"
       "INSERT INTO clientes VALUES (1),(2),(ABS(-3));\r\n",
       false,
       kSangria + "No se pudieron leer en el respaldo los valores de la tabla 'ventas.clientes' para compararlos con "
                  "los del servidor.\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.perfil.PonContenido(kIni, "[Programa]\r\nProceso actual=1\r\n");
    p.baseDatos.PonBase("ventas", {"clientes"});
    p.baseDatos.filas["ventas.clientes"] = kFilasDump;
    p.baseDatos.contenidos["ventas.clientes"] = ContenidoDump();
    c.prepara(p.baseDatos);
    p.archivos.PonArchivo(kDump, c.dump.empty() ? Dump({{"ventas", {"clientes"}}}) : c.dump);
    EXPECT_EQ(Verifica(), c.resultado);
    EXPECT_EQ(p.archivos.Contenido(kReporte), c.reporte);
    EXPECT_EQ(p.baseDatos.ConexionesVivas(), 0);
    EXPECT_EQ(p.baseDatos.ManejadoresVivos(), 0);
    EXPECT_EQ(p.archivos.ArchivosAbiertos(), 0);
  }
}

// What the new server would refuse or change is neither an error nor an
// alert: the verification passes, each finding is a line of the report after
// the others, with the table named as the server lists it, and the runner
// gets them all; a dump without any writes none.
TEST_F(VerificacionTest, WhatTheNewServerWouldChangeIsNamedAfterTheOtherLines) {
  // The table's dump with these rows (id, importe).
  const auto dump = [](const std::vector<std::pair<const char*, const char*>>& filas) {
    std::string d =
        "CREATE DATABASE ventas;\r\nUSE ventas;\r\n"
        "CREATE TABLE Precios (\r\n  id int(11) NOT NULL auto_increment,\r\n  importe decimal(5,2) default NULL,\r\n"
        "  PRIMARY KEY  (id)\r\n) TYPE=MyISAM;\r\n";
    for (const auto& [id, importe] : filas) d += std::string("INSERT INTO Precios VALUES (") + id + ",'" + importe + "');\r\n";
    return d;
  };
  struct Caso {
    const char* que;
    std::vector<std::pair<const char*, const char*>> filas;
    std::string reporte;
    std::size_t hallazgos;
  };
  const std::string linea = kSangria + "La columna 'ventas.Precios.importe' tiene 2 valores DECIMAL con una cifra "
                            "entera de m\xe1s (en el lugar del signo): el servidor nuevo los recortar\xe1 al mayor valor "
                            "que admite la columna. Por ejemplo, la fila con id = '1'.\r\n" +
                            kSangria + "La columna 'ventas.Precios.id' tiene 1 valor 0 en una columna AUTO_INCREMENT: "
                            "se restaurar\xe1n como 0 (la restauraci\xf3n no los renumera). Por ejemplo, la fila con id = "
                            "'0'.\r\n";
  const std::vector<Caso> casos = {
      {"a sign's place and an id 0", {{"1", "9999.99"}, {"2", "999.99"}, {"0", "10000.00"}}, linea, 2},
      {"none", {{"1", "9.99"}, {"2", "999.99"}, {"3", "-999.99"}}, "", 0},
  };
  // The server's own databases in the same dump: never the application's.
  const std::string propias =
      "CREATE DATABASE mysql;\r\nUSE mysql;\r\nCREATE TABLE db (\r\n  id int(11) NOT NULL auto_increment\r\n) "
      "TYPE=Aria;\r\nINSERT INTO db VALUES (0);\r\n"
      "CREATE DATABASE performance_schema;\r\nUSE performance_schema;\r\nCREATE TABLE accounts (\r\n  USER "
      "char(32)\r\n) ENGINE=PERFORMANCE_SCHEMA;\r\n";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.perfil.PonContenido(kIni, "[Programa]\r\nProceso actual=1\r\n");
    p.baseDatos.PonBase("ventas", {"Precios"});
    p.baseDatos.filas["ventas.Precios"] = 3;
    p.baseDatos.contenidos["ventas.Precios"].columnas = {{"id", 4, "int(11)"}, {"importe", 3, "decimal(5,2)"}};
    for (const auto& [id, importe] : c.filas) {
      p.baseDatos.contenidos["ventas.Precios"].filas.push_back({std::string(id), std::string(importe)});
    }
    p.archivos.PonArchivo(kDump, propias + dump(c.filas));
    EXPECT_TRUE(Verifica());
    EXPECT_FALSE(f.verificacion.HayAlertas);
    EXPECT_EQ(p.archivos.Contenido(kReporte), c.reporte);
    EXPECT_EQ(f.verificacion.Hallazgos.size(), c.hallazgos);
  }
}

// A verification that cannot leave its counts does not vouch for the dump.
TEST_F(VerificacionTest, CountsThatCannotBeWrittenFailTheVerification) {
  Servidor({{"ventas", {"clientes"}}});
  w.archivos.PonArchivo(kDump, Dump({{"ventas", {"clientes"}}}));
  w.archivos.PonArchivo(kFilas, "an earlier run's\r\n", fakes::FakeArchivos::kSoloLectura);
  EXPECT_FALSE(Verifica());
  EXPECT_EQ(w.archivos.Contenido(kReporte), "No se pudo escribir el archivo 'Filas del respaldo.txt'.\r\n");
}

}  // namespace
}  // namespace calverin
