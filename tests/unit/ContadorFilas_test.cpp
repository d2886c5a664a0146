// The rows of each table in a dump: a table of dumps as the old dump program
// writes them (and as dumps cut short or broken off leave them), each read in
// one block, in blocks of every small size and byte by byte; and generated
// dumps whose rows are known, cut at random places.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/ContadorFilas.h"
#include "migration/Verificacion.h"

namespace calverin {
namespace {

fakes::FakePaginaCodigos kPagina;
std::wstring Baja(const std::string& bytes) { return Minusculas(kPagina.DeAnsi(bytes)); }

using Cuentas = std::map<std::string, std::int64_t>;  // "base.tabla" (lower case) -> rows

Cuentas Lee(const std::string& dump, const std::vector<std::string>& tablas, std::size_t bloque) {
  ContadorFilas c(Baja);
  for (std::size_t i = 0; i < dump.size(); i += bloque) c.Agrega(dump.data() + i, std::min(bloque, dump.size() - i));
  c.Termina();
  Cuentas r;
  for (const std::string& t : tablas) {
    const std::size_t punto = t.find('.');
    const std::int64_t n = c.Filas(Baja(t.substr(0, punto)), Baja(t.substr(punto + 1)));
    if (n != 0) r[t] = n;
  }
  return r;
}

struct Caso {
  const char* que;
  std::string dump;
  Cuentas filas;  // tables not named have none
};

const std::string kCabeza =
    "-- MySQL dump 9.10\n--\n-- Host: localhost    Database: \n"
    "-- ------------------------------------------------------\n-- Server version\t4.0.16-nt\n\n"
    "--\n-- Current Database: ventas\n--\n\nCREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\n\nUSE ventas;\n\n";

const std::vector<Caso>& Casos() {
  static const std::vector<Caso> casos = {
      {"one row an INSERT, as the old dump program writes",
       kCabeza +
           "CREATE TABLE clientes (\n  id int(11) NOT NULL default '0',\n  nombre varchar(60) default NULL\n) TYPE=MyISAM;\n\n"
           "INSERT INTO clientes VALUES (1,'Ana');\nINSERT INTO clientes VALUES (2,NULL);\n"
           "INSERT INTO clientes VALUES (3,'O\\'Higgins');\n",
       {{"ventas.clientes", 3}}},
      {"extended INSERTs, backquoted names, lists on the same line",
       kCabeza + "INSERT INTO `clientes` VALUES (1,'a'),(2,'b'),(3,'c');\nINSERT INTO `clientes` VALUES (4,'d');\n",
       {{"ventas.clientes", 4}}},
      {"what strings may hold: ),( ; '' \\\\ \\' double quotes, parentheses, binary escapes",
       kCabeza + "INSERT INTO t VALUES (1,'a),(b'),(2,'x;y'),(3,'it''s'),(4,'back\\\\'),(5,'q\\'),(6'),"
                 "(6,\"dq ) ( ' \"),(7,'\\0\\Z\\n\\r\\t\\\"'),(8,'((((('),(9,')))'),(10,'\\\\\\''),"
                 "(11,'a''),(''b'),(12,\"a\"\"),(\"\"b\");\n",
       {{"ventas.t", 12}}},
      {"NULLs, numbers, nested parentheses in values",
       kCabeza + "INSERT INTO t VALUES (NULL,-1.5e3,(1)),(NULL,NULL,NULL);\n", {{"ventas.t", 2}}},
      {"a list of columns, INSERT IGNORE, REPLACE, lower case words",
       kCabeza + "INSERT INTO t (`a`,`b)`) VALUES (1,2),(3,4);\ninsert ignore into t values (5,6);\n"
                 "REPLACE INTO t VALUES (7,8);\nREPLACE t VALUES (9,10);\n",
       {{"ventas.t", 5}}},
      {"USE and CREATE DATABASE change the database; a qualified name names its own",
       kCabeza + "INSERT INTO t VALUES (1);\nCREATE DATABASE `compras`;\nINSERT INTO t VALUES (1),(2);\n"
                 "USE `ventas`;\nINSERT INTO t VALUES (3);\nINSERT INTO `compras`.`t` VALUES (4),(5),(6);\n"
                 "INSERT INTO otra.t VALUES (7);\n",
       {{"ventas.t", 2}, {"compras.t", 5}, {"otra.t", 1}}},
      {"names in any case are one table",
       kCabeza + "INSERT INTO Clientes VALUES (1);\nINSERT INTO CLIENTES VALUES (2);\n", {{"ventas.clientes", 2}}},
      {"CR LF and CR line ends",
       "USE ventas;\r\nINSERT INTO t VALUES (1);\r\nINSERT INTO t VALUES (2),(3);\rINSERT INTO t VALUES (4);\r",
       {{"ventas.t", 4}}},
      {"lists spread over lines",
       "USE ventas;\nINSERT INTO t VALUES\n(1,'a'),\n(2,'b')\n,(3,'c')\n;\nINSERT INTO t VALUES (4);\n",
       {{"ventas.t", 4}}},
      {"a dump cut inside the last statement: its rows do not count",
       kCabeza + "INSERT INTO t VALUES (1),(2);\nINSERT INTO t VALUES (3),(4),(5,'ab", {{"ventas.t", 2}}},
      {"cut between lists, after the last list, before the ';'",
       kCabeza + "INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2),(3)", {{"ventas.t", 1}}},
      {"a statement broken off at the end of its line, the next line read on its own",
       kCabeza + "INSERT INTO t VALUES (1),(2,'ab\nINSERT INTO t VALUES (3);\nINSERT INTO t VALUES (4),(5)\n"
                 "INSERT INTO t VALUES (6);\nINSERT INTO t VALUES (7,\n8);\n",
       {{"ventas.t", 2}}},
      {"what is not a list between lists breaks the statement",
       kCabeza + "INSERT INTO t VALUES (1)(2);\nINSERT INTO t VALUES (3),,(4);\nINSERT INTO t VALUES (5),;\n"
                 "INSERT INTO t VALUES ;\nINSERT INTO t VALUES (6) x;\nINSERT INTO t VALUES (7);\n",
       {{"ventas.t", 1}}},
      {"INSERT inside data, comments and other statements are no rows",
       kCabeza + "-- INSERT INTO t VALUES (1);\nCREATE TABLE t (a varchar(9) default 'INSERT INTO t VALUES (1);');\n"
                 "INSERT INTO u VALUES ('\\nINSERT INTO t VALUES (1);');\nLOCK TABLES t WRITE;\n"
                 "/*!40000 ALTER TABLE t DISABLE KEYS */;\nINSERTINTO t VALUES (1);\nINSERT INTO t SELECT 1;\n",
       {{"ventas.u", 1}}},
      {"a database named in a comment before its name",
       "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `año`;\nINSERT INTO t VALUES (1);\n"
       "CREATE DATABASE IF NOT EXISTS b2 /*!40100 DEFAULT CHARACTER SET latin1 */;\nINSERT INTO t VALUES (2),(3);\n",
       {{"año.t", 1}, {"b2.t", 2}}},
      {"a database named as the start of IF, or in backquotes, at the end of its line",
       "CREATE DATABASE I\r\nREPLACE t VALUE (9);\rCREATE DATABASE `b2`\nINSERT INTO t VALUES (1),(2);\n"
       "CREATE DATABASE ventas\nINSERT INTO t VALUES (3);\n",
       {{"i.t", 1}, {"b2.t", 2}, {"ventas.t", 1}}},
      {"the head of the statement before, again, or followed by more of a word, or in another database",
       "USE v;\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUESX (2);\nINSERT INTO t VALUES_(3);\n"
       "INSERT INTO t VALUES(4);\nINSERT INTO t VALUES\n(5);\nINSERT INTO t VALUES (6);\nUSE w;\nINSERT INTO t VALUES (7);\n"
       "INSERT INTO t VALUES (8);\nINSERT INTO t VALUES (9);\n",
       {{"v.t", 4}, {"w.t", 3}}},
      {"accented capitals in names",
       "USE AÑO;\nINSERT INTO ÉXITO VALUES (1);\nINSERT INTO éxito VALUES (2);\n", {{"año.éxito", 2}}},
  };
  return casos;
}

std::vector<std::string> Tablas() {
  return {"ventas.clientes", "ventas.t", "ventas.u", "compras.t", "otra.t", "año.t", "b2.t", "año.éxito", "i.t", "v.t", "w.t"};
}

// The test's UTF-8 text (letters of Latin-1 only) as the dump's ANSI bytes.
std::string Ansi(const std::string& utf8) {
  std::string r;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC0 && i + 1 < utf8.size()) {
      r += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

TEST(ContadorFilasTest, RowsOfEachTableReadInBlocksOfAnySize) {
  for (const Caso& c : Casos()) {
    // The source is UTF-8; the dump is in the ANSI code page.
    const std::string dump = Ansi((c.dump));
    std::vector<std::string> tablas;
    Cuentas esperadas;
    for (const std::string& t : Tablas()) tablas.push_back(Ansi((t)));
    for (const auto& [t, n] : c.filas) esperadas[Ansi((t))] = n;
    EXPECT_EQ(esperadas, Lee(dump, tablas, dump.size() + 1)) << c.que << ", one block";
    for (std::size_t b = 1; b <= 9; ++b) EXPECT_EQ(esperadas, Lee(dump, tablas, b)) << c.que << ", blocks of " << b;
  }
}

TEST(ContadorFilasTest, EveryTableWithRowsIsListed) {
  const std::string dump = "INSERT INTO t VALUES (1);\nUSE V;\nINSERT INTO T VALUES (2),(3);\nINSERT INTO u VALUES (4)\n"
                           "INSERT INTO `x`.Y VALUES (5);\n";
  ContadorFilas c(Baja);
  c.Agrega(dump.data(), dump.size());
  c.Termina();
  const ContadorFilas::Cuentas esperadas = {{{L"", L"t"}, 1}, {{L"v", L"t"}, 2}, {{L"x", L"y"}, 1}};
  EXPECT_EQ(esperadas, c.Todas());
}

TEST(ContadorFilasTest, HeadsLongerThanTheKeptStartAreNotRead) {
  std::string columnas;
  while (columnas.size() < ContadorFilas::kCabecera) columnas += "columna_larga,";
  const std::string dump = "USE v;\nINSERT INTO t (" + columnas + "x) VALUES (1);\nINSERT INTO t (a) VALUES (2);\n";
  EXPECT_EQ((Cuentas{{"v.t", 1}}), Lee(dump, {"v.t"}, dump.size()));
  EXPECT_EQ((Cuentas{{"v.t", 1}}), Lee(dump, {"v.t"}, 1000));
}

// Where statements begin: each line of a dump, asked at its start (the counter
// given every byte before it), goes on with an INSERT begun on an earlier
// line, or starts on its own. Each case's lines, with "+" before those that go
// on; joined by each kind of line end where the case allows it.
struct CasoLineas {
  const char* que;
  std::vector<std::string> lineas;  // "+" first: the line goes on with a statement
  bool conCrLf;                     // the case holds with CR LF line ends too
};

TEST(ContadorFilasTest, LinesThatGoOnWithAStatement) {
  const std::vector<CasoLineas> casos = {
      {"one line a statement",
       {"INSERT INTO t VALUES (1,'create database x;');", "CREATE TABLE u (", "INSERT INTO u VALUES (2);"}, true},
      {"the next lists of an extended INSERT, each on its line",
       {"INSERT INTO t VALUES (1,'a'),", "+(2,'create database x;'),", "+  (3,'c')", "+,(4,'d')", "+;",
        "CREATE TABLE u ("},
       true},
      {"the lists after a VALUES that ends its line, and blank lines between them",
       {"INSERT INTO t VALUES", "+(1),", "+", "+   ", "+(2);", "USE v;"}, true},
      {"a string that a backslash carries over the line end",
       {"INSERT INTO t VALUES (1,'a\\", "+create database x;\\", "+b'),(2,'c');", "CREATE TABLE u ("}, false},
      {"a string with a line end of its own breaks the statement off",
       {"INSERT INTO t VALUES (1,'a", "create database x;');", "INSERT INTO t VALUES (2);"}, true},
      {"a line end inside a list breaks the statement off",
       {"INSERT INTO t VALUES (1,", "2);", "INSERT INTO t VALUES (3);"}, true},
      {"a list after a list with no comma starts a line of its own",
       {"INSERT INTO t VALUES (1)", "(2);", "INSERT INTO t VALUES (3)", "CREATE DATABASE x;", "x"}, true},
      {"after the statement's ';' a line starts on its own",
       {"INSERT INTO t VALUES (1);", "(2),", ",(3);", "INSERT INTO t VALUES (4),", "+(5);", "(6);"}, true},
      {"only INSERT and REPLACE statements are followed",
       {"CREATE TABLE t (", "  a varchar(9) default 'create database x;'", ") TYPE=MyISAM;",
        "REPLACE t VALUES", "+(1),", "+(2);", "INSERT INTO t SELECT 1,", "(2);"},
       true},
  };
  for (const CasoLineas& c : casos) {
    for (const char* fin : {"\n", "\r\n", "\r"}) {
      if (!c.conCrLf && std::string(fin) == "\r\n") continue;
      std::string dump;
      std::vector<std::pair<std::size_t, bool>> inicios;  // each line's start, and whether it goes on
      for (const std::string& l : c.lineas) {
        const bool sigue = !l.empty() && l[0] == '+';
        inicios.push_back({dump.size(), sigue});
        dump += (sigue ? l.substr(1) : l) + fin;
      }
      for (std::size_t bloque : {std::size_t{1}, std::size_t{3}, dump.size()}) {
        ContadorFilas contador(Baja);
        std::size_t dado = 0;
        for (std::size_t k = 0; k < inicios.size(); ++k) {
          const auto [inicio, sigue] = inicios[k];
          for (; dado < inicio; dado += std::min(bloque, inicio - dado)) {
            contador.Agrega(dump.data() + dado, std::min(bloque, inicio - dado));
          }
          const std::size_t largo = dump.find_first_of("\r\n", inicio) - inicio;
          EXPECT_EQ(sigue, contador.ContinuaSentencia(dump.data() + inicio, largo))
              << c.que << ", line " << k + 1 << ", line ends " << (fin[0] == '\r' ? (fin[1] ? "CR LF" : "CR") : "LF")
              << ", blocks of " << bloque;
        }
      }
    }
  }
}

// The same string carried over a CR LF: the backslash takes the CR, and the
// LF, a line end inside the string, breaks the statement off.
TEST(ContadorFilasTest, ABackslashBeforeCrLfCarriesOnlyTheCr) {
  const std::string dump = "INSERT INTO t VALUES (1,'a\\\r\ncreate database x;');\r\n";
  ContadorFilas contador(Baja);
  const std::size_t segunda = dump.find("create");
  contador.Agrega(dump.data(), segunda);
  EXPECT_FALSE(contador.ContinuaSentencia(dump.data() + segunda, dump.size() - 2 - segunda));
  contador.Agrega(dump.data() + segunda, dump.size() - segunda);
  contador.Termina();
  EXPECT_EQ(contador.Filas(L"", L"t"), 0);
}

// Generated dumps: tables with rows of random values (strings with every
// character that matters, several MB lines), one-row and extended INSERTs,
// every line end; the counts are those written, or, for a dump cut at a
// random byte, those of the statements complete before the cut.
TEST(ContadorFilasTest, GeneratedDumpsCutAnywhere) {
  std::mt19937 azar(20101216);
  const std::vector<std::string> piezas = {"a", "Ñ", ")", "(", ",", ";", "'", "\\'", "''", "\\\\", "\"", "),(", " "};
  for (int ronda = 0; ronda < 24; ++ronda) {
    const char* fines[] = {"\n", "\r\n", "\r"};
    const std::string fin = fines[ronda % 3];
    std::string dump;
    std::vector<std::pair<std::size_t, Cuentas>> cortes;  // (bytes, counts complete up to there)
    Cuentas cuentas;
    std::vector<std::string> tablas;
    for (int b = 0; b < 3; ++b) {
      const std::string base = "base" + std::to_string(b);
      dump += "CREATE DATABASE /*!32312 IF NOT EXISTS*/ " + base + ";" + fin + "USE " + base + ";" + fin;
      for (int t = 0; t < 4; ++t) {
        const std::string tabla = "tabla" + std::to_string(t);
        tablas.push_back(base + "." + tabla);
        dump += "CREATE TABLE " + tabla + " (" + fin + "  a int" + fin + ") TYPE=MyISAM;" + fin;
        const int sentencias = static_cast<int>(azar() % 20);
        for (int s = 0; s < sentencias; ++s) {
          const int filas = (azar() % 3 == 0) ? 1 + static_cast<int>(azar() % 50) : 1;
          std::string linea = "INSERT INTO " + std::string(azar() % 2 ? "`" + tabla + "`" : tabla) + " VALUES ";
          for (int f = 0; f < filas; ++f) {
            if (f > 0) linea += ",";
            linea += "(" + std::to_string(f) + ",'";
            const int largo = (azar() % 200 == 0) ? 2000000 : static_cast<int>(azar() % 30);
            if (largo > 100000) {
              linea += std::string(static_cast<std::size_t>(largo), 'x');
            } else {
              for (int k = 0; k < largo; ++k) {
                const std::string& pz = piezas[azar() % piezas.size()];
                linea += pz == "'" ? "\\'" : pz;  // a lone quote is written escaped
              }
            }
            linea += "',NULL)";
          }
          dump += linea + ";";
          cuentas[base + "." + tabla] += filas;
          cortes.push_back({dump.size(), cuentas});
          dump += fin;
        }
      }
    }
    const std::string ansi = Ansi((dump));
    ASSERT_EQ(ansi.size(), Ansi((dump)).size());
    EXPECT_EQ(cuentas, Lee(ansi, tablas, 1 + azar() % 70000)) << "round " << ronda;
    // Cut at a random byte (the UTF-8 source and the ANSI dump differ in
    // length by "Ñ"; cut the source at a piece's boundary instead).
    const std::size_t corte = azar() % dump.size();
    Cuentas completas;
    for (const auto& [bytes, c] : cortes) {
      if (bytes <= corte) completas = c;
    }
    std::string cortado = dump.substr(0, corte);
    while (!cortado.empty() && (static_cast<unsigned char>(cortado.back()) & 0xC0) == 0x80) cortado.pop_back();
    if (!cortado.empty() && (static_cast<unsigned char>(cortado.back()) & 0xC0) == 0xC0) cortado.pop_back();
    const std::string ansiCortado = Ansi((cortado));
    EXPECT_EQ(completas, Lee(ansiCortado, tablas, 1 + azar() % 5000)) << "round " << ronda << ", cut at " << corte;
  }
}

}  // namespace
}  // namespace calverin
