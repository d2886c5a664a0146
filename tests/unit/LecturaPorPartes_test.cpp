// A table read in chunks over the in-memory driver: whatever the key (integer,
// composite, text, none) and wherever the chunks' edges fall, the reading
// gives the digest and the rows of the whole table read at once, the
// receptor sees the columns once, and the server sees more than one SELECT
// for a table bigger than a chunk; what the reading sends (the keys, the
// chunks' sizes) and how it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "unit/DigestoDeFilas.h"
#include "migration/BasesDD.h"
#include "migration/Digesto.h"
#include "platform/Error.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using Fila = std::vector<std::optional<std::string>>;
using Contenido = FakeBaseDatos::Contenido;

// What the reading gives: the digest of its values, how many times it was
// told the columns.
class Receptor : public ReceptorValores {
 public:
  void Columnas(const std::vector<std::wstring>& n) override {
    ++vecesColumnas;
    nombres = n;
  }
  void Bytes(const char* p, std::size_t n) override { d.Bytes(p, n); }
  void FinValor() override { d.FinValor(); }
  void Nulo() override { d.Nulo(); }
  void FinFila() override { d.FinFila(); }
  DigestoTabla d;
  int vecesColumnas = 0;
  std::vector<std::wstring> nombres;
};

// The rows in an order of their own (not the key's), so that the server's
// ORDER BY is what orders them.
std::vector<Fila> Barajadas(std::vector<Fila> filas) {
  for (std::size_t i = 0; i < filas.size(); ++i) std::swap(filas[i], filas[(i * 7919 + 13) % filas.size()]);
  return filas;
}

class LecturaPorPartesTest : public ::testing::Test {
 protected:
  LecturaPorPartesTest() { w.baseDatos.PonBase("ventas", {"t"}); }

  // Reads table t with contenido into the receptor; the statements the server saw.
  std::vector<std::string> Lee(const Contenido& contenido, Receptor& r, std::int64_t* filas = nullptr,
                               std::vector<std::int64_t>* avisos = nullptr) {
    // (a table the server says is larger than a chunk, unless the case says
    // what SHOW TABLE STATUS gives)
    w.baseDatos.contenidos["ventas.t"] = contenido;
    if (!contenido.datos) w.baseDatos.contenidos["ventas.t"].datos = std::int64_t{1} << 40;
    return LeeTabla("t", r, filas, avisos);
  }

  // Reads the table of database ventas as it stands into the receptor; the
  // statements the server saw.
  std::vector<std::string> LeeTabla(const std::string& tabla, Receptor& r, std::int64_t* filas = nullptr,
                                    std::vector<std::int64_t>* avisos = nullptr) {
    w.baseDatos.ejecutadas.clear();
    ConfiguracionBdD config;
    config.flujo = true;
    BasesDD bd(config);
    Conexion cn;
    EXPECT_TRUE(bd.AbrirBdD(L"ventas", cn));
    struct Cierra {
      BasesDD& bd;
      Conexion& cn;
      ~Cierra() { bd.CierraBdD(cn); }
    } cierra{bd, cn};
    const std::int64_t n = LeeValoresTabla(cn, std::wstring(tabla.begin(), tabla.end()), r, [&](std::int64_t k) {
      if (avisos) avisos->push_back(k);
    });
    if (filas) *filas = n;
    std::vector<std::string> hechas;
    for (const auto& e : w.baseDatos.ejecutadas) hechas.push_back(e.sentencia);
    return hechas;
  }

  static std::vector<std::string> Selects(const std::vector<std::string>& hechas) {
    std::vector<std::string> r;
    std::copy_if(hechas.begin(), hechas.end(), std::back_inserter(r),
                 [](const std::string& s) { return s.rfind("SELECT", 0) == 0; });
    return r;
  }

  fakes::FakePlataforma w;
};

// Rows of an integer key (each value given) and a text beside it.
std::vector<Fila> ConClave(const std::vector<std::string>& claves) {
  std::vector<Fila> r;
  for (const auto& k : claves) r.push_back({k, "fila " + k});
  return r;
}

std::vector<std::string> DelAl(long long desde, long long hasta) {
  std::vector<std::string> r;
  for (long long i = desde; i <= hasta; ++i) r.push_back(std::to_string(i));
  return r;
}

TEST_F(LecturaPorPartesTest, CadaClaveDaLaTablaEntera) {
  // A composite key whose first column is equal across the chunks' edges,
  // with negatives and zero in its second.
  std::vector<Fila> compuesta;
  for (int i = 0; i < 700; ++i) {
    compuesta.push_back({std::to_string(i / 7 - 20), std::to_string(i % 7 - 3), "v" + std::to_string(i)});
  }
  std::vector<Fila> triple;
  for (int i = 0; i < 450; ++i) {
    triple.push_back({std::to_string(i / 150), std::to_string((i / 10) % 15), std::to_string(i % 10 - 5),
                      std::string(static_cast<std::size_t>(i % 40), 'x')});
  }
  // Unsigned above 2^63, and signed ones on both sides of zero.
  std::vector<std::string> grandes = DelAl(0, 240);
  for (const char* g : {"9223372036854775806", "9223372036854775807", "9223372036854775808",
                        "18446744073709551614", "18446744073709551615"}) {
    grandes.push_back(g);
  }
  std::vector<Fila> sinClave;
  for (int i = 0; i < 350; ++i) sinClave.push_back({"n" + std::to_string(i % 30), std::to_string(i)});
  std::vector<Fila> texto;
  for (int i = 0; i < 350; ++i) texto.push_back({"nombre " + std::to_string(i), std::to_string(i * 3)});
  std::vector<Fila> mixta;
  for (int i = 0; i < 350; ++i) mixta.push_back({std::to_string(i / 50), "c" + std::to_string(i % 50), "v"});
  std::vector<Fila> conNulos;
  for (int i = 0; i < 260; ++i) conNulos.push_back({std::to_string(i), std::nullopt, i % 2 ? std::optional<std::string>("") : std::nullopt});

  struct Caso {
    const char* que;
    Contenido tabla;
    std::string primerSelect;  // what says the way through the table
  };
  const Caso casos[] = {
      {"an int key, the rows out of order",
       {{{"id", 4, "int(11)"}, {"t", 12, "varchar(20)"}}, Barajadas(ConClave(DelAl(1, 1000))), {"id"}, {}},
       "SELECT * FROM `t` ORDER BY `id` LIMIT 100"},
      {"negatives and zero",
       {{{"id", 4, "int(11)"}, {"t", 12, "varchar(20)"}}, Barajadas(ConClave(DelAl(-300, 10))), {"id"}, {}},
       "SELECT * FROM `t` ORDER BY `id` LIMIT 100"},
      {"an unsigned bigint past 2^63",
       {{{"id", -5, "bigint(20) unsigned"}, {"t", 12, "varchar(30)"}}, Barajadas(ConClave(grandes)), {"id"}, {}},
       "SELECT * FROM `t` ORDER BY `id` LIMIT 100"},
      {"zerofill",
       {{{"id", 4, "int(5) unsigned zerofill"}, {"t", 12, ""}},
        Barajadas([] {
          std::vector<Fila> r;
          for (int i = 1; i <= 300; ++i) r.push_back({std::string(5 - std::to_string(i).size(), '0') + std::to_string(i), "z"});
          return r;
        }()),
        {"id"}, {}},
       "SELECT * FROM `t` ORDER BY `id` LIMIT 100"},
      {"a composite key equal across the edges",
       {{{"a", 4, "int(11)"}, {"b", 5, "smallint(6)"}, {"v", 12, ""}}, Barajadas(compuesta), {"a", "b"}, {}},
       "SELECT * FROM `t` ORDER BY `a`, `b` LIMIT 100"},
      {"a key of three columns",
       {{{"a", -6, "tinyint(4)"}, {"b", 4, "mediumint(9)"}, {"c", 4, "INTEGER"}, {"v", 12, ""}}, Barajadas(triple),
        {"a", "b", "c"}, {}},
       "SELECT * FROM `t` ORDER BY `a`, `b`, `c` LIMIT 100"},
      {"the key named in another case than its column",
       {{{"Id", 4, "int(11)"}, {"t", 12, ""}}, Barajadas(ConClave(DelAl(1, 333))), {"ID"}, {}},
       "SELECT * FROM `t` ORDER BY `ID` LIMIT 100"},
      {"NULLs beside the key",
       {{{"id", 4, "int(11)"}, {"x", 12, ""}, {"y", -1, ""}}, conNulos, {"id"}, {}},
       "SELECT * FROM `t` ORDER BY `id` LIMIT 100"},
      {"no primary key, repeated rows",
       {{{"n", 12, "varchar(10)"}, {"m", 4, "int(11)"}}, sinClave, {}, {}},
       "SELECT * FROM `t` LIMIT 0, 100"},
      {"no primary key, a unique integer index",
       {{{"n", 4, "int(11)"}, {"m", 12, ""}}, ConClave(DelAl(1, 300)), {}, {{"unico", {"n"}}}},
       "SELECT * FROM `t` LIMIT 0, 100"},
      {"a text key",
       {{{"nombre", 12, "varchar(20)"}, {"v", 4, "int(11)"}}, Barajadas(texto), {"nombre"}, {}},
       "SELECT * FROM `t` ORDER BY `nombre` LIMIT 0, 100"},
      {"a key of an integer and a text",
       {{{"a", 4, "int(11)"}, {"b", 12, "char(5)"}, {"v", 12, ""}}, Barajadas(mixta), {"a", "b"}, {}},
       "SELECT * FROM `t` ORDER BY `a`, `b` LIMIT 0, 100"},
      {"a decimal key",
       {{{"id", 3, "decimal(10,0)"}, {"t", 12, ""}}, Barajadas(ConClave(DelAl(1, 300))), {"id"}, {}},
       "SELECT * FROM `t` ORDER BY `id` LIMIT 0, 100"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Receptor r;
    std::int64_t filas = 0;
    const auto hechas = Lee(c.tabla, r, &filas);
    EXPECT_EQ(r.d.Resultado(), pruebas::DigestoDeFilas(c.tabla.filas));
    EXPECT_EQ(filas, static_cast<std::int64_t>(c.tabla.filas.size()));
    EXPECT_EQ(r.vecesColumnas, 1);
    ASSERT_GE(hechas.size(), 4u);
    EXPECT_EQ(hechas[0], "SHOW TABLE STATUS LIKE 't'");
    EXPECT_EQ(hechas[1], "SHOW KEYS FROM `t`");
    EXPECT_EQ(hechas[2], "SHOW COLUMNS FROM `t`");
    EXPECT_EQ(hechas[3], c.primerSelect);
    EXPECT_GT(Selects(hechas).size(), 1u);
    EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
  }
}

// The chunks' statements: each starts after the last key read (the expanded
// comparison, no row constructor), or at the rows read so far.
TEST_F(LecturaPorPartesTest, CadaTrozoEmpiezaDondeAcaboElAnterior) {
  std::vector<Fila> compuesta;
  for (int i = 0; i < 250; ++i) compuesta.push_back({std::to_string(i / 100 - 1), std::to_string(i % 100 * 2 - 7)});
  struct Caso {
    const char* que;
    Contenido tabla;
    std::string segundo;
  };
  const Caso casos[] = {
      {"one column", {{{"id", 4, "int(11)"}, {"t", 12, ""}}, ConClave(DelAl(-50, 199)), {"id"}, {}},
       "SELECT * FROM `t` WHERE (`id` > 49) ORDER BY `id` LIMIT "},
      {"two columns", {{{"a", 4, "int(11)"}, {"b`c", 4, "int(11)"}}, compuesta, {"a", "b`c"}, {}},
       "SELECT * FROM `t` WHERE (`a` > -1) OR (`a` = -1 AND `b``c` > 191) ORDER BY `a`, `b``c` LIMIT "},
      {"no key", {{{"t", 12, ""}}, {250, Fila{"x"}}, {}, {}}, "SELECT * FROM `t` LIMIT 100, "},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Receptor r;
    const auto selects = Selects(Lee(c.tabla, r));
    ASSERT_GE(selects.size(), 2u);
    EXPECT_EQ(selects[1].substr(0, c.segundo.size()), c.segundo);
    EXPECT_EQ(r.d.Resultado(), pruebas::DigestoDeFilas(c.tabla.filas));
  }
}

// The chunks' sizes: 100 rows first, then 8 MiB at the average size of the
// rows read so far (each value's bytes and 8 beside it), 1 to 100,000 rows; a
// chunk with fewer rows than asked for ends the table, one with as many asks
// for another.
TEST_F(LecturaPorPartesTest, ElTamanoDeLosTrozosSigueAlDeLasFilas) {
  // Each row: a key of 3 digits and a text, with 8 bytes beside each value.
  auto filas = [](int desde, int cuantas, std::size_t pesoFila) {
    std::vector<Fila> r;
    for (int i = desde; i < desde + cuantas; ++i) r.push_back({std::to_string(i), std::string(pesoFila - 3 - 16, 'p')});
    return r;
  };
  auto mas = [](std::vector<Fila> a, const std::vector<Fila>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Caso {
    const char* que;
    std::vector<Fila> filas;
    std::vector<std::string> limites;
  };
  const Caso casos[] = {
      // 2^23 / 2^15 = 256: the second chunk is whole, the third finds nothing.
      {"the edge exactly at a chunk's end", filas(100, 356, 32768), {"100", "256", "256"}},
      {"a table of exactly one chunk", filas(100, 100, 50), {"100", "100000"}},
      {"a table shorter than a chunk", filas(100, 99, 50), {"100"}},
      // 100 rows of 2^16 bytes: 128; then 128 rows of 64: (6553600 + 8192) /
      // 228 = 28779 a row, 291; then 291 more: 6580416 / 519 = 12679, 661.
      {"rows of very different sizes", mas(filas(100, 100, 65536), filas(200, 800, 64)),
       {"100", "128", "291", "661"}},
      // 8 MiB / 35 bytes is more than the most a chunk takes.
      {"small rows: at most 100,000 a chunk", filas(100, 300, 35), {"100", "100000"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Receptor r;
    std::int64_t leidas = 0;
    const auto selects = Selects(Lee({{{"id", 4, "int(11)"}, {"t", -1, "text"}}, c.filas, {"id"}, {}}, r, &leidas));
    std::vector<std::string> limites;
    for (const auto& s : selects) limites.push_back(s.substr(s.rfind(' ') + 1));
    EXPECT_EQ(limites, c.limites);
    EXPECT_EQ(r.d.Resultado(), pruebas::DigestoDeFilas(c.filas));
    EXPECT_EQ(leidas, static_cast<std::int64_t>(c.filas.size()));
  }
}

// The rows are counted across the chunks, every kFilasPorAviso and at the end.
TEST_F(LecturaPorPartesTest, ElAvisoCuentaLasFilasDeTodosLosTrozos) {
  std::vector<std::int64_t> avisos;
  Receptor r;
  const auto selects =
      Selects(Lee({{{"id", 4, "int(11)"}, {"t", 12, ""}}, ConClave(DelAl(1, 2500)), {"id"}, {}}, r, nullptr, &avisos));
  EXPECT_GT(selects.size(), 1u);
  EXPECT_EQ(avisos, (std::vector<std::int64_t>{1000, 2000, 2500}));
}

// A key value the server sends that is not an integer's digits never goes
// into a statement: the reading stops, naming the table and the column.
TEST_F(LecturaPorPartesTest, UnaClaveQueNoEsUnEnteroDetieneLaLectura) {
  struct Caso {
    const char* que;
    std::string prefijo;  // before each key's digits
  };
  const Caso casos[] = {
      {"letters", "k"},
      {"a plus sign", "+"},
      {"a blank", " "},
      {"a statement's end", "1) OR (1=1 "},
      {"a minus alone", "-x"},
      {"more digits than an integer has", "1000000000000000000000"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    std::vector<Fila> filas;
    for (int i = 100; i < 300; ++i) filas.push_back({c.prefijo + std::to_string(i), "v"});
    Receptor r;
    try {
      Lee({{{"id", 4, "int(11)"}, {"v", 12, ""}}, filas, {"id"}, {}}, r);
      ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), 13);
      EXPECT_EQ(e.Descripcion(), L"La tabla 't' no se pudo leer por partes: su clave primaria dio en la columna 'id' "
                                 L"un valor que no es un n\u00famero entero.");
    }
    const auto selects = Selects([&] {
      std::vector<std::string> r2;
      for (const auto& e : w.baseDatos.ejecutadas) r2.push_back(e.sentencia);
      return r2;
    }());
    EXPECT_EQ(selects, (std::vector<std::string>{"SELECT * FROM `t` ORDER BY `id` LIMIT 100"}));
    EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  }
}

// A table that one chunk holds by the server's account (Data_length, and 64
// bytes a row beside it) is read in one plain SELECT; one past it, or whose
// size the server does not tell, in chunks. Either way, every row once.
TEST_F(LecturaPorPartesTest, UnaTablaQueCabeEnUnTrozoSeLeeDeUnaVez) {
  constexpr std::int64_t kTrozo = 8 * 1024 * 1024;
  const std::vector<Fila> filas = ConClave(DelAl(1, 250));
  struct Caso {
    const char* que;
    std::optional<std::int64_t> datos;  // none: the values' bytes, as a server says
    bool deUnaVez;
  };
  const Caso casos[] = {
      {"as small as it is", std::nullopt, true},
      {"exactly one chunk with its rows", kTrozo - 250 * 64, true},
      {"a byte past it", kTrozo - 250 * 64 + 1, false},
      {"a size the server does not tell (a view's NULL)", -1, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Contenido tabla{{{"id", 4, "int(11)"}, {"t", 12, ""}}, filas, {"id"}, {}, c.datos};
    if (!c.datos) {
      std::int64_t bytes = 0;
      for (const auto& f : filas) bytes += static_cast<std::int64_t>(f[0]->size() + f[1]->size());
      tabla.datos = bytes;
    }
    Receptor r;
    std::int64_t n = 0;
    const auto hechas = Lee(tabla, r, &n);
    ASSERT_FALSE(hechas.empty());
    EXPECT_EQ(hechas[0], "SHOW TABLE STATUS LIKE 't'");
    if (c.deUnaVez) {
      EXPECT_EQ(hechas, (std::vector<std::string>{"SHOW TABLE STATUS LIKE 't'", "SHOW COLUMNS FROM `t`",
                                                  "SELECT * FROM `t`"}));
    } else {
      EXPECT_GE(Selects(hechas).size(), 2u);
    }
    EXPECT_EQ(n, 250);
    EXPECT_EQ(r.vecesColumnas, 1);
    EXPECT_EQ(r.d.Resultado(), pruebas::DigestoDeFilas(filas));
  }
}

// Only a name of letters, digits, "_" and "$" goes into SHOW TABLE STATUS's
// pattern, and only the row of that very name counts ("_" matches any
// character): another name is read in chunks without asking.
TEST_F(LecturaPorPartesTest, ElTamanoSoloSePideConUnNombreQueElPatronLlevaEntero) {
  w.baseDatos.PonBase("ventas", {"t", "a_b", "axb", "it's", "a%b"});
  const std::vector<Fila> filas = ConClave(DelAl(1, 150));
  const Contenido chica{{{"id", 4, "int(11)"}, {"t", 12, ""}}, filas, {"id"}, {}, 10};
  const Contenido grande{{{"id", 4, "int(11)"}, {"t", 12, ""}}, filas, {"id"}, {}, std::int64_t{1} << 40};
  struct Caso {
    std::string tabla;
    Contenido contenido;
    std::string estado;  // the SHOW TABLE STATUS sent, or "" for none
    bool deUnaVez;
  };
  const Caso casos[] = {
      {"a_b", chica, "SHOW TABLE STATUS LIKE 'a_b'", true},
      // (the pattern matches "axb" too, a small table: a_b's own row says big)
      {"a_b", grande, "SHOW TABLE STATUS LIKE 'a_b'", false},
      {"it's", chica, "", false},
      {"a%b", chica, "", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla + (c.deUnaVez ? " small" : " large"));
    w.baseDatos.contenidos["ventas.axb"] = chica;
    w.baseDatos.contenidos["ventas." + c.tabla] = c.contenido;
    Receptor r;
    std::int64_t n = 0;
    const auto hechas = LeeTabla(c.tabla, r, &n);
    ASSERT_FALSE(hechas.empty());
    if (c.estado.empty()) {
      EXPECT_EQ(hechas[0].rfind("SHOW TABLE STATUS", 0), std::string::npos) << hechas[0];
    } else {
      EXPECT_EQ(hechas[0], c.estado);
    }
    EXPECT_EQ(Selects(hechas).size() == 1, c.deUnaVez);
    EXPECT_EQ(n, 150);
    EXPECT_EQ(r.d.Resultado(), pruebas::DigestoDeFilas(filas));
  }
}

// SHOW TABLE STATUS, SHOW KEYS and SHOW COLUMNS that fail stop the reading
// with their error, before any row.
TEST_F(LecturaPorPartesTest, LasPreguntasPorLaClaveQueFallan) {
  struct Caso {
    const char* que;
    FakeBaseDatos::Llamada llamada;
    FakeBaseDatos::Diagnostico diagnostico;
    std::string sentencia;
    std::int32_t numero;
    std::int32_t nativo;
  };
  const Caso casos[] = {
      {"SHOW KEYS refused", FakeBaseDatos::Llamada::ExecDirect,
       {"42000", 1142, "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]select command denied"}, "SHOW KEYS",
       kErrorComando, 1142},
      {"the link lost at SHOW KEYS", FakeBaseDatos::Llamada::ExecDirect, FakeBaseDatos::ConexionPerdida(),
       "SHOW KEYS", kErrorConexion, 2013},
      {"the link lost in SHOW KEYS' rows", FakeBaseDatos::Llamada::Fetch, FakeBaseDatos::ConexionPerdida(),
       "SHOW KEYS", kErrorConexion, 2013},
      {"SHOW COLUMNS refused", FakeBaseDatos::Llamada::ExecDirect,
       {"42000", 1064, "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]You have an error in your SQL syntax"},
       "SHOW COLUMNS", kErrorComando, 1064},
      {"the link lost in SHOW COLUMNS' values", FakeBaseDatos::Llamada::GetData, FakeBaseDatos::ConexionPerdida(),
       "SHOW COLUMNS", kErrorConexion, 2013},
      {"SHOW TABLE STATUS refused", FakeBaseDatos::Llamada::ExecDirect,
       {"42000", 1142, "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]select command denied"}, "SHOW TABLE STATUS",
       kErrorComando, 1142},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    w.baseDatos.Falla(c.llamada, c.diagnostico, "", c.sentencia, -1, 1);
    Receptor r;
    try {
      Lee({{{"id", 4, "int(11)"}}, ConClave(DelAl(1, 10)), {"id"}, {}}, r);
      ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), c.numero);
      EXPECT_EQ(e.Nativo(), c.nativo);
    }
    EXPECT_EQ(r.vecesColumnas, 0);
    EXPECT_EQ(r.d.Resultado().filas, 0);
    EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  }
}

}  // namespace
}  // namespace calverin
