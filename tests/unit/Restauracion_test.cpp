// The check after the restore: the counts the verification left beside the
// dump against the new server's tables, and the report of the differences.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "migration/Restauracion.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

const std::string kFilas = "C:\\Calverin\\Filas del respaldo.txt";
const std::string kErrores = "C:\\Calverin\\Errores de la restauraci\xf3n.txt";
const std::string kTitulos = "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\n";
const std::string kSangria = "         ";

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
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  EXPECT_FALSE(w.ventana.cursorEspera);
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
    EXPECT_NE(reporte.find("Ejecute en modo manual el paso \"Verificar respaldo\" antes de restaurar.\r\n"),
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

// Before a restore: what the new server holds of the counted databases.
TEST_F(RestauracionTest, WhereTheNewServerStands) {
  const std::string filas = kTitulos + "datos1\tclientes\t1500\t1500\r\ndatos1\tfacturas\t3000\t3000\r\n"
                                       "datos2\tarticulos\t800\t800\r\n";
  w.archivos.PonArchivo(kFilas, filas);
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Completa);
  w.baseDatos.filas["datos1.facturas"] = 2999;
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Parcial);
  w.baseDatos.filas["datos1.facturas"] = 3000;
  w.baseDatos.PonBase("datos2", {});  // its table not there yet
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Parcial);

  fakes::FakePlataforma nuevo;  // a new server without them
  nuevo.archivos.PonCarpeta("C:\\Calverin");
  nuevo.archivos.PonArchivo(kFilas, filas);
  nuevo.baseDatos.PonBase("otra", {"t"});
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Ninguna);
  nuevo.baseDatos.PonBase("datos1", {"clientes", "facturas"});  // there, but not a row yet
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Ninguna);
  nuevo.archivos.PonArchivo(kFilas, "no es un archivo de filas\r\n");
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Ninguna) << "nothing to tell";
  EXPECT_EQ(nuevo.baseDatos.ConexionesVivas(), 0);
}

// Only the counted databases go; the server's others stay.
TEST_F(RestauracionTest, TheCountedDatabasesAreDroppedAndNoOther) {
  w.baseDatos.PonBase("otra", {"t"});
  w.archivos.PonArchivo(kFilas, kTitulos + "datos1\tclientes\t1500\t1500\r\ndatos2\tarticulos\t800\t800\r\n"
                                           "datos9\tx\t1\t1\r\n");
  EXPECT_TRUE(DescartaRestauracion(f.ArchivoIni));
  std::vector<std::string> dropped;
  for (const auto& e : w.baseDatos.ejecutadas) {
    if (e.sentencia.rfind("DROP", 0) == 0) dropped.push_back(e.sentencia);
  }
  EXPECT_EQ(dropped, (std::vector<std::string>{"DROP DATABASE `datos1`", "DROP DATABASE `datos2`"}));
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Ninguna);
  w.archivos.PonArchivo(kFilas, kTitulos + "otra\tt\t0\t0\r\n");
  EXPECT_EQ(ExaminaRestauracion(f.ArchivoIni), EstadoRestauracion::Completa) << "otra is still there";
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
}

}  // namespace
}  // namespace calverin
