// The database component over ODBC: where it connects, how record sets are
// read, which errors it raises, and that it gives back every handle.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakePlataforma.h"
#include "migration/BasesDD.h"
#include "platform/Error.h"
#include "system/RutinasIni.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using Llamada = FakeBaseDatos::Llamada;

class BasesDDTest : public ::testing::Test {
 protected:
  BasesDDTest() { w.baseDatos.PonBase("ventas", {"clientes", "facturas", "pagos"}); }

  // The error number that the call raises (0 for none) and its description.
  static std::pair<std::int32_t, std::wstring> Error(const std::function<void()>& llamada) {
    try {
      llamada();
    } catch (const ErrorEjecucion& e) {
      return {e.Numero(), e.Descripcion()};
    }
    return {0, L""};
  }

  static std::vector<std::wstring> Filas(RecordSet rs) {
    std::vector<std::wstring> r;
    while (!rs.Eof()) {
      r.push_back(rs.Fields(0).Value());
      rs.MoveNext();
    }
    return r;
  }

  fakes::FakePlataforma w;
};

// --- Where it connects -----------------------------------------------------------------------------

struct CasoAjustes {
  const char* nombre;
  std::string ini;  // the file's [BaseDatos] section
  std::string cadena;
};

class Ajustes : public BasesDDTest, public ::testing::WithParamInterface<CasoAjustes> {};

TEST_P(Ajustes, ConnectionStringFromTheSettingsFile) {
  w.perfil.PonContenido("C:\\Calverin\\Calverin.ini", GetParam().ini);
  BasesDD bdd(LeeConfiguracionBdD(L"C:\\Calverin\\Calverin.ini"));
  Conexion cn;
  bdd.AbrirBdD(L"ventas", cn);
  ASSERT_EQ(w.baseDatos.cadenas.size(), 1u);
  EXPECT_EQ(w.baseDatos.cadenas[0], GetParam().cadena);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Ajustes,
    ::testing::Values(
        CasoAjustes{"Defaults", "",
                    "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE=ventas;UID=root;PWD=;"},
        CasoAjustes{"EmptyValuesTakeTheDefaults", "[BaseDatos]\r\nControlador=''\r\nServidor=\r\nPuerto=  \r\n",
                    "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE=ventas;UID=root;PWD=;"},
        CasoAjustes{"AllThree",
                    "[BaseDatos]\r\nControlador=MySQL ODBC 5.1 Driver\r\nServidor=servidor1\r\nPuerto=3307\r\n",
                    "DRIVER={MySQL ODBC 5.1 Driver};SERVER=servidor1;PORT=3307;DATABASE=ventas;UID=root;PWD=;"},
        // A value cannot add attributes of its own (a password, another user).
        CasoAjustes{"ValuesInBraces", "[BaseDatos]\r\nServidor=x;UID=otro;PWD=secreto\r\nControlador=a}b\r\n",
                    "DRIVER={a}}b};SERVER={x;UID=otro;PWD=secreto};PORT=3306;DATABASE=ventas;UID=root;PWD=;"}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(BasesDDTest, ADatabaseNameIsOneValueToo) {
  EXPECT_EQ(CadenaConexion({}, L"a;b"),
            L"DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE={a;b};UID=root;PWD=;");
}

// --- Opening ---------------------------------------------------------------------------------------

struct CasoApertura {
  const char* nombre;
  std::function<void(FakeBaseDatos&)> prepara;
  std::wstring base;
  std::wstring mensaje;  // what Execute raises afterwards, with -2147467259
};

class Apertura : public BasesDDTest, public ::testing::WithParamInterface<CasoApertura> {};

TEST_P(Apertura, FailsWithoutRaisingAndRemembersWhy) {
  GetParam().prepara(w.baseDatos);
  BasesDD bdd;
  Conexion cn;
  EXPECT_FALSE(bdd.AbrirBdD(GetParam().base, cn));
  EXPECT_FALSE(cn.Abierta());
  EXPECT_EQ(Error([&] { cn.Execute(L"Show tables"); }), std::make_pair(-2147467259, GetParam().mensaje));
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Apertura,
    ::testing::Values(
        CasoApertura{"ServerStopped", [](FakeBaseDatos& s) { s.enMarcha = false; }, L"mysql",
                     L"[MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '127.0.0.1' (10061)"},
        CasoApertura{"OtherPort", [](FakeBaseDatos& s) { s.puerto = "3307"; }, L"mysql",
                     L"[MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '127.0.0.1' (10061)"},
        CasoApertura{"UnknownDatabase", [](FakeBaseDatos&) {}, L"nomina",
                     L"[MySQL][ODBC 3.51 Driver]Unknown database 'nomina'"},
        CasoApertura{"RootHasAPassword", [](FakeBaseDatos& s) { s.claveRoot = "x"; }, L"mysql",
                     L"[MySQL][ODBC 3.51 Driver]Access denied for user: 'root@localhost' (Using password: NO)"},
        CasoApertura{"DriverNotInstalled", [](FakeBaseDatos& s) { s.controladores = {"MySQL ODBC 5.1 Driver"}; },
                     L"mysql",
                     L"[Microsoft][ODBC Driver Manager] Data source name not found and no default driver "
                     L"specified"}),
    [](const auto& i) { return std::string(i.param.nombre); });

TEST_F(BasesDDTest, OpeningAgainClosesTheConnectionTheVariableHeld) {
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));
  RecordSet rs = cn.Execute(L"Show databases");
  ASSERT_TRUE(bdd.AbrirBdD(L"VENTAS", cn));  // names are not case-sensitive on Windows
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 1);
  EXPECT_EQ(Error([&] { rs.Eof(); }).first, 3704);
  EXPECT_EQ(Filas(cn.Execute(L"Show tables")), (std::vector<std::wstring>{L"clientes", L"facturas", L"pagos"}));
  bdd.CierraBdD(cn);
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(Error([&] { cn.Execute(L"Show tables"); }).first, 3709);
}

TEST_F(BasesDDTest, EveryHandleIsGivenBack) {
  {
    BasesDD bdd;
    Conexion cn;
    bdd.AbrirBdD(L"mysql", cn);
    RecordSet a = cn.Execute(L"Show databases");
    a.Eof();
    bdd.AbrirBdD(L"nomina", cn);  // fails
    bdd.AbrirBdD(L"ventas", cn);
    RecordSet b = cn.Execute(L"Show tables");
    b.MoveNext();
    // the variable outlives the component, as a connection variable does
    Conexion otra = cn;
    EXPECT_EQ(Filas(otra.Execute(L"Show tables")).size(), 3u);
  }
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

TEST_F(BasesDDTest, NoOdbcEnvironmentNoComponent) {
  w.baseDatos.Falla(Llamada::AllocHandle, {"", 0, ""}, "", "", -1, 1);
  EXPECT_EQ(Error([] { BasesDD bdd; }).first, 429);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

// --- Record sets -----------------------------------------------------------------------------------

TEST_F(BasesDDTest, RowsForwardFirstColumnReadOnce) {
  const std::string largo(700, 'x');  // longer than one piece of the driver's
  w.baseDatos.PonBase(largo, {});
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));
  RecordSet rs = cn.Execute(L"Show databases");
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).Value(), L"mysql");
  EXPECT_EQ(rs.Fields(0).Value(), L"mysql");  // the driver gives a value once; the row keeps it
  rs.MoveNext();
  rs.MoveNext();  // test, unread
  rs.MoveNext();  // ventas, unread
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).Value(), std::wstring(largo.begin(), largo.end()));
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
  EXPECT_TRUE(rs.Eof());
}

TEST_F(BasesDDTest, ErrorsOfRecordSets) {
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"ventas", cn));
  RecordSet rs = cn.Execute(L"Show tables");
  EXPECT_EQ(Error([&] { rs.Fields(1).Value(); }).first, 3265);
  EXPECT_EQ(Error([&] { rs.Fields(-1).Value(); }).first, 3265);
  for (int i = 0; i < 3; ++i) rs.MoveNext();
  EXPECT_EQ(Error([&] { rs.Fields(0).Value(); }).first, 3021);
  EXPECT_EQ(Error([&] { rs.MoveNext(); }).first, 3021);
  RecordSet nunca;
  EXPECT_EQ(Error([&] { nunca.Eof(); }).first, 3704);
  EXPECT_EQ(Error([&] { nunca.MoveNext(); }).first, 3704);
  EXPECT_EQ(Error([&] { nunca.Fields(0).Value(); }).first, 3704);
}

TEST_F(BasesDDTest, AStatementTheServerRejectsCarriesItsMessage) {
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));
  EXPECT_EQ(Error([&] { cn.Execute(L"Shw databases"); }),
            std::make_pair(-2147217900, std::wstring(L"[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]You have an error in "
                                                     L"your SQL syntax near 'Shw databases' at line 1")));
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 2);  // environment and connection: no statement left behind
}

// A statement cut off by a lost connection is not a refused command: callers
// pass refused commands over, and must not pass this one.
TEST_F(BasesDDTest, AStatementLostWithTheConnectionIsAConnectionError) {
  w.baseDatos.Falla(Llamada::ExecDirect, FakeBaseDatos::ConexionPerdida(), "mysql", "Flush privileges");
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));
  EXPECT_EQ(Error([&] { cn.Execute(L"Flush privileges"); }),
            std::make_pair(-2147467259, std::wstring(L"[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to "
                                                     L"MySQL server during query")));
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 2);
}

TEST_F(BasesDDTest, AStatementWithoutRowsGivesAClosedRecordSet) {
  w.baseDatos.otrasSentencias.insert("FLUSH PRIVILEGES");
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"mysql", cn));
  RecordSet rs = cn.Execute(L"FLUSH PRIVILEGES");
  EXPECT_EQ(Error([&] { rs.Eof(); }).first, 3704);
  ASSERT_EQ(w.baseDatos.ejecutadas.size(), 1u);
  EXPECT_EQ(w.baseDatos.ejecutadas[0].sentencia, "FLUSH PRIVILEGES");
}

// A row that cannot be fetched shows at the next test of the end; the record
// set is then past its end.
TEST_F(BasesDDTest, ARowThatCannotBeFetched) {
  w.baseDatos.Falla(Llamada::Fetch, FakeBaseDatos::ConexionPerdida(), "ventas", "Show tables", 1);
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"ventas", cn));
  RecordSet rs = cn.Execute(L"Show tables");
  EXPECT_FALSE(rs.Eof());
  rs.MoveNext();
  EXPECT_EQ(Error([&] { rs.Eof(); }),
            std::make_pair(-2147467259, std::wstring(L"[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to "
                                                     L"MySQL server during query")));
  EXPECT_TRUE(rs.Eof());
}

// --- The walk of a record set ---------------------------------------------------------------------

struct CasoRecorrido {
  const char* nombre;
  std::function<void(FakeBaseDatos&)> falla;  // before the statement runs
  bool sinSentencia;                          // walk a record set never assigned
  int filasHasta;                             // the row's work says stop at this row (-1: never)
  std::vector<std::wstring> filas;            // the first field, as read at each row's work ("?": unreadable)
  std::vector<std::int32_t> avisos;           // the errors handed to the teller, in order
};

class Recorrido : public BasesDDTest, public ::testing::WithParamInterface<CasoRecorrido> {};

TEST_P(Recorrido, ToTheEndTellingErrorsUntilNothingMoreCanBeHad) {
  const CasoRecorrido& c = GetParam();
  if (c.falla) c.falla(w.baseDatos);
  BasesDD bdd;
  Conexion cn;
  ASSERT_TRUE(bdd.AbrirBdD(L"ventas", cn));
  RecordSet rs;
  if (!c.sinSentencia) rs = cn.Execute(L"Show tables");
  std::vector<std::wstring> filas;
  std::vector<std::int32_t> avisos;
  RecorreRegistros(
      rs,
      [&] {
        std::wstring valor = L"?";
        try {
          valor = rs.Fields(0).Value();
        } catch (const ErrorEjecucion&) {
        }
        filas.push_back(valor);
        return static_cast<int>(filas.size()) - 1 != c.filasHasta;
      },
      [&](const ErrorEjecucion& e) { avisos.push_back(e.Numero()); });
  EXPECT_EQ(filas, c.filas);
  EXPECT_EQ(avisos, c.avisos);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Recorrido,
    ::testing::Values(
        CasoRecorrido{"EveryRow", nullptr, false, -1, {L"clientes", L"facturas", L"pagos"}, {}},
        CasoRecorrido{"TheRowSaysStop", nullptr, false, 1, {L"clientes", L"facturas"}, {}},
        // The end cannot be told at the second row: its work still runs, then
        // the move fails too, and the walk ends there.
        CasoRecorrido{"EndUntoldThenNoMove",
                      [](FakeBaseDatos& s) {
                        s.Falla(Llamada::Fetch, FakeBaseDatos::ConexionPerdida(), "ventas", "Show tables", 1);
                      },
                      false, -1, {L"clientes", L"?"}, {kErrorConexion, kErrorSinRegistroActual}},
        // A closed record set tells neither its end nor moves: one row's work.
        CasoRecorrido{"Closed", nullptr, true, -1, {L"?"}, {kErrorObjetoCerrado, kErrorObjetoCerrado}}),
    [](const auto& i) { return std::string(i.param.nombre); });

// Names enter statements as identifiers that no name can break out of; counts
// are digits only.
TEST(IdentificadorSqlTest, BackquotesDoubledCountsDigitsOnly) {
  EXPECT_EQ(IdentificadorSql(L"clientes"), L"`clientes`");
  EXPECT_EQ(IdentificadorSql(L"a`b`; DROP DATABASE x; -- "), L"`a``b``; DROP DATABASE x; -- `");
  EXPECT_EQ(IdentificadorSql(L"a\u00f1o"), L"`a\u00f1o`");
  EXPECT_EQ(CuentaSql(L"0"), 0);
  EXPECT_EQ(CuentaSql(L"123456789012345678"), 123456789012345678LL);
  for (const wchar_t* malo : {L"", L"-1", L"1.5", L" 1", L"1234567890123456789", L"x"}) {
    try {
      CuentaSql(malo);
      ADD_FAILURE() << "accepted";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), 13);
    }
  }
}

}  // namespace
}  // namespace calverin
