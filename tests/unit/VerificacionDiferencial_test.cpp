// The whole verification, read once against read literally: for servers and
// dumps made at random, both give the same report byte for byte, the same
// result and alerts, the same settings, the same boxes and the same Lineas
// for every database.
//
// In dumps whose INSERTs hold a database's or a table's line text in their
// values (the rows of an application that logs its statements), on the
// statement's first line or on lines it goes on over, those lines are data.
// There the oracle is the literal rule applied only to the dump's own lines:
// the literal reading of the same dump with every "create" of the lines that
// start or go on with a statement spelt otherwise ("crexte"), so that they
// answer no search, while the lines, the statements and their rows stay as
// they are.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "fakes/FakePlataforma.h"
#include "migration/Verificacion.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
const std::string kReporte = "C:\\Calverin\\Errores del respaldo.txt";
const std::string kIni = "C:\\Calverin\\Calverin.ini";

struct Mundo {
  std::vector<std::pair<std::string, std::vector<std::string>>> servidor;
  std::string dump;
  std::string oraculo;  // the dump with the "create" of its statements' later lines spelt otherwise
  std::map<std::string, std::int64_t> filas;  // the server's rows of "base.tabla"
  // The server's values of "base.tabla": those the dump's statements hold.
  std::map<std::string, fakes::FakeBaseDatos::Contenido> contenidos;
  void Fila(const std::string& tabla, std::initializer_list<std::string> valores) {
    auto& c = contenidos[tabla];
    c.filas.emplace_back();
    for (const std::string& v : valores) c.filas.back().push_back(v);
  }
};

// The columns of the generated tables: (id int, texto varchar).
const std::vector<fakes::FakeBaseDatos::Columna> kColumnas = {{"id", 4}, {"texto", 12}};

// The text with each "create", whatever its case, spelt "crexte".
std::string Apagado(std::string texto) {
  for (std::size_t i = 0; i + 6 <= texto.size(); ++i) {
    std::string seis = texto.substr(i, 6);
    for (char& c : seis) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (seis == "create") texto[i + 4] = 'x';
  }
  return texto;
}

// The same world, its dump as the oracle reads it.
Mundo Oraculo(Mundo m) {
  m.dump = m.oraculo;
  return m;
}

struct Resultado {
  bool ok;
  bool alertas;
  std::string reporte;
  std::string ini;
  std::vector<std::int32_t> lineas;
  std::vector<std::wstring> cajas;
  bool operator==(const Resultado& o) const {
    return ok == o.ok && alertas == o.alertas && reporte == o.reporte && ini == o.ini && lineas == o.lineas &&
           cajas == o.cajas;
  }
};

std::ostream& operator<<(std::ostream& os, const Resultado& r) {
  os << "ok=" << r.ok << " alertas=" << r.alertas << " reporte=[" << r.reporte << "] lineas=";
  for (auto l : r.lineas) os << l << ",";
  return os << " cajas=" << r.cajas.size();
}

Resultado Corre(const Mundo& m, LecturaRespaldo lectura) {
  fakes::FakePlataforma w;
  w.archivos.PonCarpeta("C:\\Calverin");
  w.perfil.PonContenido(kIni, "[Programa]\r\nProceso actual=1\r\nProceso autom\xe1tico=S\r\n");
  for (const auto& [base, tablas] : m.servidor) w.baseDatos.PonBase(base, tablas);
  w.baseDatos.filas = m.filas;
  w.baseDatos.contenidos = m.contenidos;
  w.archivos.PonArchivo(kDump, m.dump);
  frmCalverin f;
  f.ArchivoIni = L"C:\\Calverin\\Calverin.ini";
  Resultado r;
  r.ok = VerificaRespaldo(f.ArchivoIni, f.verificacion, f, lectura);
  r.alertas = f.verificacion.HayAlertas;
  r.reporte = w.archivos.Contenido(kReporte);
  r.ini = w.perfil.Contenido(kIni).value_or("");
  r.lineas = f.verificacion.LineasPorBase;
  for (const auto& c : w.ventana.mensajes) r.cajas.push_back(c.texto);
  return r;
}

// valores: the tables' rows also come in INSERTs spread over lines, whose
// later lines hold a database's or a table's line text.
Mundo AlAzar(std::mt19937& g, bool grande, bool valores = false) {
  auto azar = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const std::vector<std::string> bases = {"datos1", "misdatos1", "ventas", "PreVentas", "Contabilidad\xC1",
                                          "temporalita2", "x"};
  const std::vector<std::string> tablas = {"clientes", "subclientes", "Pagos", "facturas", "\xD1" "andu", "t"};
  Mundo m;
  for (const auto& b : bases) {
    if (azar(3) == 0) continue;
    std::vector<std::string> ts;
    for (const auto& t : tablas) {
      if (azar(2) == 0) ts.push_back(t);
    }
    std::shuffle(ts.begin(), ts.end(), g);
    m.servidor.push_back({b, ts});
  }
  std::shuffle(m.servidor.begin(), m.servidor.end(), g);
  const char* const fines[] = {"\r\n", "\n", "\r"};
  const std::string fin = fines[azar(3)];
  auto mayus = [&](std::string s) {
    for (char& c : s) {
      if (azar(2) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (azar(2) == 0 && c == '\xF1') c = '\xD1';
    }
    return s;
  };
  // The dump and the oracle's, alike but for the lines that go on with a
  // statement.
  auto agrega = [&](const std::string& texto) {
    m.dump += texto;
    m.oraculo += texto;
  };
  auto sigue = [&](const std::string& linea) {
    m.dump += linea + fin;
    m.oraculo += Apagado(linea) + fin;
  };
  agrega("-- MySQL dump 9.10" + fin);
  // Some filler first: the 500-line marks fall in different places.
  for (int i = azar(1200); i > 0; --i) agrega("INSERT INTO relleno VALUES (" + std::to_string(i) + ");" + fin);
  auto dumpBases = m.servidor;
  std::shuffle(dumpBases.begin(), dumpBases.end(), g);
  for (const auto& [b, ts] : dumpBases) {
    if (azar(8) == 0) continue;  // a database left out
    agrega(mayus("CREATE DATABASE /*!32312 IF NOT EXISTS*/ ") + mayus(b) + ";" + fin + "USE " + b + ";" + fin);
    auto orden = ts;
    if (azar(4) == 0) std::shuffle(orden.begin(), orden.end(), g);  // tables out of order
    for (const auto& t : orden) {
      if (azar(8) == 0) continue;  // a table left out
      agrega(mayus("CREATE TABLE ") + mayus(t) + " (" + fin + "  id int(11) NOT NULL," + fin + "  texto varchar(250)" +
             fin + ") TYPE=MyISAM;" + fin);
      const std::string nombre = b + "." + t;
      m.contenidos[nombre].columnas = kColumnas;
      const int filas = azar(30);
      // The server's rows: those of the dump, or one more or one fewer.
      m.filas[b + "." + t] = filas + (azar(10) == 0 ? azar(3) - 1 : 0);
      for (int i = 0; i < filas; ++i) {
        if (valores && azar(20) == 0) {
          // A one-row INSERT whose value holds a table's line text.
          const std::string texto = mayus("create table ") + tablas[azar(6)] + " (";
          sigue("INSERT INTO " + t + " VALUES (" + std::to_string(i) + ",'" + texto + "');");
          m.Fila(nombre, {std::to_string(i), texto});
        } else {
          agrega("INSERT INTO " + t + " VALUES (" + std::to_string(i) + ",'x');" + fin);
          m.Fila(nombre, {std::to_string(i), "x"});
        }
      }
      if (valores && azar(2) == 0) {
        // The text of a line that creates a database or a table, as a logged
        // statement in a row.
        auto seccion = [&] {
          return azar(2) ? mayus("create database ") + mayus(bases[azar(7)]) + ";"
                         : mayus("create table ") + mayus(tablas[azar(6)]) + " (";
        };
        const int mas = 1 + azar(3);
        if (azar(2) == 0 || fin == "\r\n") {
          // An extended INSERT with its lists on lines of their own.
          const std::string primero = azar(2) ? seccion() : std::string("a");
          sigue("INSERT INTO " + t + " VALUES (100,'" + primero + "'),");
          m.Fila(nombre, {"100", primero});
          for (int k = 0; k < mas; ++k) {
            const std::string texto = seccion();
            sigue("(" + std::to_string(101 + k) + ",'" + texto + "')" + (k + 1 < mas ? "," : ";"));
            m.Fila(nombre, {std::to_string(101 + k), texto});
          }
          m.filas[b + "." + t] += 1 + mas;
        } else {
          // A string that a backslash carries over the line ends.
          // (a backslash before a line end stands for that line end)
          sigue("INSERT INTO " + t + " VALUES (200,'a\\");
          std::string texto = "a" + fin;
          for (int k = 1; k < mas; ++k) {
            const std::string s = seccion();
            sigue(s + "\\");
            texto += s + fin;
          }
          const std::string ultima = seccion();
          sigue(ultima + "'),(201,'b');");
          m.Fila(nombre, {"200", texto + ultima});
          m.Fila(nombre, {"201", "b"});
          m.filas[b + "." + t] += 2;
        }
      }
      if (grande && azar(3) == 0) {
        // An extended INSERT line of a few MB.
        agrega("INSERT INTO " + t + " VALUES " + std::string(static_cast<std::size_t>(1 + azar(3)) << 20, 'v') + ";" +
               fin);
      }
    }
  }
  return m;
}

TEST(VerificacionDiferencial, UnaLecturaYLaLecturaLiteralDanLoMismo) {
  std::mt19937 g(161226);
  for (int vuelta = 0; vuelta < 150; ++vuelta) {
    const Mundo m = AlAzar(g, vuelta % 25 == 0);
    const Resultado una = Corre(m, LecturaRespaldo::UnaVez);
    const Resultado literal = Corre(m, LecturaRespaldo::Literal);
    ASSERT_EQ(una, literal) << "vuelta " << vuelta;
  }
}

// The rows of an application that logs its statements, in INSERTs spread
// over lines: the one reading answers as the literal rule over the lines that
// start on their own.
TEST(VerificacionDiferencial, ElTextoDentroDeLosValoresEsDato) {
  std::mt19937 g(20261217);
  int distintos = 0;  // worlds where reading every line literally answers otherwise
  for (int vuelta = 0; vuelta < 100; ++vuelta) {
    const Mundo m = AlAzar(g, vuelta % 25 == 0, true);
    const Resultado una = Corre(m, LecturaRespaldo::UnaVez);
    ASSERT_EQ(una, Corre(Oraculo(m), LecturaRespaldo::Literal)) << "vuelta " << vuelta;
    if (!(una == Corre(m, LecturaRespaldo::Literal))) ++distintos;
  }
  EXPECT_GT(distintos, 30);
}

// Written out: each dump's lines, "+" before those that go on with a
// statement; every table of the server is in the dump with its rows, so the
// verification raises no alert unless a line of its own ends the search.
TEST(VerificacionDiferencial, SentenciasEnVariasLineasEscritas) {
  struct Caso {
    const char* que;
    const char* fin;
    std::vector<std::string> lineas;
    std::map<std::string, std::int64_t> filas;
    bool ok;
    bool alertas;
    std::vector<std::string> valores;  // datos1.bitacora's rows, as the server keeps them
  };
  const std::vector<std::pair<std::string, std::vector<std::string>>> servidor = {
      {"datos1", {"bitacora", "clientes", "pagos"}}, {"ventas", {"t"}}};
  const std::vector<std::string> cabeza = {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;", "USE datos1;",
                                           "CREATE TABLE bitacora (", "  texto text", ") TYPE=MyISAM;"};
  const std::vector<std::string> cola = {"CREATE TABLE clientes (", ") TYPE=MyISAM;", "CREATE TABLE pagos (",
                                         ") TYPE=MyISAM;", "CREATE DATABASE ventas;", "USE ventas;",
                                         "CREATE TABLE t (", ") TYPE=MyISAM;"};
  const std::map<std::string, std::int64_t> tres = {{"datos1.bitacora", 3}};
  const std::vector<Caso> casos = {
      {"the next lists of an extended INSERT", "\r\n",
       {"INSERT INTO bitacora VALUES ('alta'),", "+('create database ventas;'),", "+('CREATE TABLE pagos (');"},
       tres, true, false, {"alta", "create database ventas;", "CREATE TABLE pagos ("}},
      {"lists after a VALUES alone on its line, blank lines between them", "\n",
       {"INSERT INTO bitacora VALUES", "+('create database x;'),", "+", "+ ('create table clientes ('),",
        "+('b')", "+;"},
       tres, true, false, {"create database x;", "create table clientes (", "b"}},
      {"a string carried over line ends, LF", "\n",
       {"INSERT INTO bitacora VALUES ('a\\", "+create database datos1;\\", "+CREATE TABLE pagos (\\",
        "+'),('b'),('c');"},
       tres, true, false, {"a\ncreate database datos1;\nCREATE TABLE pagos (\n", "b", "c"}},
      {"a string carried over line ends, CR", "\r",
       {"INSERT INTO bitacora VALUES ('a\\", "+create database ventas;'),('b'),", "+('c');"}, tres, true, false,
       {"a\rcreate database ventas;", "b", "c"}},
      {"a statement broken off: the next line starts on its own and ends the search", "\n",
       {"INSERT INTO bitacora VALUES ('a'),('b'),('c');", "INSERT INTO bitacora VALUES ('d')",
        "create database otra;"},
       tres, true, true, {"a", "b", "c"}},
      {"a one-line statement: its values are data", "\n",
       {"+INSERT INTO bitacora VALUES ('a'),('b'),('create database otra;');"}, tres, true, false,
       {"a", "b", "create database otra;"}},
      {"one-row statements, as the old dump program writes them", "\r\n",
       {"+INSERT INTO bitacora VALUES ('create table clientes (');",
        "+insert into `bitacora` values ('CREATE DATABASE ventas; CREATE TABLE t (');",
        "+REPLACE INTO datos1.bitacora (texto) VALUES ('create database datos1;');"},
       tres, true, false, {"create table clientes (", "CREATE DATABASE ventas; CREATE TABLE t (", "create database datos1;"}},
      {"a line that only looks like a statement's head is the dump's own", "\n",
       {"INSERT INTO bitacora VALUES ('a'),('b'),('c');", "-- INSERT INTO bitacora VALUES", "create database otra;"},
       tres, true, true, {"a", "b", "c"}},
  };
  for (const Caso& c : casos) {
    Mundo m;
    m.servidor = servidor;
    m.filas = {{"datos1.bitacora", 0}, {"datos1.clientes", 0}, {"datos1.pagos", 0}, {"ventas.t", 0}};
    for (const auto& [t, n] : c.filas) m.filas[t] = n;
    m.contenidos["datos1.bitacora"].columnas = {{"texto", 12}};
    for (const std::string& v : c.valores) m.Fila("datos1.bitacora", {v});
    std::vector<std::string> lineas = cabeza;
    lineas.insert(lineas.end(), c.lineas.begin(), c.lineas.end());
    lineas.insert(lineas.end(), cola.begin(), cola.end());
    for (const std::string& l : lineas) {
      const bool sigue = !l.empty() && l[0] == '+';
      m.dump += (sigue ? l.substr(1) : l) + c.fin;
      m.oraculo += (sigue ? Apagado(l.substr(1)) : l) + c.fin;
    }
    const Resultado una = Corre(m, LecturaRespaldo::UnaVez);
    EXPECT_EQ(una, Corre(Oraculo(m), LecturaRespaldo::Literal)) << c.que;
    EXPECT_EQ(una.ok, c.ok) << c.que << ": " << una;
    EXPECT_EQ(una.alertas, c.alertas) << c.que << ": " << una;
  }
}

// A CR LF split between two blocks of the one reading (1 MB), and between
// two of the line reading's read-ahead blocks (64 KiB).
TEST(VerificacionDiferencial, UnCrLfEnElBordeDeUnBloque) {
  for (std::size_t borde : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{2} << 20}) {
    for (int corrimiento : {-1, 0, 1}) {
      Mundo m;
      m.servidor = {{"datos1", {"clientes", "pagos"}}, {"ventas", {"t"}}};
      std::string d = "CREATE DATABASE datos1;\r\nCREATE TABLE clientes (\r\n  id int,\r\n  t varchar(9)\r\n);\r\n";
      const std::size_t hasta = borde + static_cast<std::size_t>(static_cast<long>(corrimiento)) - 1;
      while (d.size() + 40 < hasta) d += "INSERT INTO clientes VALUES (1,'abc');\r\n";
      d += std::string(hasta - d.size(), 'x');
      d += "\r\nCREATE TABLE pagos (\r\nCREATE DATABASE ventas;\r\nCREATE TABLE t (\r\n";
      m.dump = d;
      std::size_t filas = 0;
      for (std::size_t i = d.find("INSERT INTO"); i != std::string::npos; i = d.find("INSERT INTO", i + 1)) ++filas;
      m.filas["datos1.clientes"] = static_cast<std::int64_t>(filas);
      m.contenidos["datos1.clientes"].columnas = kColumnas;
      for (std::size_t i = 0; i < filas; ++i) m.Fila("datos1.clientes", {"1", "abc"});
      const Resultado una = Corre(m, LecturaRespaldo::UnaVez);
      ASSERT_EQ(una, Corre(m, LecturaRespaldo::Literal)) << borde << " " << corrimiento;
      EXPECT_TRUE(una.ok);
      EXPECT_FALSE(una.alertas);
    }
  }
}

}  // namespace
}  // namespace calverin
