// The check after the restore: the counts the verification left beside the
// dump against the new server's tables, and the report of the differences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "migration/Digesto.h"
#include "migration/Restauracion.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using platform::Control;

const std::string kFilas = "C:\\Calverin\\Filas del respaldo.txt";
const std::string kErrores = "C:\\Calverin\\Errores de la restauraci\xf3n.txt";
const std::string kTitulos = "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\n";
const std::string kSangria = "         ";
const std::string kBitacora = "C:\\Calverin\\Calverin.log";
// The fake clock's date and time, at the start of the log's lines.
const std::string kAhora = "2026-12-16 09:05:07  ";

class RestauracionTest : public ::testing::Test {
 protected:
  RestauracionTest() {
    w.archivos.PonCarpeta("C:\\Calverin");
    w.regional.datos[platform::kLOCALE_STHOUSAND] = ".";
    f.ArchivoIni = L"C:\\Calverin\\Calverin.ini";
    // The new server, as the restore left it.
    w.baseDatos.PonBase("datos1", {"clientes", "facturas"});
    w.baseDatos.PonBase("datos2", {"articulos"});
    w.baseDatos.filas = {{"datos1.clientes", 1500}, {"datos1.facturas", 3000}, {"datos2.articulos", 800}};
  }
  bool Comprueba() { return CompruebaRestauracion(f.ArchivoIni, f); }

  fakes::FakePlataforma w;
  frmCalverin f;
};

TEST_F(RestauracionTest, EveryRowBackNothingToReport) {
  w.archivos.PonArchivo(kFilas, kTitulos + "datos1\tclientes\t1500\t1500\r\ndatos1\tfacturas\t3000\t2999\r\n"
                                           "datos2\tarticulos\t800\t800\r\n");
  w.archivos.PonArchivo(kErrores, "an earlier run's\r\n");
  EXPECT_TRUE(Comprueba());
  EXPECT_FALSE(w.archivos.Existe(kErrores)) << "an earlier report does not stay";
  EXPECT_EQ(w.archivos.Contenido(kBitacora),
            kAhora + "Comprobaci\xF3n de la restauraci\xF3n: 3 tablas comprobadas en el servidor nuevo; 0 diferencias.\r\n");
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  EXPECT_FALSE(w.ventana.cursorEspera);
}

// Counts of no table check nothing: the check says so, and never passes on
// them, whatever the new server holds.
TEST_F(RestauracionTest, CountsOfNoTableCheckNothing) {
  w.archivos.PonArchivo(kFilas, kTitulos);
  EXPECT_FALSE(Comprueba());
  EXPECT_EQ(w.archivos.Contenido(kErrores),
            "No se pudo comprobar la restauraci\xF3n: el archivo 'Filas del respaldo.txt' no tiene ninguna tabla "
            "contada.\r\n");
}

// The digests of a table's rows as the verification writes them in the
// counts, from the old server's values: the table's, and each column's
// separated by commas.
struct DigestosViejos {
  std::string tabla, columnas;
};
DigestosViejos DigestosDe(const fakes::FakeBaseDatos::Contenido& viejo, const std::vector<FormaNormal>& formas) {
  DigestoTabla d(formas);
  d.PorColumna(true);
  for (const auto& fila : viejo.filas) {
    for (const auto& v : fila) {
      if (v) {
        d.Bytes(v->data(), v->size());
        d.FinValor();
      } else {
        d.Nulo();
      }
    }
    d.FinFila();
  }
  auto texto = [](const Digesto& x) {
    const std::wstring t = TextoDigesto(x);
    return std::string(t.begin(), t.end());
  };
  DigestosViejos r{texto(d.Resultado()), ""};
  for (const Digesto& c : d.DigestosColumnas()) r.columnas += (r.columnas.empty() ? "" : ",") + texto(c);
  return r;
}

// A table of n rows, ids from desde on (one INT column).
fakes::FakeBaseDatos::Contenido Ids(int desde, int n) {
  fakes::FakeBaseDatos::Contenido c{{{"id", 4, ""}}, {}, {}, {}, std::nullopt};
  for (int i = desde; i < desde + n; ++i) c.filas.push_back({std::to_string(i)});
  return c;
}
const std::string kTitulosValores = "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en "
                                    "el respaldo\tFormas de las columnas\tValores de cada columna\r\n";
// A table's line of the counts, with the digests of the dump's rows.
std::string LineaConDigesto(const std::string& base, const std::string& tabla, const fakes::FakeBaseDatos::Contenido& respaldo) {
  const DigestosViejos d = DigestosDe(respaldo, {FormaNormal::Entero});
  const std::string n = std::to_string(respaldo.filas.size());
  return base + "\t" + tabla + "\t" + n + "\t" + n + "\t" + d.tabla + "\tE\t" + d.columnas + "\r\n";
}

// The values: for a table with the dump's rows, the new server's digest
// against the dump's in the counts; the columns that differ named when the
// counts hold each column's digest (read on the old server).
TEST_F(RestauracionTest, TheValuesAreTheDumpsOrTheColumnsThatDifferAreNamed) {
  using Contenido = fakes::FakeBaseDatos::Contenido;
  const Contenido viejo = {{{"id", 4}, {"nombre", 12}, {"saldo", 3}},
                           {{std::string("1"), std::string("Mu\xF1oz"), std::string("10.50")},
                            {std::string("2"), std::nullopt, std::string("1234.56")}}};
  const std::vector<FormaNormal> formas = {FormaNormal::Entero, FormaNormal::Bytes, FormaNormal::Decimal};
  // The digests as the verification wrote them, from the old server's values.
  const DigestosViejos d = DigestosDe(viejo, formas);
  const std::string titulos = "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el "
                              "respaldo\tFormas de las columnas\tValores de cada columna\r\n";
  const std::string conColumnas = "datos1\tclientes\t2\t2\t" + d.tabla + "\tEBD\t" + d.columnas + "\r\n";
  const std::string sinColumnas = "datos1\tclientes\t2\t2\t" + d.tabla + "\tEBD\t-\r\n";
  Contenido mojibake = viejo, recortado = viejo, otroOrden = viejo, ceros = viejo;
  mojibake.filas[0][1] = std::string("Mu?oz");
  recortado.filas[1][2] = std::string("999.99");
  std::swap(otroOrden.filas[0], otroOrden.filas[1]);
  ceros.filas[0][0] = std::string("0001");  // the same number, written otherwise
  ceros.filas[0][2] = std::string("10.5");
  struct Caso {
    const char* que;
    std::string filas;
    Contenido nuevo;
    std::string reporte;  // empty: nothing differs
  };
  const std::string tabla = kSangria + "La tabla 'datos1.clientes' tiene valores distintos en el servidor nuevo y en el respaldo";
  const std::vector<Caso> casos = {
      {"the same values", titulos + conColumnas, viejo, ""},
      {"the same values in another order", titulos + conColumnas, otroOrden, ""},
      {"the same numbers written otherwise", titulos + conColumnas, ceros, ""},
      {"accented text read as another character set", titulos + conColumnas, mojibake,
       tabla + " (columnas: nombre). Por ejemplo, la fila con id = '1' en el servidor nuevo.\r\n"},
      {"a DECIMAL clipped", titulos + conColumnas, recortado,
       tabla + " (columnas: saldo). Por ejemplo, la fila con id = '2' en el servidor nuevo.\r\n"},
      {"without the columns' digests, the table alone", titulos + sinColumnas, recortado,
       tabla + ". Por ejemplo, la fila con id = '2' en el servidor nuevo.\r\n"},
      {"a counts file from before the digests: rows only", kTitulos + "datos1\tclientes\t2\t2\r\n", recortado, ""},
      {"values the verification could not read in the dump", titulos + "datos1\tclientes\t2\t2\tdesconocido\t-\t-\r\n",
       viejo,
       kSangria + "No se pudieron comprobar los valores de la tabla 'datos1.clientes': la verificaci\xF3n no pudo "
                  "leerlos en el respaldo.\r\n"},
  };
  // The dump, read again for an example of a row that differs.
  const std::string dump =
      "CREATE DATABASE datos1;\r\nUSE datos1;\r\nCREATE TABLE clientes (\r\n  id int(11),\r\n  nombre varchar(60),\r\n"
      "  saldo decimal(7,2)\r\n) TYPE=MyISAM;\r\nINSERT INTO clientes VALUES (1,'Mu\xF1oz',10.50);\r\n"
      "INSERT INTO clientes VALUES (2,NULL,1234.56);\r\n";
  w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", dump);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    w.baseDatos.filas = {{"datos1.clientes", 2}};
    w.baseDatos.contenidos["datos1.clientes"] = c.nuevo;
    w.archivos.PonArchivo(kFilas, c.filas);
    EXPECT_EQ(Comprueba(), c.reporte.empty());
    EXPECT_EQ(w.archivos.Existe(kErrores) ? w.archivos.Contenido(kErrores) : "", c.reporte);
    EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
    EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
  }
  // A table whose values cannot be read on the new server.
  w.baseDatos.Falla(fakes::FakeBaseDatos::Llamada::ExecDirect, fakes::FakeBaseDatos::ConexionPerdida(), "datos1",
                    "SELECT * FROM `clientes`");
  w.archivos.PonArchivo(kFilas, titulos + conColumnas);
  EXPECT_FALSE(Comprueba());
  EXPECT_EQ(w.archivos.Contenido(kErrores),
            kSangria + "No se pudieron leer los valores de la tabla 'datos1.clientes' en el servidor nuevo: "
                       "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query\r\n");
}

// A difference that a finding of the verification explains says so: the
// finding read again in the dump, for the column that differs (a DECIMAL
// that used the sign's place, clipped), a table that is not there (a name
// the new server reserves); a difference no finding explains, nothing more.
TEST_F(RestauracionTest, AFindingOfTheDumpExplainsTheDifference) {
  using Contenido = fakes::FakeBaseDatos::Contenido;
  const Contenido viejo = {{{"id", 4}, {"nombre", 12}, {"saldo", 3}},
                           {{std::string("1"), std::string("Ana"), std::string("10.50")},
                            {std::string("2"), std::string("Luis"), std::string("9999.99")}}};
  const std::vector<FormaNormal> formas = {FormaNormal::Entero, FormaNormal::Bytes, FormaNormal::Decimal};
  const DigestosViejos d = DigestosDe(viejo, formas);
  w.archivos.PonArchivo(kFilas, "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el "
                                "respaldo\tFormas de las columnas\tValores de cada columna\r\n"
                                "datos1\tclientes\t2\t2\t" + d.tabla + "\tEBD\t" + d.columnas + "\r\n"
                                "datos1\tcondition\t1\t1\r\n");
  w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql",
                        "CREATE DATABASE datos1;\r\nUSE datos1;\r\nCREATE TABLE clientes (\r\n  id int(11),\r\n"
                        "  nombre varchar(60),\r\n  saldo decimal(5,2)\r\n) TYPE=MyISAM;\r\n"
                        "INSERT INTO clientes VALUES (1,'Ana',10.50);\r\nINSERT INTO clientes VALUES (2,'Luis',9999.99);\r\n"
                        "CREATE TABLE condition (\r\n  id int(11)\r\n) TYPE=MyISAM;\r\n"
                        "INSERT INTO condition VALUES (1);\r\n");
  w.baseDatos.filas = {{"datos1.clientes", 2}};
  Contenido recortado = viejo;
  recortado.filas[1][2] = std::string("999.99");
  Contenido otroNombre = viejo;
  otroNombre.filas[0][1] = std::string("Ana Mar\xED" "a");
  const std::string tabla =
      kSangria + "La tabla 'datos1.clientes' tiene valores distintos en el servidor nuevo y en el respaldo";
  const std::string sinTabla = kSangria + "La tabla 'datos1.condition' no se encuentra en el servidor nuevo. Lo "
                               "explica: El nombre de la tabla 'datos1.condition' es una palabra que el servidor "
                               "nuevo reserva: la tabla no se podr\xE1 crear en el servidor nuevo, ni restaurar sus "
                               "filas.\r\n";
  struct Caso {
    const char* que;
    Contenido nuevo;
    std::string reporte;
  };
  const Caso casos[] = {
      {"the clipped column, explained", recortado,
       tabla + " (columnas: saldo). Por ejemplo, la fila con id = '2' en el servidor nuevo. Lo explica: La columna "
               "'datos1.clientes.saldo' tiene 1 valor DECIMAL con una cifra entera de m\xE1s (en el lugar del "
               "signo): el servidor nuevo los recortar\xE1 al mayor valor que admite la columna.\r\n" + sinTabla},
      {"another column: nothing explains it", otroNombre,
       tabla + " (columnas: nombre). Por ejemplo, la fila con id = '1' en el servidor nuevo.\r\n" + sinTabla},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    w.baseDatos.contenidos["datos1.clientes"] = c.nuevo;
    EXPECT_FALSE(Comprueba());
    EXPECT_EQ(w.archivos.Contenido(kErrores), c.reporte);
  }
}

// While the tables are checked, the status names each one and, under it, the
// tables checked against their number in the counts file, with the bar at
// the share; both go when the check ends.
TEST_F(RestauracionTest, TheTablesCheckedAgainstTheirNumber) {
  w.archivos.PonArchivo(kFilas, kTitulos + "datos1\tclientes\t1500\t1500\r\ndatos1\tfacturas\t3000\t3000\r\n"
                                           "datos2\tarticulos\t800\t800\r\n");
  std::vector<std::wstring> textos;
  std::vector<int> barras;
  w.ventana.alCeder = [&] {
    textos.push_back(w.ventana.Texto(Control::Label1));
    barras.push_back(w.ventana.Visible(Control::barProgreso) ? w.ventana.Posicion(Control::barProgreso) : -1);
  };
  EXPECT_TRUE(Comprueba());
  const std::wstring c = L"Comprobando la restauraci\u00f3n: ";
  EXPECT_EQ(textos, (std::vector<std::wstring>{
                        c + L"datos1.clientes\r\nTablas: 1 de 3 \u00b7 33 % \u00b7 calculando\u2026",
                        c + L"datos1.facturas\r\nTablas: 2 de 3 \u00b7 66 % \u00b7 calculando\u2026",
                        c + L"datos2.articulos\r\nTablas: 3 de 3 \u00b7 99 % \u00b7 calculando\u2026"}));
  EXPECT_EQ(barras, (std::vector<int>{33, 66, 99}));
  EXPECT_FALSE(w.ventana.Visible(Control::barProgreso));
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

// Compared with the dump's rows, which are what the restore had to bring.
TEST_F(RestauracionTest, EachDifferenceIsALine) {
  w.baseDatos.Falla(fakes::FakeBaseDatos::Llamada::ExecDirect, fakes::FakeBaseDatos::ConexionPerdida(), "datos2",
                    "SELECT COUNT(*) FROM `articulos`");
  w.archivos.PonArchivo(kFilas, kTitulos +
                                    "datos1\tclientes\t1500\t1500\r\n"
                                    "datos1\tfacturas\t3001\t3001\r\n"
                                    "datos1\tpagos\t10\t10\r\n"
                                    "datos2\tarticulos\t800\t800\r\n"
                                    "datos3\tt\t0\t0\r\n"
                                    "datos3\tu\t0\t0\r\n");
  EXPECT_FALSE(Comprueba());
  // Users read it from Explorer without elevation; only the administrators change it.
  EXPECT_EQ(w.archivos.ProteccionDe(kErrores), fakes::FakeArchivos::Proteccion::LecturaUsuarios);
  EXPECT_EQ(w.archivos.Contenido(kErrores),
            kSangria + "La tabla 'datos1.facturas' no tiene en el servidor nuevo las filas del respaldo: 3.000 en el "
                       "servidor nuevo, 3.001 en el respaldo.\r\n" +
                kSangria + "La tabla 'datos1.pagos' no se encuentra en el servidor nuevo.\r\n" + kSangria +
                "No se pudieron contar las filas de la tabla 'datos2.articulos' en el servidor nuevo: "
                "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query\r\n"
                "La base de datos 'datos3' no se pudo abrir en el servidor nuevo: [MySQL][ODBC 3.51 Driver]Unknown "
                "database 'datos3'\r\n" +
                kSangria + "La tabla 'datos3.t' no se pudo comprobar.\r\n" + kSangria +
                "La tabla 'datos3.u' no se pudo comprobar.\r\n");
  EXPECT_EQ(w.archivos.Contenido(kBitacora),
            kAhora + "Comprobaci\xF3n de la restauraci\xF3n: 6 tablas comprobadas en el servidor nuevo; 6 diferencias "
                     "(en el archivo Errores de la restauraci\xF3n.txt).\r\n");
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
}

// Without the verification's counts nothing can be vouched for.
TEST_F(RestauracionTest, NoCountsNoPass) {
  for (const char* contenido : {static_cast<const char*>(nullptr), "datos1\tclientes\r\n"}) {
    if (contenido) w.archivos.PonArchivo(kFilas, contenido);
    EXPECT_FALSE(Comprueba());
    const std::string reporte = w.archivos.Contenido(kErrores);
    EXPECT_EQ(reporte.rfind("No se pudieron leer las filas que la verificaci\xf3n cont\xf3 en el respaldo (archivo "
                            "'Filas del respaldo.txt'): ",
                            0),
              0u)
        << reporte;
    EXPECT_NE(reporte.find("Verifique el respaldo antes de restaurar. Para hacerlo en modo manual: "),
              std::string::npos);
  }
}

// No server at all: every table is told, nothing passes.
TEST_F(RestauracionTest, NoServer) {
  w.baseDatos.enMarcha = false;
  w.archivos.PonArchivo(kFilas, kTitulos + "datos1\tclientes\t1500\t1500\r\n");
  EXPECT_FALSE(Comprueba());
  const std::string reporte = w.archivos.Contenido(kErrores);
  EXPECT_EQ(reporte.rfind("La base de datos 'datos1' no se pudo abrir en el servidor nuevo: ", 0), 0u) << reporte;
  EXPECT_NE(reporte.find("La tabla 'datos1.clientes' no se pudo comprobar."), std::string::npos);
}

// Before a restore: what the new server holds of the counted databases,
// told by the server's error numbers whatever the language of its messages;
// whatever else keeps a count from being made cannot be told.
TEST_F(RestauracionTest, WhereTheNewServerStands) {
  using E = EstadoRestauracion;
  using D = fakes::FakeBaseDatos::Diagnostico;
  using L = fakes::FakeBaseDatos::Llamada;
  const std::string filas = kTitulos + "datos1\tclientes\t1500\t1500\r\ndatos1\tfacturas\t3000\t3000\r\n"
                                       "datos2\tarticulos\t800\t800\r\n";
  struct Caso {
    const char* nombre;
    std::function<void(fakes::FakePlataforma&)> prepara;
    E estado;
    std::vector<std::wstring> conFilas;
    std::string motivo;  // the start of it
  };
  auto vacio = [](fakes::FakePlataforma& p) {  // a new server without the dump's data
    p.baseDatos.PonBase("otra", {"t"});
    p.baseDatos.filas = {{"otra.t", 5}};
  };
  const Caso casos[] = {
      {"every row there", [](fakes::FakePlataforma&) {}, E::Completa, {}, ""},
      {"one table short", [](fakes::FakePlataforma& p) { p.baseDatos.filas["datos1.facturas"] = 2999; }, E::Parcial,
       {L"datos1", L"datos2"}, ""},
      {"a table not there yet", [](fakes::FakePlataforma& p) { p.baseDatos.PonBase("datos2", {}); }, E::Parcial,
       {L"datos1"}, ""},
      {"none of it there", vacio, E::Ninguna, {}, ""},
      {"the databases there without a row",
       [&](fakes::FakePlataforma& p) {
         vacio(p);
         p.baseDatos.PonBase("datos1", {"clientes", "facturas"});
       },
       E::Ninguna, {}, ""},
      {"messages in Spanish: not there is still not there, and rows are rows",
       [&](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::ExecDirect, D{"42S02", 1146, "La tabla 'datos1.facturas' no existe"}, "datos1",
                           "SELECT COUNT(*) FROM `facturas`");
         p.baseDatos.Falla(L::DriverConnect, D{"42000", 1049, "Base de datos desconocida 'datos2'"}, "datos2");
       },
       E::Parcial, {L"datos1"}, ""},
      {"messages in Spanish, nothing there yet",
       [&](fakes::FakePlataforma& p) {
         vacio(p);
         p.baseDatos.PonBase("datos1", {"clientes", "facturas"});
         p.baseDatos.Falla(L::ExecDirect, D{"42S02", 1146, "La tabla 'datos1.clientes' no existe"}, "datos1",
                           "SELECT COUNT(*) FROM `clientes`");
         p.baseDatos.Falla(L::DriverConnect, D{"42000", 1049, "Base de datos desconocida 'datos2'"}, "datos2");
       },
       E::Ninguna, {}, ""},
      {"a crashed table, in words that look like not there",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::ExecDirect,
                           D{"HY000", 1194, "Table 'facturas' is marked as crashed and doesn't exist any more"},
                           "datos1", "SELECT COUNT(*) FROM `facturas`");
       },
       E::Desconocido, {}, "no se pudieron contar las filas de la tabla 'datos1.facturas': "},
      {"a database refused in words that look like unknown",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::DriverConnect, D{"42000", 1044, "Access denied: Unknown database 'datos2' for you"},
                           "datos2");
       },
       E::Desconocido, {}, "no se pudieron contar las filas de la tabla 'datos2.articulos': "},
      {"the server down", [](fakes::FakePlataforma& p) { p.baseDatos.enMarcha = false; }, E::Desconocido, {},
       "no se pudieron contar las filas de la tabla 'datos1.clientes': "},
      {"the driver missing", [](fakes::FakePlataforma& p) { p.baseDatos.controladores.clear(); }, E::Desconocido,
       {}, "no se pudieron contar las filas de la tabla 'datos1.clientes': "},
      {"the counts unreadable",
       [](fakes::FakePlataforma& p) { p.archivos.PonArchivo(kFilas, "no es un archivo de filas\r\n"); },
       E::Desconocido, {},
       "no se pudieron leer las filas que la verificaci\xf3n cont\xf3 en el respaldo (archivo 'Filas del respaldo.txt'): "},
      {"no counts", [](fakes::FakePlataforma& p) { p.archivos.DeleteFileA(kFilas); }, E::Desconocido, {},
       "no se pudieron leer las filas"},
      // Counts of no table (an earlier version's, or a file made by hand)
      // prove nothing either way: no restore is checked against them.
      {"empty counts cannot tell",
       [](fakes::FakePlataforma& p) { p.archivos.PonArchivo(kFilas, kTitulos); }, E::Desconocido, {},
       "el archivo 'Filas del respaldo.txt' no tiene ninguna tabla contada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.archivos.PonArchivo(kFilas, filas);
    p.baseDatos.PonBase("datos1", {"clientes", "facturas"});
    p.baseDatos.PonBase("datos2", {"articulos"});
    p.baseDatos.filas = {{"datos1.clientes", 1500}, {"datos1.facturas", 3000}, {"datos2.articulos", 800}};
    c.prepara(p);
    const ExamenRestauracion x = ExaminaRestauracion(f.ArchivoIni);
    EXPECT_EQ(x.estado, c.estado);
    EXPECT_EQ(x.conFilas, c.conFilas);
    std::string motivo;
    for (wchar_t ch : x.motivo) motivo += static_cast<char>(ch < 256 ? ch : '?');
    if (c.motivo.empty()) {
      EXPECT_TRUE(x.motivo.empty()) << motivo;
    } else {
      EXPECT_EQ(motivo.rfind(c.motivo, 0), 0u) << motivo;
    }
    EXPECT_EQ(p.baseDatos.ConexionesVivas(), 0);
    for (const auto& e : p.baseDatos.ejecutadas) EXPECT_EQ(e.sentencia.rfind("DROP", 0), std::string::npos);
  }
}

// A database goes only when everything it holds is the dump's: every table
// one of the dump's counts (in any case), none with more rows than the dump.
// Anything else keeps it, and then nothing at all is dropped.
TEST_F(RestauracionTest, ADatabaseIsDroppedOnlyWithProof) {
  using D = fakes::FakeBaseDatos::Diagnostico;
  using L = fakes::FakeBaseDatos::Llamada;
  struct Caso {
    const char* nombre;
    std::function<void(fakes::FakePlataforma&)> prepara;
    std::vector<std::wstring> bases;
    std::vector<std::wstring> rechazos;
    bool motivo;
  };
  const Caso casos[] = {
      {"ours, broken off", [](fakes::FakePlataforma&) {}, {L"datos1", L"datos2"}, {}, false},
      {"the server lists the tables in lower case",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.PonBase("datos2", {"ARTICULOS"});
         p.baseDatos.filas["datos2.ARTICULOS"] = 10;
       },
       {L"datos1", L"datos2"}, {}, false},
      {"a table added by hand",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.PonBase("datos1", {"clientes", "facturas", "notas"});
         p.baseDatos.filas["datos1.notas"] = 0;
       },
       {L"datos2"}, {L"La tabla 'datos1.notas' no est\u00e1 en el respaldo."}, false},
      {"rows added after the dump's",
       [](fakes::FakePlataforma& p) { p.baseDatos.filas["datos2.articulos"] = 801; },
       {L"datos1"},
       {L"La tabla 'datos2.articulos' tiene m\u00e1s filas en el servidor nuevo que en el respaldo: 801 en el "
        L"servidor nuevo, 800 en el respaldo."},
       false},
      {"the tables cannot be listed",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::ExecDirect, D{"HY000", 1030, "Got error 28 from storage engine"}, "datos2",
                           "Show tables");
       },
       {L"datos1"}, {}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.archivos.PonArchivo(kFilas, kTitulosValores + LineaConDigesto("datos1", "clientes", Ids(1, 1500)) +
                                      LineaConDigesto("datos1", "facturas", Ids(1, 3000)) +
                                      LineaConDigesto("datos2", "articulos", Ids(1, 800)));
    // What a restore broken off in datos2 left.
    p.baseDatos.contenidos = {{"datos1.clientes", Ids(1, 1500)}, {"datos1.facturas", Ids(1, 3000)},
                              {"datos2.articulos", Ids(1, 10)}};
    p.baseDatos.PonBase("datos1", {"clientes", "facturas"});
    p.baseDatos.PonBase("datos2", {"articulos"});
    p.baseDatos.PonBase("otra", {"t"});
    p.baseDatos.filas = {{"datos1.clientes", 1500}, {"datos1.facturas", 3000}, {"datos2.articulos", 10},
                         {"otra.t", 7}};
    c.prepara(p);
    const Descarte d = PruebaDescarte(f.ArchivoIni);
    EXPECT_EQ(d.bases, c.bases);
    EXPECT_EQ(d.rechazos, c.rechazos);
    EXPECT_EQ(!d.motivo.empty(), c.motivo);
    EXPECT_EQ(d.Aprobado(), c.rechazos.empty() && !c.motivo);
    // The drop holds to the same proof: refused, nothing goes.
    EXPECT_EQ(DescartaRestauracion(f.ArchivoIni, d.bases), d.Aprobado());
    std::vector<std::string> dropped;
    for (const auto& e : p.baseDatos.ejecutadas) {
      if (e.sentencia.rfind("DROP", 0) == 0) dropped.push_back(e.sentencia);
    }
    if (d.Aprobado()) {
      EXPECT_EQ(dropped, (std::vector<std::string>{"DROP DATABASE `datos1`", "DROP DATABASE `datos2`"}));
      EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni).estado, EstadoRestauracion::Ninguna);
    } else {
      EXPECT_TRUE(dropped.empty());
    }
    EXPECT_EQ(p.baseDatos.filas["otra.t"], 7);
    EXPECT_EQ(p.baseDatos.ConexionesVivas(), 0);
  }
}

// The drop is for the databases the user was shown, proven again at once:
// a list that is not the proof's drops nothing; the server's own "mysql"
// is never one of them.
TEST_F(RestauracionTest, TheDropHoldsToWhatWasShown) {
  w.archivos.PonArchivo(kFilas, kTitulosValores + LineaConDigesto("datos1", "clientes", Ids(1, 1500)) +
                                    LineaConDigesto("datos1", "facturas", Ids(1, 3000)) +
                                    LineaConDigesto("datos2", "articulos", Ids(1, 900)) + "mysql\tuser\t5\t5\tdesconocido\t-\t-\r\n");
  w.baseDatos.contenidos = {{"datos1.clientes", Ids(1, 1500)}, {"datos1.facturas", Ids(1, 3000)}};
  w.baseDatos.filas["mysql.user"] = 3;
  EXPECT_FALSE(DescartaRestauracion(f.ArchivoIni, {L"datos1"}));
  const Descarte d = PruebaDescarte(f.ArchivoIni);
  EXPECT_FALSE(d.Aprobado());
  ASSERT_EQ(d.rechazos.size(), 1u);
  EXPECT_NE(d.rechazos[0].find(L"'mysql'"), std::wstring::npos);
  EXPECT_FALSE(DescartaRestauracion(f.ArchivoIni, d.bases));
  for (const auto& e : w.baseDatos.ejecutadas) EXPECT_EQ(e.sentencia.rfind("DROP", 0), std::string::npos);
}

// The drop's proof looks past the counts: a table the restore finished must
// hold the dump's values (its digest against the counts'), and a digest that
// cannot be told keeps its database; a database with stored routines or
// triggers (which no 4.0 dump brings) is someone's work and is kept; an old
// server that knows neither cannot tell, and nothing goes.
TEST_F(RestauracionTest, TheDropsProofComparesValuesAndSeesRoutines) {
  using D = fakes::FakeBaseDatos::Diagnostico;
  using L = fakes::FakeBaseDatos::Llamada;
  const std::string lineaClientes = LineaConDigesto("datos1", "clientes", Ids(1, 1500));
  struct Caso {
    const char* nombre;
    std::function<void(fakes::FakePlataforma&)> prepara;
    std::string clientes;  // the counts' line of datos1.clientes
    std::vector<std::wstring> bases;
    std::vector<std::wstring> rechazos;
    bool motivo;
  };
  const std::wstring filasPero = L"La tabla 'datos1.clientes' tiene las filas del respaldo, pero ";
  const Caso casos[] = {
      {"the dump's rows and values", [](fakes::FakePlataforma&) {}, lineaClientes, {L"datos1", L"datos2"}, {}, false},
      {"the dump's number of rows, other values",
       [](fakes::FakePlataforma& p) { p.baseDatos.contenidos["datos1.clientes"] = Ids(2, 1500); }, lineaClientes,
       {L"datos2"}, {filasPero + L"sus valores no son los del respaldo."}, false},
      {"counts from before the digests", [](fakes::FakePlataforma&) {}, "datos1\tclientes\t1500\t1500\r\n",
       {L"datos2"},
       {filasPero + L"no se puede saber si sus valores son los del respaldo: el archivo 'Filas del respaldo.txt' no "
                    L"tiene el digesto de sus valores."},
       false},
      {"values the verification could not read", [](fakes::FakePlataforma&) {},
       "datos1\tclientes\t1500\t1500\tdesconocido\t-\t-\r\n", {L"datos2"},
       {filasPero + L"no se puede saber si sus valores son los del respaldo: la verificaci\u00f3n no pudo leerlos en el "
                    L"respaldo."},
       false},
      {"values that cannot be read on the new server",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::ExecDirect, D{"HY000", 1030, "Got error 28 from storage engine"}, "datos1",
                           "SHOW COLUMNS FROM `clientes`");
       },
       lineaClientes, {L"datos2"},
       {filasPero + L"no se pudieron leer sus valores en el servidor nuevo: Got error 28 from storage engine"}, false},
      {"a trigger", [](fakes::FakePlataforma& p) { p.baseDatos.disparadores["datos1"] = {"alta_cliente"}; },
       lineaClientes, {L"datos2"},
       {L"La base de datos 'datos1' tiene el disparador 'alta_cliente', que un respaldo del servidor anterior no "
        L"trae: es trabajo de alguien."},
       false},
      {"a procedure and a function",
       [](fakes::FakePlataforma& p) { p.baseDatos.rutinas["datos2"] = {"PROCEDURE\tcierre", "FUNCTION\tiva"}; },
       lineaClientes, {L"datos1"},
       {L"La base de datos 'datos2' tiene el procedimiento 'cierre', la funci\u00f3n 'iva', que un respaldo del "
        L"servidor anterior no trae: es trabajo de alguien."},
       false},
      {"a server that knows no triggers cannot tell",
       [](fakes::FakePlataforma& p) { p.baseDatos.controlador351 = true; }, lineaClientes, {}, {}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.archivos.PonArchivo(kFilas, kTitulosValores + c.clientes + LineaConDigesto("datos1", "facturas", Ids(1, 30)) +
                                      LineaConDigesto("datos2", "articulos", Ids(1, 800)));
    // What a restore broken off in datos2 left.
    p.baseDatos.PonBase("datos1", {"clientes", "facturas"});
    p.baseDatos.PonBase("datos2", {"articulos"});
    p.baseDatos.contenidos = {{"datos1.clientes", Ids(1, 1500)}, {"datos1.facturas", Ids(1, 30)},
                              {"datos2.articulos", Ids(1, 10)}};
    p.baseDatos.filas = {{"datos1.clientes", 1500}, {"datos1.facturas", 30}, {"datos2.articulos", 10}};
    c.prepara(p);
    const Descarte d = PruebaDescarte(f.ArchivoIni);
    EXPECT_EQ(d.bases, c.bases);
    EXPECT_EQ(d.rechazos, c.rechazos);
    EXPECT_EQ(!d.motivo.empty(), c.motivo);
    EXPECT_EQ(DescartaRestauracion(f.ArchivoIni, d.bases), d.Aprobado());
    std::size_t drops = 0;
    for (const auto& e : p.baseDatos.ejecutadas) drops += e.sentencia.rfind("DROP", 0) == 0 ? 1 : 0;
    EXPECT_EQ(drops, d.Aprobado() ? 2u : 0u);
    EXPECT_EQ(p.baseDatos.ConexionesVivas(), 0);
  }
}

// What kept the new server's state from being told, by the SQLSTATE and the
// native number whatever the words: the counts, the driver, a server that
// does not answer, or anything else the server refused. The drop's proof
// tells the same.
TEST_F(RestauracionTest, WhatKeepsTheStateFromBeingTold) {
  using C = CausaDesconocida;
  using D = fakes::FakeBaseDatos::Diagnostico;
  using L = fakes::FakeBaseDatos::Llamada;
  struct Caso {
    const char* nombre;
    std::function<void(fakes::FakePlataforma&)> prepara;
    C causa;
  };
  const Caso casos[] = {
      {"no counts", [](fakes::FakePlataforma& p) { p.archivos.DeleteFileA(kFilas); }, C::Filas},
      {"counts unreadable", [](fakes::FakePlataforma& p) { p.archivos.PonArchivo(kFilas, "otra cosa\r\n"); }, C::Filas},
      {"no driver of that name", [](fakes::FakePlataforma& p) { p.baseDatos.controladores.clear(); }, C::Controlador},
      {"the driver manager in Spanish",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::DriverConnect, D{"IM002", 0, "No se encuentra el nombre del origen de datos"});
       },
       C::Controlador},
      {"the server stopped", [](fakes::FakePlataforma& p) { p.baseDatos.enMarcha = false; }, C::SinRespuesta},
      {"no server on that host, in Spanish",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::DriverConnect, D{"HY000", 2005, "Servidor MySQL desconocido 'nuevo'"});
       },
       C::SinRespuesta},
      {"the link lost on a count",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::ExecDirect, D{"08S01", 2013, "Conexi\xf3n perdida"}, "datos1",
                           "SELECT COUNT(*) FROM `clientes`");
       },
       C::SinRespuesta},
      {"a crashed table",
       [](fakes::FakePlataforma& p) {
         p.baseDatos.Falla(L::ExecDirect, D{"HY000", 1194, "Table 'facturas' is marked as crashed"}, "datos1",
                           "SELECT COUNT(*) FROM `facturas`");
       },
       C::Otra},
      {"root refused",
       [](fakes::FakePlataforma& p) { p.baseDatos.claveRoot = "otra"; }, C::Otra},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.archivos.PonArchivo(kFilas, kTitulos + "datos1\tclientes\t1500\t1500\r\ndatos1\tfacturas\t3000\t3000\r\n");
    p.baseDatos.PonBase("datos1", {"clientes", "facturas"});
    p.baseDatos.filas = {{"datos1.clientes", 1500}, {"datos1.facturas", 10}};
    c.prepara(p);
    const ExamenRestauracion x = ExaminaRestauracion(f.ArchivoIni);
    EXPECT_EQ(x.estado, EstadoRestauracion::Desconocido);
    EXPECT_EQ(x.causa, c.causa);
    const Descarte d = PruebaDescarte(f.ArchivoIni);
    EXPECT_FALSE(d.motivo.empty());
    EXPECT_EQ(d.causa, c.causa);
    EXPECT_EQ(p.baseDatos.ConexionesVivas(), 0);
  }
}

}  // namespace
}  // namespace calverin
