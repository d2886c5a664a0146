// The old server's values read as it keeps them, through either driver: the
// in-memory server of today, and a 4.0 server read through MyODBC 3.51
// (FakeBaseDatos::controlador351), which shows a TIMESTAMP(M) as M digits and
// a FLOAT with 6, and whose driver turns a zero TIMESTAMP into NULL. Each
// value that the old dump program writes whole gives the dump's digest and no
// finding; a TIMESTAMP(M) holding more than M digits show, and a FLOAT that 6
// digits do not carry, give the dump's digest too (the dump's precision) and
// one finding for the column, with how many values and an example row. Read
// whole and in chunks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "migration/DigestoServidor.h"
#include "migration/Hallazgos.h"
#include "platform/Error.h"
#include "unit/DigestoDeFilas.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using Fila = std::vector<std::optional<std::string>>;

class PerdidasDelRespaldoTest : public ::testing::Test {
 protected:
  PerdidasDelRespaldoTest() { w.baseDatos.PonBase("ventas", {"t"}); }

  // Table t: an INT id and column c of the type, one row a value; the dump's
  // definitions of both as the old dump program writes them.
  void PonTabla(const std::string& tipo, std::int16_t tipoSql, const std::vector<std::string>& guardados,
                bool porPartes) {
    FakeBaseDatos::Contenido t;
    t.columnas = {{"id", 4, "int(11)"}, {"c", tipoSql, tipo}};
    t.clave = {"id"};
    for (std::size_t i = 0; i < guardados.size(); ++i) t.filas.push_back({std::to_string(7 + i), guardados[i]});
    // (a size past one chunk: read by the key, in chunks)
    if (porPartes) t.datos = std::int64_t{1} << 40;
    w.baseDatos.contenidos["ventas.t"] = t;
  }

  static std::vector<Fila> Respaldo(const std::vector<std::string>& volcados) {
    std::vector<Fila> r;
    for (std::size_t i = 0; i < volcados.size(); ++i) r.push_back({std::to_string(7 + i), volcados[i]});
    return r;
  }

  // Every row of the statement on database ventas, each value as SQL_C_CHAR
  // gives it (its bytes as the indicator counts them; NULL: none).
  std::vector<Fila> ComoTexto(const std::string& sentencia) {
    auto& odbc = w.baseDatos;
    platform::ManejadorSql env = 0, cn = 0, st = 0;
    odbc.SQLAllocHandle(platform::kSQL_HANDLE_ENV, 0, env);
    odbc.SQLSetEnvAttr(env, platform::kSQL_ATTR_ODBC_VERSION, platform::kSQL_OV_ODBC3);
    odbc.SQLAllocHandle(platform::kSQL_HANDLE_DBC, env, cn);
    EXPECT_EQ(odbc.SQLDriverConnect(cn, "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE=ventas;"
                                        "UID=root;PWD=;"),
              platform::kSQL_SUCCESS);
    odbc.SQLAllocHandle(platform::kSQL_HANDLE_STMT, cn, st);
    EXPECT_EQ(odbc.SQLExecDirect(st, sentencia), platform::kSQL_SUCCESS) << sentencia;
    std::int16_t columnas = 0;
    odbc.SQLNumResultCols(st, columnas);
    std::vector<Fila> filas;
    while (odbc.SQLFetch(st) == platform::kSQL_SUCCESS) {
      filas.emplace_back();
      for (std::uint16_t c = 1; c <= static_cast<std::uint16_t>(columnas); ++c) {
        char buf[64] = {};
        std::intptr_t indicador = 0;
        EXPECT_EQ(odbc.SQLGetData(st, c, platform::kSQL_C_CHAR, buf, sizeof buf, indicador), platform::kSQL_SUCCESS);
        filas.back().push_back(indicador == platform::kSQL_NULL_DATA
                                   ? std::nullopt
                                   : std::optional<std::string>(std::string(buf, static_cast<std::size_t>(indicador))));
      }
    }
    odbc.SQLFreeHandle(platform::kSQL_HANDLE_STMT, st);
    odbc.SQLDisconnect(cn);
    odbc.SQLFreeHandle(platform::kSQL_HANDLE_DBC, cn);
    odbc.SQLFreeHandle(platform::kSQL_HANDLE_ENV, env);
    return filas;
  }

  fakes::FakePlataforma w;
};

TEST_F(PerdidasDelRespaldoTest, CadaValorDaElDigestoDelRespaldoYLoQueElRespaldoPierde) {
  struct Caso {
    const char* que;
    std::string definicion;  // as the dump's CREATE TABLE writes it
    std::int16_t tipoSql;
    std::vector<std::string> guardados;  // what the server keeps
    std::vector<std::string> volcados;   // what the old dump program writes of them
    std::optional<ClaseHallazgo> hallazgo = std::nullopt;
    std::int64_t valores = 0;
  };
  const Caso casos[] = {
      {"zero TIMESTAMP(14)", "timestamp(14) NOT NULL", 93, {"00000000000000"}, {"00000000000000"}},
      {"zero TIMESTAMP(12)", "timestamp(12) NOT NULL", 93, {"00000000000000"}, {"000000000000"}},
      {"zero TIMESTAMP(8)", "timestamp(8) NOT NULL", 93, {"00000000000000"}, {"00000000"}},
      {"zero TIMESTAMP(6)", "timestamp(6) NOT NULL", 93, {"00000000000000"}, {"000000"}},
      {"zero TIMESTAMP(4)", "timestamp(4) NOT NULL", 93, {"00000000000000"}, {"0000"}},
      {"zero TIMESTAMP(2)", "timestamp(2) NOT NULL", 93, {"00000000000000"}, {"00"}},
      {"TIMESTAMP(14) with a time", "timestamp(14) NOT NULL", 93, {"20040102030405"}, {"20040102030405"}},
      {"TIMESTAMP(12) with seconds", "timestamp(12) NOT NULL", 93, {"19991231235958"}, {"991231235958"}},
      {"TIMESTAMP(8) holding a time", "timestamp(8) NOT NULL", 93, {"20040102030405", "20040103000000"},
       {"20040102", "20040103"}, ClaseHallazgo::MarcaIncompleta, 1},
      {"TIMESTAMP(8) holding none", "timestamp(8) NOT NULL", 93, {"20040102000000"}, {"20040102"}},
      {"TIMESTAMP(7) is a TIMESTAMP(8)", "timestamp(7) NOT NULL", 93, {"20040102030405"}, {"20040102"},
       ClaseHallazgo::MarcaIncompleta, 1},
      {"TIMESTAMP(6) holding times", "timestamp(6) NOT NULL", 93, {"20040102030405", "19991231120000"},
       {"040102", "991231"}, ClaseHallazgo::MarcaIncompleta, 2},
      {"TIMESTAMP(10) holding seconds", "timestamp(10) NOT NULL", 93, {"20040102030405"}, {"0401020304"},
       ClaseHallazgo::MarcaIncompleta, 1},
      {"TIMESTAMP(2) of the year 2000: the dump's \"00\" is the zero one", "timestamp(2) NOT NULL", 93,
       {"20000506000000"}, {"00"}, ClaseHallazgo::MarcaIncompleta, 1},
      {"FLOAT 21666.66", "float default NULL", 7, {"21666.66", "3.5"}, {"21666.7", "3.5"},
       ClaseHallazgo::FlotanteRedondeado, 1},
      {"FLOAT 1.5", "float default NULL", 7, {"1.5"}, {"1.5"}},
      {"FLOAT 21666.7", "float default NULL", 7, {"21666.7"}, {"21666.7"}},
      {"DOUBLE", "double default NULL", 8, {"21666.66"}, {"21666.66"}},
      {"DECIMAL", "decimal(10,2) default NULL", 3, {"21666.66"}, {"21666.66"}},
  };
  for (const bool controlador351 : {false, true}) {
    for (const bool porPartes : {false, true}) {
      for (const Caso& c : casos) {
        const std::string que = std::string(c.que) + (controlador351 ? ", MyODBC 3.51 and 4.0" : ", today's driver") +
                                (porPartes ? ", in chunks" : ", whole");
        w.baseDatos.controlador351 = controlador351;
        // (the fake's SHOW COLUMNS words the type as the server does)
        const std::string tipo = c.definicion.substr(0, c.definicion.find(' '));
        PonTabla(tipo, c.tipoSql, c.guardados, porPartes);
        const std::vector<std::string> tipos = {"int(11) NOT NULL default '0'", c.definicion};
        const std::vector<FormaNormal> formas = {FormaDeTipo(tipos[0]), FormaDeTipo(tipos[1])};
        ValoresServidor v;
        try {
          v = ValoresDeServidor(ConfiguracionBdD{}, L"ventas", L"t", formas, tipos);
        } catch (const ErrorEjecucion& e) {
          ADD_FAILURE() << que << ": " << std::string(e.Descripcion().begin(), e.Descripcion().end());
          continue;
        }
        EXPECT_EQ(v.digesto, pruebas::DigestoDeFilas(Respaldo(c.volcados), formas)) << que;
        if (!c.hallazgo) {
          EXPECT_TRUE(v.perdidas.empty()) << que;
          continue;
        }
        ASSERT_EQ(v.perdidas.size(), 1u) << que;
        EXPECT_EQ(v.perdidas[0].clase, *c.hallazgo) << que;
        EXPECT_EQ(v.perdidas[0].tabla, L"t") << que;
        EXPECT_EQ(v.perdidas[0].columna, L"c") << que;
        EXPECT_EQ(v.perdidas[0].valores, c.valores) << que;
        EXPECT_EQ(v.perdidas[0].ejemplo, L"id = '7'") << que;
        EXPECT_TRUE(v.perdidas[0].base.empty()) << que;
      }
    }
  }
}

// Without the dump's definitions (the new server after the restore) the
// values are compared whole: the restored TIMESTAMP(8) has zeros for its
// time, as the dump's 8 digits say; nothing is counted.
TEST_F(PerdidasDelRespaldoTest, SinDefinicionesSeComparaTodo) {
  PonTabla("timestamp", 93, {"2004-01-02 00:00:00", "2004-01-03 10:00:00"}, false);
  const std::vector<FormaNormal> formas = {FormaNormal::Entero, FormaNormal::MarcaTiempo};
  const ValoresServidor v = ValoresDeServidor(ConfiguracionBdD{}, L"ventas", L"t", formas, {});
  EXPECT_EQ(v.digesto, pruebas::DigestoDeFilas(Respaldo({"20040102", "20040103100000"}), formas));
  EXPECT_TRUE(v.perdidas.empty());
  // (the TIMESTAMP as its date and time in digits, the rest as itself)
  EXPECT_EQ(w.baseDatos.ejecutadas.back().sentencia,
            "SELECT `id`, DATE_FORMAT(`c`,'%Y%m%d%H%i%s') AS `c` FROM `t`");
}

// The example names the first column's value as the server gives it, and a
// NULL as NULL; the count is of every row that loses part of its value.
TEST_F(PerdidasDelRespaldoTest, ElEjemploEsLaPrimeraFilaQuePierde) {
  FakeBaseDatos::Contenido t;
  t.columnas = {{"c\xF3" "digo", 12, "varchar(10)"}, {"f", 7, "float"}};
  t.filas = {{std::string("A1"), std::string("2.5")},
             {std::nullopt, std::string("0.1")},
             {std::string("\xD1u"), std::string("123456.7")}};
  w.baseDatos.contenidos["ventas.t"] = t;
  const std::vector<std::string> tipos = {"varchar(10) default NULL", "float default NULL"};
  const std::vector<FormaNormal> formas = {FormaNormal::Bytes, FormaNormal::Flotante};
  const ValoresServidor v = ValoresDeServidor(ConfiguracionBdD{}, L"ventas", L"t", formas, tipos);
  ASSERT_EQ(v.perdidas.size(), 1u);
  // (0.1 is the float 0.100000001490116: its 6 digits read back as the same)
  EXPECT_EQ(v.perdidas[0].valores, 1);
  EXPECT_EQ(v.perdidas[0].ejemplo, L"c\u00f3digo = '\u00d1u'");

  t.filas = {{std::nullopt, std::string("21666.66")}, {std::string("B"), std::string("1234567")}};
  w.baseDatos.contenidos["ventas.t"] = t;
  const ValoresServidor nulo = ValoresDeServidor(ConfiguracionBdD{}, L"ventas", L"t", formas, tipos);
  ASSERT_EQ(nulo.perdidas.size(), 1u);
  EXPECT_EQ(nulo.perdidas[0].valores, 2);
  EXPECT_EQ(nulo.perdidas[0].ejemplo, L"c\u00f3digo = NULL");
}

// What the new reading avoids: "SELECT *" through MyODBC 3.51 gives a zero
// TIMESTAMP as NULL, so its digest is not the dump's; the reading's own
// select list gives the dump's.
TEST_F(PerdidasDelRespaldoTest, ElSelectDeTodoPorElControlador351NoDaElDigestoDelRespaldo) {
  w.baseDatos.controlador351 = true;
  PonTabla("timestamp(14)", 93, {"00000000000000"}, false);
  const std::vector<FormaNormal> formas = {FormaNormal::Entero, FormaNormal::MarcaTiempo};
  const Digesto respaldo = pruebas::DigestoDeFilas(Respaldo({"00000000000000"}), formas);
  // The old reading: every column as itself.
  const std::vector<Fila> vistas = ComoTexto("SELECT * FROM `t`");
  ASSERT_EQ(vistas.size(), 1u);
  EXPECT_EQ(vistas[0][1], std::nullopt) << "the driver gives the zero TIMESTAMP as NULL";
  EXPECT_NE(pruebas::DigestoDeFilas(vistas, formas), respaldo);

  EXPECT_EQ(ValoresDeServidor(ConfiguracionBdD{}, L"ventas", L"t", formas, {}).digesto, respaldo);
}

// The fake's MyODBC 3.51 (driver/results.c, sql_get_data): a TIMESTAMP(M)
// of a 4.0 server, read as SQL_C_CHAR, for each width: the year widened, the
// missing parts "00", a zero month NULL, widths 4 and 2 read past the value;
// its number the M digits shown (4.0's Field_timestamp::val_int), so neither
// tells the time kept; its DATE_FORMAT the whole 14 digits.
TEST_F(PerdidasDelRespaldoTest, ElControlador351ReescribeLasMarcasDeTiempo) {
  struct Caso {
    int ancho;
    std::string guardado;
    std::optional<std::string> visto;
    std::string numero;
  };
  const Caso casos[] = {
      {14, "20040102030405", "2004-01-02 03:04:05", "20040102030405"},
      {12, "20040102030405", "2004-01-02 03:04:05", "40102030405"},
      {10, "19990102030405", "1999-01-02 03:04:00", "9901020304"},
      {8, "20040102030405", "2004-01-02 00:00:00", "20040102"},
      {6, "20040102030405", "2004-01-02 00:00:00", "40102"},
      {4, "20040102030405", "0401-00-00 00:00:00", "401"},
      {2, "20040102030405", std::string("04\0\0-00-00 00:00:00", 19), "4"},
      {14, "00000000000000", std::nullopt, "0"},
      {12, "00000000000000", std::nullopt, "0"},
      {8, "00000000000000", std::nullopt, "0"},
      {6, "00000000000000", std::nullopt, "0"},
      {4, "00000000000000", "0000-00-00 00:00:00", "0"},
  };
  w.baseDatos.controlador351 = true;
  for (const Caso& c : casos) {
    const std::string que = "TIMESTAMP(" + std::to_string(c.ancho) + ") " + c.guardado;
    PonTabla("timestamp(" + std::to_string(c.ancho) + ")", 93, {c.guardado}, false);
    const std::vector<Fila> vistas =
        ComoTexto("SELECT `c`, `c`+0 AS `n`, DATE_FORMAT(`c`,'%Y%m%d%H%i%s') AS `f` FROM `t`");
    ASSERT_EQ(vistas.size(), 1u) << que;
    EXPECT_EQ(vistas[0][0], c.visto) << que;
    EXPECT_EQ(vistas[0][1], c.numero) << que;
    EXPECT_EQ(vistas[0][2], c.guardado) << que;
  }
}

}  // namespace
}  // namespace calverin
