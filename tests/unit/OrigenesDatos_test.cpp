// The two ODBC data sources: the installer calls made, byte for byte, and the
// data sources the machine is left with, whatever it held before.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "migration/OrigenesDatos.h"

namespace calverin {
namespace {

using fakes::FakeInstaladorOdbc;
using Llamada = FakeInstaladorOdbc::Llamada;
using Origen = FakeInstaladorOdbc::OrigenDatos;
using namespace std::string_literals;

// The driver name goes into three places that must agree: the fake's set of installed drivers, the
// driver argument of each expected call, and the driver stored with each expected data source.
const std::string kControlador = "MySQL ODBC 3.51 Driver";

// The blocks written out by hand, every NUL in place.
const std::string kQuitarTest = "DSN=myodbc3-test\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0\0"s;
// The s suffix covers the whole joined literal and keeps its length; built from a plain char
// pointer, the string would end at the first NUL. In each \0 the next character must not be an
// octal digit, or it would join the escape.
const std::string kAgregarTest =
    "DSN=myodbc3-test\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0Database=datos1\0User=root\0"
    "Port=3306\0Password=\0Trusted_Connection=True\0\0"s;
const std::string kQuitarReportes =
    "DSN=Zorbeta Reportes\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0\0"s;
const std::string kAgregarReportes =
    "DSN=Zorbeta Reportes\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0Database=zorbetareportes\0"
    "User=root\0Port=3306\0Password=\0Trusted_Connection=True\0\0"s;

// Order matters: each data source is removed (3) and then added (1), and the first pair is
// finished before the second begins. The removal block stops after Description, while the addition
// block carries the connection settings too.
const std::vector<Llamada> kLlamadas = {
    {0, 3, kControlador, kQuitarTest},
    {0, 1, kControlador, kAgregarTest},
    {0, 3, kControlador, kQuitarReportes},
    {0, 1, kControlador, kAgregarReportes},
};

// The DSN entry of the block is missing here because it becomes the map key. Password stays as a
// key with an empty value: the comparison is exact, so a source without that key would not match.
Origen OrigenEsperado(const std::string& baseDatos) {
  return {kControlador,
          {{"Server", "localhost"},
           {"Description", "MySQL ODBC 3.51 TEST DSN"},
           {"Database", baseDatos},
           {"User", "root"},
           {"Port", "3306"},
           {"Password", ""},
           {"Trusted_Connection", "True"}}};
}

std::map<std::string, Origen> OrigenesEsperados() {
  return {{"myodbc3-test", OrigenEsperado("datos1")}, {"Zorbeta Reportes", OrigenEsperado("zorbetareportes")}};
}

// ConfiguraDSN and CreaDSN are given no fake, yet their effects are read back from w: its call
// log, its user data sources and its window messages. GoogleTest builds a new fixture for each
// test, so no state passes between tests.
class OrigenesDatosTest : public ::testing::Test {
 protected:
  OrigenesDatosTest() { w.instaladorOdbc.controladores.insert(kControlador); }

  // A rendering of a block that shows its NULs, for the failure messages.
  static std::string Visible(const std::string& bloque) {
    std::string r;
    for (char c : bloque) r += c == '\0' ? std::string("\\0") : std::string(1, c);
    return r;
  }

  // Expects the log to hold one whole run and nothing else. An ASSERT that fails here leaves only
  // this helper, and the calling test goes on to its own checks.
  void EsperaLasCuatroLlamadas() {
    const auto& llamadas = w.instaladorOdbc.llamadas;
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(llamadas.size(), kLlamadas.size());
    for (std::size_t i = 0; i < kLlamadas.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      EXPECT_EQ(llamadas[i].padre, 0u);
      EXPECT_EQ(llamadas[i].pedido, kLlamadas[i].pedido);
      EXPECT_EQ(llamadas[i].controlador, kLlamadas[i].controlador);
      EXPECT_EQ(Visible(llamadas[i].atributos), Visible(kLlamadas[i].atributos));
    }
  }

  fakes::FakePlataforma w;
};

TEST_F(OrigenesDatosTest, LosBloquesDeLaPrimeraMidenLoQueCuentanSusNul) {
  ConfiguraDSN();
  ASSERT_EQ(w.instaladorOdbc.llamadas.size(), 4u);
  // 17 bytes for DSN, 17 for Server and 37 for Description, each with its NUL, make 71; the NUL
  // that closes the block makes 72.
  EXPECT_EQ(w.instaladorOdbc.llamadas[0].atributos.size(), 72u);
  // The same 71 bytes, then Database 16, User 10, Port 10, Password 10 and Trusted_Connection 24
  // make 141, and the closing NUL 142.
  EXPECT_EQ(w.instaladorOdbc.llamadas[1].atributos.size(), 142u);
}

// What the machine holds before, and what it is left with: the same two data
// sources, exactly, and the same four calls, whichever the starting point.
struct CasoAntes {
  // Used as the test's name suffix, so it must be unique in the suite and hold only letters,
  // digits or underscores.
  const char* nombre;
  std::map<std::string, Origen> antes;
  friend void PrintTo(const CasoAntes& c, std::ostream* os) { *os << c.nombre; }
};

class OrigenesDatosAntesTest : public OrigenesDatosTest, public ::testing::WithParamInterface<CasoAntes> {};

TEST_P(OrigenesDatosAntesTest, QuedanLasDosConSusAtributos) {
  const auto& caso = GetParam();
  w.instaladorOdbc.origenesUsuario = caso.antes;
  // Added after the assignment above, which replaces the whole map and would drop it.
  w.instaladorOdbc.origenesUsuario["Otra"] = {"SQL Server", {{"Server", "lejos"}}};

  ConfiguraDSN();

  EsperaLasCuatroLlamadas();
  auto esperados = OrigenesEsperados();
  esperados["Otra"] = {"SQL Server", {{"Server", "lejos"}}};  // not ours: untouched
  EXPECT_EQ(w.instaladorOdbc.origenesUsuario, esperados);
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

// Option and port 3307 in the second case show that old settings are not merged: Option is in no
// addition block, so it would survive a mere overwrite and break the exact comparison.
INSTANTIATE_TEST_SUITE_P(
    Casos, OrigenesDatosAntesTest,
    ::testing::Values(
        CasoAntes{"NingunaExiste", {}},
        CasoAntes{"UnaConOtrosAjustes",
                  {{"Zorbeta Reportes",
                    {"MySQL ODBC 3.51 Driver",
                     {{"Server", "viejo"}, {"Database", "otra"}, {"Option", "3"}, {"Port", "3307"}}}}}},
        CasoAntes{"LasDosDeOtroControlador",
                  {{"myodbc3-test", {"MySQL ODBC 2.50 Driver", {{"Server", "10.0.0.1"}, {"Stmt", "SET x=1"}}}},
                   {"Zorbeta Reportes", {"MySQL ODBC 2.50 Driver", {{"Password", "secreta"}}}}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(OrigenesDatosTest, DosVecesDejanLasMismasDos) {
  ConfiguraDSN();
  // A copy, not a reference, so the second run cannot change what it is compared with.
  const auto despuesDeUna = w.instaladorOdbc.origenesUsuario;
  // Without this the log would hold eight calls and the check for four would fail.
  w.instaladorOdbc.llamadas.clear();

  ConfiguraDSN();

  EsperaLasCuatroLlamadas();
  EXPECT_EQ(w.instaladorOdbc.origenesUsuario, despuesDeUna);
  // Equality with the first run alone would also hold if both runs were wrong in the same way.
  EXPECT_EQ(w.instaladorOdbc.origenesUsuario, OrigenesEsperados());
}

TEST_F(OrigenesDatosTest, SinElControladorLasCuatroFallanEnSilencio) {
  w.instaladorOdbc.controladores.clear();
  const std::map<std::string, Origen> antes = {{"myodbc3-test", {kControlador, {{"Database", "vieja"}}}}};
  w.instaladorOdbc.origenesUsuario = antes;

  EXPECT_NO_THROW(ConfiguraDSN());

  EsperaLasCuatroLlamadas();
  // The old source keeps its single Database entry: the failed removal did not delete it, nor did
  // the failed addition rewrite it.
  EXPECT_EQ(w.instaladorOdbc.origenesUsuario, antes);
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

TEST_F(OrigenesDatosTest, UnaLlamadaFallidaNoDetieneLasDemas) {
  w.instaladorOdbc.fallaSiguiente = true;  // the first removal

  EXPECT_NO_THROW(ConfiguraDSN());

  EsperaLasCuatroLlamadas();
  // Nothing existed beforehand, so losing the first removal costs nothing and its addition still
  // succeeds.
  EXPECT_EQ(w.instaladorOdbc.origenesUsuario, OrigenesEsperados());
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

TEST_F(OrigenesDatosTest, CreaDSNLlevaElNombreYLaBaseEnAnsi) {
  CreaDSN(L"Contabilidad Año", L"cuentas");

  ASSERT_EQ(w.instaladorOdbc.llamadas.size(), 2u);
  EXPECT_EQ(Visible(w.instaladorOdbc.llamadas[0].atributos),
            Visible("DSN=Contabilidad A\xF1o\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0\0"s));
  EXPECT_EQ(Visible(w.instaladorOdbc.llamadas[1].atributos),
            Visible("DSN=Contabilidad A\xF1o\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0"
                    "Database=cuentas\0User=root\0Port=3306\0Password=\0Trusted_Connection=True\0\0"s));
  // The lookup uses small letters for a name created with capitals, so it also relies on the fake
  // ignoring case.
  EXPECT_NE(w.instaladorOdbc.Origen("contabilidad a\xF1o"), nullptr);
}

}  // namespace
}  // namespace calverin

namespace calverin {
namespace {

// What ConfiguraDSN reports: the driver among the installed ones (its name in
// any capitals, as the registry keeps it), and each data source not made
// with the installer's own words; a list that could not be read is no answer.
struct CasoResultado {
  const char* nombre;
  std::function<void(fakes::FakeInstaladorOdbc&)> prepara;
  // Three answers: true, false, and nullopt when the list could not be read. An empty optional is
  // not equal to false, so the test tells "not installed" from "not known".
  std::optional<bool> instalado;
  std::vector<std::wstring> fallidos;
  friend void PrintTo(const CasoResultado& c, std::ostream* os) { *os << c.nombre; }
};

class OrigenesDatosResultadoTest : public OrigenesDatosTest, public ::testing::WithParamInterface<CasoResultado> {};

TEST_P(OrigenesDatosResultadoTest, DiceQueFalta) {
  // Must come before ConfiguraDSN, which reads the state prepared here.
  GetParam().prepara(w.instaladorOdbc);
  const ResultadoDSN r = ConfiguraDSN();
  EXPECT_EQ(r.controladorInstalado, GetParam().instalado);
  EXPECT_EQ(r.fallidos, GetParam().fallidos);
  EXPECT_TRUE(w.ventana.mensajes.empty()) << "the caller tells the user";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, OrigenesDatosResultadoTest,
    ::testing::Values(
        CasoResultado{"TodoHecho", [](fakes::FakeInstaladorOdbc&) {}, true, {}},
        CasoResultado{"ElControladorEnOtrasMayusculas",
                      [](fakes::FakeInstaladorOdbc& o) {
                        o.listaControladores = "SQL Server\0mysql odbc 3.51 DRIVER\0\0"s;
                      },
                      true,
                      {}},
        CasoResultado{"SoloOtroControladorEnLaLista",
                      [](fakes::FakeInstaladorOdbc& o) {
                        // The longer name only begins with the driver's name, so a prefix match
                        // would wrongly give true. Only the list changes, not the set of drivers,
                        // so both additions still succeed and fallidos is empty.
                        o.listaControladores = "SQL Server\0MySQL ODBC 3.51 Driver (32 bit)\0\0"s;
                      },
                      false,
                      {}},
        CasoResultado{"SinElControlador",
                      [](fakes::FakeInstaladorOdbc& o) { o.controladores.clear(); },
                      false,
                      {L"myodbc3-test: Component not found in the registry (6)",
                       L"Zorbeta Reportes: Component not found in the registry (6)"}},
        CasoResultado{"LaListaNoSePudoLeer", [](fakes::FakeInstaladorOdbc& o) { o.fallaLista = true; },
                      std::nullopt, {}},
        CasoResultado{"UnaRechazadaPorElSetup",
                      [](fakes::FakeInstaladorOdbc& o) {
                        o.rechazados = {"Zorbeta Reportes"};
                        // Both records must appear in this order, each as its text with the code
                        // in brackets, joined by a semicolon.
                        o.erroresRechazo = {{11, "ConfigDSN failed"}, {1, "General installer error"}};
                      },
                      true,
                      {L"Zorbeta Reportes: ConfigDSN failed (11); General installer error (1)"}},
        CasoResultado{"UnaRechazadaSinRegistroDeError",
                      [](fakes::FakeInstaladorOdbc& o) {
                        o.rechazados = {"myodbc3-test"};
                        // With no record to quote, the report falls back on a fixed sentence after
                        // the source's name.
                        o.erroresRechazo = {};
                      },
                      true,
                      {L"myodbc3-test: el instalador de ODBC no la cre\u00f3"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The error records are those of the call that failed: a removal that failed
// first (nothing to remove) leaves nothing in the addition's report.
TEST_F(OrigenesDatosTest, CreaDSNDiceElErrorDeLaAgregacion) {
  w.instaladorOdbc.rechazados = {"Contabilidad"};
  EXPECT_EQ(CreaDSN(L"Contabilidad", L"cuentas"), L"ConfigDSN failed (11)");
  // An empty string means success. Coming right after a failure, it also shows that the earlier
  // error is not carried over.
  EXPECT_EQ(CreaDSN(L"Ventas", L"ventas"), L"");
  EXPECT_NE(w.instaladorOdbc.Origen("Ventas"), nullptr);
}

}  // namespace
}  // namespace calverin
