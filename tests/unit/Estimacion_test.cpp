// The estimate of a long step: its share, the time left from the rate of the
// last minute, its text; the questions asked on a thread of their own; what
// the dump and the restore measure on the servers.
#include "migration/Estimacion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"

namespace calverin {
namespace {

// The statement's text as sent (it is ASCII).
std::string Estrecho(const wchar_t* t) {
  std::string r;
  for (; *t; ++t) r += static_cast<char>(*t);
  return r;
}

struct Medida {
  std::uint32_t ms;
  std::int64_t hechas;
  std::int64_t total;
};

// Each case: the measures in order, then the share and the text after the
// last of them.
TEST(Estimacion, PorcentajeYTiempoRestante) {
  fakes::FakePlataforma w;  // the thousands' separator of the regional settings
  std::vector<Medida> constante;  // 10 a second of 1,000, for 5 s
  for (std::uint32_t s = 0; s <= 5; ++s) constante.push_back({s * 1000, s * 10, 1000});
  // 10 a second for a minute, then 20 a second for a minute, of 6,000: the
  // last minute's rate (20) says 4,200 / 20 = 210 s; the rate since the start
  // (15) would say 280 s.
  std::vector<Medida> cambia;
  for (std::uint32_t s = 0; s <= 60; ++s) cambia.push_back({s * 1000, s * 10, 6000});
  for (std::uint32_t s = 61; s <= 120; ++s) cambia.push_back({s * 1000, 600 + (s - 60) * 20, 6000});
  // The same rate, on a clock that wraps in the middle.
  std::vector<Medida> vuelta;
  for (std::uint32_t s = 0; s <= 5; ++s) vuelta.push_back({0xFFFFF000u + s * 1000, s * 10, 1000});
  // No work for the last minute and more: no rate.
  std::vector<Medida> parada = {{0, 0, 1000}, {1000, 100, 1000}};
  for (std::uint32_t s = 2; s <= 70; ++s) parada.push_back({s * 1000, 100, 1000});

  const struct {
    const char* nombre;
    bool aprox;
    std::vector<Medida> medidas;
    int porcentaje;
    std::wstring texto;
  } casos[] = {
      {"nothing measured", false, {}, -1, L""},
      {"total not known", true, {{0, 0, 0}, {5000, 500, 0}}, -1, L""},
      {"the first measure", true, {{0, 0, 1000}}, 0, L"aprox. 0 % \u00b7 calculando\u2026"},
      {"less than 3 s behind it", false, {{0, 0, 1000}, {2999, 30, 1000}}, 3, L"3 % \u00b7 calculando\u2026"},
      {"3 s behind it", false, {{0, 0, 1000}, {3000, 30, 1000}}, 3, L"3 % \u00b7 quedan unos 2 min"},
      {"a steady rate", false, constante, 5, L"5 % \u00b7 quedan unos 2 min"},
      {"the rate of the last minute", false, cambia, 30, L"30 % \u00b7 quedan unos 4 min"},
      {"a clock that wraps", false, vuelta, 5, L"5 % \u00b7 quedan unos 2 min"},
      {"nothing done for a minute", false, parada, 10, L"10 % \u00b7 calculando\u2026"},
      {"a few seconds left: at least a minute", false, {{0, 0, 1000}, {4000, 990, 1000}}, 99,
       L"99 % \u00b7 quedan unos 1 min"},
      {"the total passed: 99 % until the end", true, {{0, 0, 1000}, {4000, 1500, 1000}}, 99,
       L"aprox. 99 % \u00b7 quedan unos 1 min"},
      {"all of it", false, {{0, 0, 1000}, {4000, 1000, 1000}}, 99, L"99 % \u00b7 quedan unos 1 min"},
      {"sizes past 2^31 and 2^62", false,
       {{0, 0, INT64_C(5000000000000000000)}, {4000, INT64_C(1000000000000000000), INT64_C(5000000000000000000)}}, 20,
       L"20 % \u00b7 quedan unos 1 min"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Estimacion e(c.aprox);
    for (const Medida& m : c.medidas) e.Anota(m.ms, m.hechas, m.total);
    EXPECT_EQ(e.Porcentaje(), c.porcentaje);
    EXPECT_EQ(e.Texto(), c.texto);
  }
}

TEST(Estimacion, TextoDelAvance) {
  fakes::FakePlataforma w;
  const struct {
    int porcentaje;
    bool aprox;
    std::optional<std::int64_t> segundos;
    std::wstring texto;
  } casos[] = {
      {37, false, std::nullopt, L"37 % \u00b7 calculando\u2026"},
      {37, true, std::nullopt, L"aprox. 37 % \u00b7 calculando\u2026"},
      {0, false, 0, L"0 % \u00b7 quedan unos 1 min"},
      {1, false, 89, L"1 % \u00b7 quedan unos 1 min"},
      {1, false, 90, L"1 % \u00b7 quedan unos 2 min"},
      {50, true, 720, L"aprox. 50 % \u00b7 quedan unos 12 min"},
      {2, false, 3 * 3600 + 1800, L"2 % \u00b7 quedan unos 210 min"},
      {1, false, 2000 * 60, L"1 % \u00b7 quedan unos 2.000 min"},
  };
  for (const auto& c : casos) EXPECT_EQ(TextoAvance(c.porcentaje, c.aprox, c.segundos), c.texto) << c.porcentaje;
}

// A question is asked on a thread of its own; until its answer has come no
// other is asked, and the window's thread never waits for it.
TEST(Sondeo, UnaPreguntaALaVez) {
  fakes::FakePlataforma w;
  w.tareas.inmediatas = false;
  Sondeo<int> s;
  int preguntas = 0;
  EXPECT_TRUE(s.Pregunta([&] { return std::optional<int>(++preguntas * 10); }));
  EXPECT_TRUE(s.EnCurso());
  EXPECT_FALSE(s.Pregunta([&] { return std::optional<int>(-1); })) << "one under way";
  std::optional<int> r;
  EXPECT_FALSE(s.Recoge(r)) << "no answer yet";
  w.tareas.EjecutaPendientes();
  ASSERT_TRUE(s.Recoge(r));
  EXPECT_EQ(r, 10);
  EXPECT_FALSE(s.EnCurso());
  EXPECT_FALSE(s.Recoge(r)) << "picked up once";
  EXPECT_EQ(w.tareas.iniciadas, 1u);
}

TEST(Sondeo, PreguntasSinRespuesta) {
  fakes::FakePlataforma w;
  const struct {
    const char* nombre;
    std::function<std::optional<int>()> pregunta;
  } casos[] = {
      {"the question failed", [] { return std::optional<int>(); }},
      {"the question raised", []() -> std::optional<int> { throw std::runtime_error("no"); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Sondeo<int> s;
    ASSERT_TRUE(s.Pregunta(c.pregunta));
    std::optional<int> r = 5;
    ASSERT_TRUE(s.Recoge(r));
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(s.Pregunta([] { return std::optional<int>(7); })) << "another may be asked";
  }
  w.tareas.sinHilos = true;
  Sondeo<int> s;
  EXPECT_FALSE(s.Pregunta([] { return std::optional<int>(7); }));
  EXPECT_FALSE(s.EnCurso());
}

// SHOW TABLE STATUS of the old server (fifteen columns, Data_length the
// sixth) and of a later one (eighteen, the seventh); a view's NULLs.
std::string FilaVieja(const std::string& nombre, const std::string& datos) {
  return nombre + "\tMyISAM\tDynamic\t10\t40\t" + datos + "\t4294967295\t1024\t0\t11\t\t\t\t\t";
}
std::string FilaNueva(const std::string& nombre, const std::string& datos) {
  return nombre + "\tMyISAM\t10\tDynamic\t10\t40\t" + datos + "\t281474976710655\t1024\t0\t11\t\t\t\tlatin1_swedish_ci\t\t\t";
}

TEST(Estimacion, TamanoDeLosDatosDelServidorViejo) {
  const struct {
    const char* nombre;
    bool nuevo;
    bool fallaDatos2;
    bool enMarcha;
    std::optional<std::int64_t> tamano;
  } casos[] = {
      {"the old server's status", false, false, true, INT64_C(3000000000) + 5000 + 700},
      {"a later server's status", true, false, true, INT64_C(3000000000) + 5000 + 700},
      {"a database whose status fails adds nothing", false, true, true, 700},
      {"no server", false, false, false, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma w;
    w.baseDatos.PonBase("datos1", {"clientes"});
    w.baseDatos.PonBase("datos2", {"a", "b", "v"});
    w.baseDatos.enMarcha = c.enMarcha;
    auto fila = c.nuevo ? FilaNueva : FilaVieja;
    w.baseDatos.respuestas["SHOW TABLE STATUS FROM `datos1`"] = {fila("clientes", "700")};
    w.baseDatos.respuestas["SHOW TABLE STATUS FROM `datos2`"] = {fila("a", "3000000000"), fila("b", "5000"),
                                                                 fila("v", "")};
    w.baseDatos.respuestas["SHOW TABLE STATUS FROM `mysql`"] = {};
    w.baseDatos.respuestas["SHOW TABLE STATUS FROM `test`"] = {};
    if (c.fallaDatos2) {
      w.baseDatos.Falla(fakes::FakeBaseDatos::Llamada::ExecDirect, {"42000", 1044, "Access denied"}, "",
                        "SHOW TABLE STATUS FROM `datos2`");
    }
    EXPECT_EQ(TamanoDatosServidor(ConfiguracionBdD{}), c.tamano);
  }
}

// The rows of the counted tables on the new server, each up to the dump's;
// a table not there yet adds none; names in any case; an engine that only
// estimates its rows makes the share approximate.
// A row of the look at information_schema.TABLES: its fields apart by the
// character 1.
std::string Tabla(const std::string& base, const std::string& tabla, const std::string& filas,
                  const std::string& motor) {
  return base + '\x01' + tabla + '\x01' + filas + '\x01' + motor;
}

TEST(Estimacion, FilasEnElServidorNuevo) {
  const std::vector<FilasTabla> filas = {
      {L"datos1", L"clientes", 1000, 1000}, {L"datos1", L"Pedidos", 3000, 3000}, {L"datos2", L"art", 6000, 6000}};
  const struct {
    const char* nombre;
    std::vector<std::string> tablas;
    bool enMarcha;
    std::optional<std::int64_t> hechas;
    bool aprox;
  } casos[] = {
      {"nothing restored yet", {}, true, 0, false},
      {"part of it", {Tabla("datos1", "clientes", "1000", "MyISAM"), Tabla("datos1", "pedidos", "1200", "MyISAM")}, true, 2200, false},
      {"names in other capitals, Aria", {Tabla("DATOS1", "CLIENTES", "1000", "Aria")}, true, 1000, false},
      {"no more than the dump's rows", {Tabla("datos1", "clientes", "1400", "MyISAM"), Tabla("datos2", "art", "6000", "MyISAM")}, true, 7000,
       false},
      {"InnoDB only estimates", {Tabla("datos1", "clientes", "1000", "MyISAM"), Tabla("datos2", "art", "5900", "InnoDB")}, true, 6900, true},
      {"a table of no count is no row", {Tabla("otra", "t", "500", "MyISAM"), Tabla("datos1", "clientes", "10", "MyISAM")}, true, 10, false},
      {"no server", {}, false, std::nullopt, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma w;
    w.baseDatos.PonBase("information_schema");
    w.baseDatos.enMarcha = c.enMarcha;
    w.baseDatos.respuestas[Estrecho(kSentenciaFilasNuevo)] = c.tablas;
    const auto r = FilasEnServidorNuevo(ConfiguracionBdD{}, filas);
    ASSERT_EQ(r.has_value(), c.hechas.has_value());
    if (!r) continue;
    EXPECT_EQ(r->hechas, *c.hechas);
    EXPECT_EQ(r->total, 10000);
    EXPECT_EQ(r->aproximada, c.aprox);
  }
}

}  // namespace
}  // namespace calverin
