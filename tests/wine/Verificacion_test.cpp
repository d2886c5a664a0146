// The database component and the dump verification over the real ODBC of
// Wine, which reaches the host's unixODBC, the MariaDB ODBC driver (registered
// under the old driver's name) and the MariaDB server that the test run
// started (mariadb-start.sh: $CALVERIN_WINE_DIR/mariadb, table names in lower
// case as on Windows). Files, profile and code page are the real adapters.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "wine/Fixtures.h"
#include "wine/VentanaAnotadora.h"
#include "win32/ArchivosWin32.h"
#include "win32/BaseDatosWin32.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/PerfilWin32.h"
#include "win32/RegionalWin32.h"
#include "wizard/frmCalverin.h"

namespace calverin::pruebas {

namespace {

std::wstring Ancho(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string LeeArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void EscribeArchivo(const std::string& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A file of the test server's folder, by its Linux path seen from Wine.
std::string DelServidor(const std::string& nombre) {
  const char* dir = std::getenv("CALVERIN_WINE_DIR");
  std::string r = std::string("Z:") + (dir ? dir : "") + "/mariadb/" + nombre;
  for (auto& c : r) c = c == '/' ? '\\' : c;
  return r;
}

std::string Puerto(const char* archivo) {
  std::string p = LeeArchivo(DelServidor(archivo));
  while (!p.empty() && (p.back() == '\n' || p.back() == '\r')) p.pop_back();
  return p;
}

class VerificacionWine : public ::testing::Test {
 protected:
  void SetUp() override {
    puerto_ = Puerto("puerto");
    ASSERT_FALSE(puerto_.empty()) << "the test server is not running (" << DelServidor("puerto") << ")";
    carpeta_ = std::make_unique<CarpetaTemporal>("calverin-bd-");
    programa_ = std::make_unique<ProgramaEnCarpeta>(Ancho(carpeta_->Ruta()));
    // Only the ports that the database component and the verification use.
    plataforma_ = std::make_unique<GuardaPlataforma>(
        [this](platform::Plataforma& p) {
          p.paginaCodigos = &paginaCodigos_;
          p.perfil = &perfil_;
          p.archivos = &archivos_;
          p.baseDatos = &baseDatos_;
          p.regional = &regional_;
          p.ventana = &ventana;
          p.programa = programa_.get();
        },
        GuardaPlataforma::Base::Vacia);

    f.ArchivoIni = Ancho(Ruta("Calverin.ini"));
    Ajustes(puerto_);
  }
  void TearDown() override {
    plataforma_.reset();
    carpeta_.reset();
  }

  std::string Ruta(const std::string& nombre) const { return carpeta_->Ruta(nombre); }

  void Ajustes(const std::string& puerto) {
    EscribeArchivo(Ruta("Calverin.ini"), "[Programa]\r\nProceso actual=1\r\nProceso autom\xe1tico=S\r\n"
                                         "[BaseDatos]\r\nPuerto=" + puerto + "\r\n");
  }
  std::string Ini(const char* clave) {
    char v[64] = {};
    GetPrivateProfileStringA("Programa", clave, "", v, sizeof v, Ruta("Calverin.ini").c_str());
    return v;
  }

  // A statement that returns no rows, on a connection to the database.
  void Ejecuta(BasesDD& bdd, const std::wstring& base, const std::wstring& sentencia) {
    Conexion cn;
    ASSERT_TRUE(bdd.AbrirBdD(base, cn)) << "database " << std::string(base.begin(), base.end());
    cn.Execute(sentencia);
    bdd.CierraBdD(cn);
  }

  static std::vector<std::wstring> Filas(RecordSet rs) {
    std::vector<std::wstring> r;
    for (; !rs.Eof(); rs.MoveNext()) r.push_back(rs.Fields(0).Value());
    return r;
  }

  VentanaAnotadora ventana;
  frmCalverin f;
  std::string puerto_;

 private:
  win32::PaginaCodigosWin32 paginaCodigos_;
  win32::PerfilWin32 perfil_;
  win32::ArchivosWin32 archivos_;
  win32::BaseDatosWin32 baseDatos_;
  win32::RegionalWin32 regional_;
  std::unique_ptr<CarpetaTemporal> carpeta_;
  std::unique_ptr<ProgramaEnCarpeta> programa_;
  std::unique_ptr<GuardaPlataforma> plataforma_;
};

// The databases of the application, made on the server for the test.
struct BaseDePrueba {
  std::wstring nombre;
  std::vector<std::wstring> tablas;
};
const std::vector<BaseDePrueba> kBases = {
    {L"Ventas", {L"clientes", L"Facturas", L"pagos"}},
    {L"compras", {L"proveedores"}},
    {L"nomina", {L"empleados"}},
    {L"temporalita_2009", {L"x"}},
};

TEST_F(VerificacionWine, ReportsTheTableAndTheDatabaseLeftOutOfTheDump) {
  BasesDD bdd(LeeConfiguracionBdD(f.ArchivoIni));
  for (const auto& b : kBases) {
    Ejecuta(bdd, L"mysql", L"DROP DATABASE IF EXISTS " + b.nombre);
    Ejecuta(bdd, L"mysql", L"CREATE DATABASE " + b.nombre);
    for (const auto& t : b.tablas) Ejecuta(bdd, b.nombre, L"CREATE TABLE " + t + L" (id INT NOT NULL PRIMARY KEY)");
  }
  // As many rows on the server as the dump's one long INSERT holds.
  Ejecuta(bdd, L"ventas", L"INSERT INTO clientes SELECT seq FROM seq_0_to_300000");

  // The dump in the old dump program's form, from what the server lists,
  // without the database nomina and the table ventas.pagos. Its lines end in
  // CR LF, LF or CR, and one INSERT runs to megabytes.
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));
  std::string dump = "-- MySQL dump 9.10\r\n--\r\n-- Host: localhost    Database: \r\n";
  int n = 0;
  for (const std::wstring& base : Filas(cn.Execute(L"Show databases"))) {
    if (base == L"nomina") continue;
    const std::string b(base.begin(), base.end());
    dump += "\r\n--\r\n-- Current Database: " + b + "\n--\n\nCREATE DATABASE /*!32312 IF NOT EXISTS*/ " + b +
            ";\r\n\r\nUSE " + b + ";\r";
    Conexion tablas;
    ASSERT_TRUE(bdd.AbrirBdD(base, tablas));
    for (const std::wstring& tabla : Filas(tablas.Execute(L"Show tables"))) {
      if (base == L"ventas" && tabla == L"pagos") continue;
      const std::string t(tabla.begin(), tabla.end());
      const char* fin[] = {"\r\n", "\n", "\r"};
      const std::string e = fin[n++ % 3];
      dump += e + "CREATE TABLE " + t + " (" + e + "  id int(11) NOT NULL default '0'," + e + "  PRIMARY KEY  (id)" + e +
              ") TYPE=MyISAM;" + e;
      if (t == "clientes") {
        dump += "INSERT INTO clientes VALUES ";
        for (int i = 0; i < 300000; ++i) dump += "(" + std::to_string(i) + "),";
        dump += "(300000);" + e;
      }
    }
  }
  bdd.CierraBdD(cn);
  ASSERT_GT(dump.size(), 2000000u);
  EscribeArchivo(Ruta("RespaldoQMV.sql"), dump);

  EXPECT_FALSE(VerificaRespaldo(f.ArchivoIni, f.verificacion, f));

  EXPECT_TRUE(f.verificacion.HayAlertas);
  EXPECT_EQ(LeeArchivo(Ruta("Errores del respaldo.txt")),
            "La base de datos 'nomina' no se encuentra en el respaldo.\r\n"
            "         La tabla 'ventas.pagos' no se encuentra en el respaldo.\r\n");
  EXPECT_EQ(Ini("Proceso autom\xe1tico"), "N");
  EXPECT_EQ(Ini("Proceso actual"), "0");
  for (const auto& m : ventana.mensajes) ADD_FAILURE() << std::string(m.texto.begin(), m.texto.end());
  // A verification that failed leaves no counts to check a restore against.
  EXPECT_FALSE(std::ifstream(Ruta("Filas del respaldo.txt")).is_open());

  // Without what the dump lacks the verification passes, and leaves the
  // rows, counted by the server and in the dump.
  Ejecuta(bdd, L"mysql", L"DROP DATABASE nomina");
  Ejecuta(bdd, L"ventas", L"DROP TABLE pagos");
  EXPECT_TRUE(VerificaRespaldo(f.ArchivoIni, f.verificacion, f));
  for (const auto& m : ventana.mensajes) ADD_FAILURE() << std::string(m.texto.begin(), m.texto.end());
  const std::string filas = LeeArchivo(Ruta("Filas del respaldo.txt"));
  // First the server counted on: its version, and its data folder with the
  // slash MariaDB ends it with.
  EXPECT_TRUE(std::regex_search(filas, std::regex("^Servidor verificado\t[^\t\r\n]+\t[^\t\r\n]+/\r\n")))
      << filas;
  // With the values proven through the real driver: the dump's digest, the
  // column's form, and the column's digest as read on the server.
  EXPECT_TRUE(std::regex_search(filas, std::regex("\r\nventas\tclientes\t300001\t300001\t[0-9a-f]{32}\tE\t[0-9a-f]{32}\r\n")))
      << filas;
  EXPECT_NE(filas.find("\r\nventas\tfacturas\t0\t0\t00000000000000000000000000000000\tE\t-\r\n"), std::string::npos)
      << filas;
}

TEST_F(VerificacionWine, AStoppedServerEndsTheListingAndTheResultIsFalse) {
  Ajustes(Puerto("puerto-libre"));
  f.verificacion.HayAlertas = true;

  EXPECT_FALSE(VerificaRespaldo(f.ArchivoIni, f.verificacion, f));

  ASSERT_EQ(ventana.mensajes.size(), 1u);
  const std::wstring& texto = ventana.mensajes[0].texto;
  const std::wstring antes = L"Error -2147467259, ";
  const std::wstring despues = L". verificando el respaldo";
  ASSERT_EQ(texto.compare(0, antes.size(), antes), 0) << std::string(texto.begin(), texto.end());
  ASSERT_GT(texto.size(), antes.size() + despues.size());
  ASSERT_EQ(texto.compare(texto.size() - despues.size(), despues.size(), despues), 0);
  const std::wstring causa = texto.substr(antes.size(), texto.size() - antes.size() - despues.size());
  EXPECT_NE(causa.find(L"127.0.0.1"), std::wstring::npos) << std::string(causa.begin(), causa.end());
  EXPECT_EQ(LeeArchivo(Ruta("Errores del respaldo.txt")),
            "No se pudo conectar con el servidor de bases de datos: " + std::string(causa.begin(), causa.end()) +
                "\r\n");
  EXPECT_EQ(Ini("Proceso autom\xe1tico"), "N");
  EXPECT_EQ(Ini("Proceso actual"), "0");
  EXPECT_TRUE(f.verificacion.HayAlertas);
}

// What the component gets from the real driver.
TEST_F(VerificacionWine, TheComponentOverTheRealDriver) {
  BasesDD bdd(LeeConfiguracionBdD(f.ArchivoIni));
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));

  // A long value comes whole; a row's value is kept for the row.
  RecordSet rs = cn.Execute(L"SELECT REPEAT('x', 1000) UNION ALL SELECT 'fin'");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).Value(), std::wstring(1000, L'x'));
  EXPECT_EQ(rs.Fields(0).Value(), std::wstring(1000, L'x'));
  try {
    rs.Fields(1).Value();
    ADD_FAILURE() << "a second column";
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.Numero(), 3265);
  }
  rs.MoveNext();
  EXPECT_EQ(rs.Fields(0).Value(), L"fin");
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());

  // Accented text travels in the ANSI code page both ways.
  EXPECT_EQ(Filas(cn.Execute(L"SELECT 'Jos\u00e9 Mu\u00f1oz'")), std::vector<std::wstring>{L"Jos\u00e9 Mu\u00f1oz"});

  // A statement the server rejects: its number and the server's message.
  try {
    cn.Execute(L"SELEC 1");
    ADD_FAILURE() << "no error";
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.Numero(), -2147217900);
    EXPECT_NE(e.Descripcion().find(L"SQL syntax"), std::wstring::npos)
        << std::string(e.Descripcion().begin(), e.Descripcion().end());
  }

  // A database that is not there does not open, and says why.
  Conexion otra;
  EXPECT_FALSE(bdd.AbrirBdD(L"no_existe", otra));
  try {
    otra.Execute(L"Show tables");
    ADD_FAILURE() << "no error";
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.Numero(), -2147467259);
    EXPECT_NE(e.Descripcion().find(L"no_existe"), std::wstring::npos)
        << std::string(e.Descripcion().begin(), e.Descripcion().end());
  }
  bdd.CierraBdD(cn);
}

}  // namespace

}  // namespace calverin::pruebas
