// The digest of a table from the server over the in-memory driver: every
// value streamed as the bytes the server keeps gives the digest of the same
// rows fed to DigestoTabla directly; the reading's failures; the progress it
// offers the window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "unit/DigestoDeFilas.h"
#include "migration/DigestoServidor.h"
#include "platform/Error.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using Fila = std::vector<std::optional<std::string>>;

std::string TodosLosBytes() {
  std::string r;
  for (int i = 0; i < 256; ++i) r += static_cast<char>(i);
  return r;
}

class DigestoServidorTest : public ::testing::Test {
 protected:
  DigestoServidorTest() {
    w.baseDatos.PonBase("ventas", {"valores", "vacia", "mucha"});
    // A latin1 text, a NUL inside a text, the text "NULL" and NULL, empty
    // values, every byte, a value of several MB (many pieces), a number and a
    // date as the server's text.
    std::string grande(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>((i * 7919) % 251);
    valores_ = {
        {"1", "a\xF1o\xD1", std::string("x\0y", 3), TodosLosBytes(), "12.30", "2001-02-03 04:05:06"},
        {"2", std::nullopt, "", "", std::nullopt, std::nullopt},
        {"3", "NULL", "\\'\";\r\n\x1A", grande, "-0.50", "0000-00-00 00:00:00"},
        {"4", "", std::string(65535, 'z'), std::string(65536, '\xFF'), "0.00", "1999-12-31 23:59:59"},
    };
    w.baseDatos.contenidos["ventas.valores"] = {
        {{"id", 4}, {"t", 12}, {"tx", -1}, {"b", platform::kSQL_LONGVARBINARY}, {"d", 3}, {"fh", 93}}, valores_};
    for (int i = 0; i < 2500; ++i) mucha_.push_back({std::to_string(i), "fila " + std::to_string(i % 7)});
    w.baseDatos.contenidos["ventas.mucha"] = {{{"id", 4}, {"t", 12}}, mucha_};
  }

  ConfiguracionBdD config_;
  const std::vector<FormaNormal> formas_{FormaNormal::Entero, FormaNormal::Bytes,   FormaNormal::Bytes,
                                         FormaNormal::Bytes,  FormaNormal::Decimal, FormaNormal::Temporal};
  std::vector<Fila> valores_;
  std::vector<Fila> mucha_;
  fakes::FakePlataforma w;
};

TEST_F(DigestoServidorTest, LosValoresDelServidorDanElDigestoDeLasMismasFilas) {
  struct Caso {
    const char* que;
    std::wstring tabla;
    std::vector<FormaNormal> formas;
    std::vector<Fila> filas;
  };
  const Caso casos[] = {
      {"hard values, each column's form", L"valores", formas_, valores_},
      {"hard values, every value as bytes", L"valores", {}, valores_},
      {"a table without rows", L"vacia", {}, {}},
      {"rows past the progress step", L"mucha", {FormaNormal::Entero, FormaNormal::Bytes}, mucha_},
  };
  for (const Caso& c : casos) {
    const Digesto d = DigestoServidor(config_, L"ventas", c.tabla, c.formas);
    EXPECT_EQ(d, pruebas::DigestoDeFilas(c.filas, c.formas)) << c.que;
    EXPECT_EQ(d.filas, static_cast<std::int64_t>(c.filas.size())) << c.que;
  }
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

// One value changed, NULL for the text "NULL", the empty value for NULL, a
// byte of the long value: another digest, with the same rows.
TEST_F(DigestoServidorTest, UnValorDistintoEsOtroDigesto) {
  const Digesto antes = DigestoServidor(config_, L"ventas", L"valores", formas_);
  struct Caso {
    const char* que;
    std::size_t fila, columna;
    std::optional<std::string> valor;
  };
  const Caso casos[] = {
      {"latin1 text read as UTF-8", 0, 1, "a\xC3\xB1o\xC3\x91"},
      {"NULL in place of the text NULL", 2, 1, std::nullopt},
      {"empty in place of NULL", 1, 1, ""},
      {"a DECIMAL clipped", 0, 4, "12.00"},
      {"a text cut at its NUL", 0, 2, "x"},
  };
  for (const Caso& c : casos) {
    auto cambiado = valores_;
    cambiado[c.fila][c.columna] = c.valor;
    w.baseDatos.contenidos["ventas.valores"].filas = cambiado;
    const Digesto despues = DigestoServidor(config_, L"ventas", L"valores", formas_);
    EXPECT_NE(despues, antes) << c.que;
    EXPECT_EQ(despues.filas, antes.filas) << c.que;
  }
  auto grande = valores_;
  (*grande[2][3])[2 * 1024 * 1024] ^= 1;
  w.baseDatos.contenidos["ventas.valores"].filas = grande;
  EXPECT_NE(DigestoServidor(config_, L"ventas", L"valores", formas_), antes) << "one byte of a long value";
}

// The reading's connection: without the driver's cache, without character
// set conversion, whatever the settings say.
TEST_F(DigestoServidorTest, LaConexionDeLecturaLeeFilaAFila) {
  DigestoServidor(config_, L"ventas", L"valores", formas_);
  ASSERT_EQ(w.baseDatos.cadenas.size(), 1u);
  EXPECT_EQ(w.baseDatos.cadenas[0],
            "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=3306;DATABASE=ventas;UID=root;PWD=;"
            "OPTION=3145728;CHARSET=binary;");
  std::vector<std::string> hechas;
  for (const auto& e : w.baseDatos.ejecutadas) hechas.push_back(e.sentencia);
  // (a small table: its size, its columns for the select list, then all of
  // it at once)
  EXPECT_EQ(hechas, (std::vector<std::string>{"SHOW TABLE STATUS LIKE 'valores'", "SHOW COLUMNS FROM `valores`",
                                              "SELECT * FROM `valores`"}));
}

TEST_F(DigestoServidorTest, ErroresDeLaLectura) {
  struct Caso {
    const char* que;
    std::function<void()> prepara;
    std::wstring tabla;
    std::vector<FormaNormal> formas;
    std::int32_t numero;
    std::int32_t nativo;
  };
  const Caso casos[] = {
      {"a table that is not there", [] {}, L"no_esta", {}, kErrorComando, kNativoTablaDesconocida},
      {"another number of columns than the dump's", [] {}, L"valores", {FormaNormal::Entero}, 13, 0},
      {"the link lost at a row", [&] { w.baseDatos.Falla(FakeBaseDatos::Llamada::Fetch, FakeBaseDatos::ConexionPerdida(), "", "SELECT *", 2, 1); },
       L"valores", formas_, kErrorConexion, 2013},
      {"the link lost in a value", [&] { w.baseDatos.Falla(FakeBaseDatos::Llamada::GetData, FakeBaseDatos::ConexionPerdida(), "", "SELECT *", 3, 1); },
       L"valores", formas_, kErrorConexion, 2013},
      {"a server that does not answer", [&] { w.baseDatos.enMarcha = false; }, L"valores", formas_, kErrorConexion, 2003},
  };
  for (const Caso& c : casos) {
    c.prepara();
    try {
      DigestoServidor(config_, L"ventas", c.tabla, c.formas);
      ADD_FAILURE() << c.que << ": no error";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), c.numero) << c.que << ": " << std::string(e.Descripcion().begin(), e.Descripcion().end());
      if (c.nativo != 0) EXPECT_EQ(e.Nativo(), c.nativo) << c.que;
    }
    EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0) << c.que;
    w.baseDatos.enMarcha = true;
  }
}

// The progress: the table and the rows read, from 0, every kFilasPorAviso
// rows, and all of them at the end.
TEST_F(DigestoServidorTest, AvisaLaTablaYLasFilasLeidas) {
  std::vector<std::pair<std::wstring, std::int64_t>> avisos;
  DigestoServidor(config_, L"ventas", L"mucha", {}, [&](const std::wstring& t, std::int64_t n) {
    avisos.emplace_back(t, n);
  });
  const std::vector<std::pair<std::wstring, std::int64_t>> esperados{
      {L"mucha", 0}, {L"mucha", 1000}, {L"mucha", 2000}, {L"mucha", 2500}};
  EXPECT_EQ(avisos, esperados);
}

// For the window: the status label names the table and counts its rows, and
// the window gets its events while a long table is read.
class ProgresoAnotado : public Progreso {
 public:
  void MuestraEstado(bool) override {}
  void PonEstado(const std::wstring& t) override { estado = t; }
  void FijaEncabezado() override { encabezado = estado; }
  void PonCuenta(const std::wstring& c) override { cuentas.push_back(encabezado + L" | " + c); }
  void PonBarra(int) override {}
  void PonEspera(bool) override {}
  std::wstring estado, encabezado;
  std::vector<std::wstring> cuentas;
};

TEST_F(DigestoServidorTest, ElEstadoMuestraLaTablaYLaVentanaResponde) {
  ProgresoAnotado progreso;
  int cesiones = 0;
  w.ventana.alCeder = [&] { ++cesiones; };
  w.reloj.porLectura = 300;  // each reading of the clock: 300 ms of work
  DigestoServidor(config_, L"ventas", L"mucha", {}, AvisoEnEstado(progreso, L"ventas"));
  ASSERT_FALSE(progreso.cuentas.empty());
  const std::vector<std::wstring> esperadas{L"Tabla: ventas.mucha | 0", L"Tabla: ventas.mucha | 1.000",
                                            L"Tabla: ventas.mucha | 2.000", L"Tabla: ventas.mucha | 2.500"};
  EXPECT_EQ(progreso.cuentas, esperadas);
  EXPECT_GT(cesiones, 0);
}

}  // namespace
}  // namespace calverin
