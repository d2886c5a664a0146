// The digest of each table's values taken in the dump's one reading equals
// the digest of the same rows given as the server sends them (each value's
// bytes, NULL apart), whatever the escapes, the quotes, the INSERTs' shapes
// and the blocks the dump comes in; a statement cut short adds nothing, as
// it counts no rows; a table whose values the reading cannot tell says so.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/ContadorFilas.h"
#include "migration/Digesto.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Verificacion.h"

namespace calverin {
namespace {

// Shared by both readers under test: Baja turns the dump's ANSI bytes into wide text and
// lowercases it, and it is handed to ContadorFilas and IndiceRespaldo as their name folder.
// Lookups in these tests therefore use lowercase names, whatever case the dump writes.
fakes::FakePaginaCodigos kPagina;
std::wstring Baja(const std::string& bytes) { return Minusculas(kPagina.DeAnsi(bytes)); }

// When nulo is set, bytes is ignored. An empty value is V("") and a NULL is kNulo; the two must
// digest differently though both hold no bytes.
struct Valor {
  bool nulo;
  std::string bytes;
};
Valor V(std::string s) { return {false, std::move(s)}; }
const Valor kNulo{true, {}};
using Fila = std::vector<Valor>;

// The rows as the server sends them, straight into the digest.
Digesto Directo(const std::vector<Fila>& filas, const std::vector<FormaNormal>& formas) {
  // The forms are applied on this side too, so an expected row may spell a value otherwise than
  // the dump does: 12.50 in the dump matches V("12.5") in a decimal column. Each value is closed
  // by FinValor, a NULL is complete with Nulo alone, and FinFila closes the row after its last
  // value.
  DigestoTabla d(formas);
  for (const Fila& f : filas) {
    for (const Valor& v : f) {
      if (v.nulo) {
        d.Nulo();
      } else {
        d.Bytes(v.bytes.data(), v.bytes.size());
        d.FinValor();
      }
    }
    d.FinFila();
  }
  return d.Resultado();
}

// Feeds the dump in pieces of bloque bytes, the last one shorter: 10 bytes in blocks of 3 go in as
// 3, 3, 3 and 1. bloque must be above zero for a dump that is not empty, or the loop would not
// advance. Termina comes before anything is asked of the reader, and the true passed to the
// constructor turns the digests on.
ContadorFilas Lee(const std::string& dump, std::size_t bloque) {
  ContadorFilas c(Baja, true);
  for (std::size_t i = 0; i < dump.size(); i += bloque) c.Agrega(dump.data() + i, std::min(bloque, dump.size() - i));
  c.Termina();
  return c;
}

// A value written as the dump program writes it in a string.
std::string Escapa(const std::string& v, char comilla = '\'') {
  // Both kinds of quote are escaped whichever one encloses the value, so the same body serves
  // either: O'Higgins becomes 'O\'Higgins'. Bytes outside the switch, tabs and high bytes
  // included, pass through raw.
  std::string r(1, comilla);
  for (const char c : v) {
    switch (c) {
      case '\0': r += "\\0"; break;
      case '\'': r += "\\'"; break;
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\x1a': r += "\\Z"; break;
      default: r += c;
    }
  }
  return r + comilla;
}

const std::string kCabeza = "CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\n\nUSE ventas;\n\n";
// The PRIMARY KEY and KEY lines look like columns but must not be taken for them: the tests expect
// exactly id, texto, precio and cuando. The comma inside decimal(10,2) must not split a column
// either.
const std::string kTabla =
    "CREATE TABLE t (\n  id int(11) NOT NULL default '0',\n  texto text,\n  precio decimal(10,2) default NULL,\n"
    "  cuando timestamp(14) NOT NULL,\n  PRIMARY KEY  (id),\n  KEY texto (texto(10))\n) TYPE=MyISAM;\n\n";
// One form per column of kTabla, in its order: int, text, decimal, timestamp. The tests also
// compare it with the forms read from the CREATE TABLE, so a change to kTabla's columns needs the
// same change here.
const std::vector<FormaNormal> kFormas = {FormaNormal::Entero, FormaNormal::Bytes, FormaNormal::Decimal,
                                          FormaNormal::MarcaTiempo};

// The counter is an int because an 8-bit one could never reach 256 and the loop would not end.
// Bytes are added one at a time, so the NUL at the front is kept.
std::string TodosLosBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// filas holds just the rows that must count; those of a broken statement are left out of it.
struct Caso {
  const char* que;
  std::string dump;
  std::vector<Fila> filas;  // of ventas.t, as the server sends them
};

const std::vector<Caso>& Casos() {
  // Expected values with a NUL inside give their length, 17 or 3, since a plain literal would stop
  // at the NUL. Literals are split after \x1a and \xff because a hex escape would swallow a
  // following f or A. Among the escapes, \% and \_ keep their backslash while \x loses it.
  // Timestamps match across spellings: 040102 is 2004-01-02 00:00:00, and 0 equals the all-zero
  // date.
  static const std::vector<Caso> casos = {
      {"one-row INSERTs, escapes the dump program writes",
       kCabeza + kTabla + "INSERT INTO t VALUES (1,'O\\'Higgins',12.50,20040102030405);\n" +
           "INSERT INTO t VALUES (2,'a\\0b\\nc\\rd\\te\\Zf\\\\g\\\"h\\bi',NULL,'20040102030405');\n",
       {{V("1"), V("O'Higgins"), V("12.5"), V("2004-01-02 03:04:05")},
        {V("2"), V(std::string("a\0b\nc\rd\te\x1a" "f\\g\"h\bi", 17)), kNulo, V("2004-01-02 03:04:05")}}},
      {"NULL against the text NULL and the empty string",
       kCabeza + kTabla + "INSERT INTO t VALUES (1,NULL,NULL,0),(2,'NULL',NULL,0),(3,'',null,0);\n",
       {{V("1"), kNulo, kNulo, V("0000-00-00 00:00:00")},
        {V("2"), V("NULL"), kNulo, V("00000000000000")},
        {V("3"), V(""), kNulo, V("0")}}},
      {"doubled quotes, double-quoted strings, what strings hold",
       kCabeza + kTabla + "INSERT INTO t VALUES (1,'it''s),(;',1,0),(2,\"say \"\"hi\"\" ' )\",2,0),(3,'\\%\\_\\x',3,0);\n",
       {{V("1"), V("it's),(;"), V("1"), V("0")},
        {V("2"), V("say \"hi\" ' )"), V("2"), V("0")},
        {V("3"), V("\\%\\_x"), V("3"), V("0")}}},
      {"every byte 0 to 255, as the dump program escapes them",
       kCabeza + kTabla + "INSERT INTO t VALUES (1," + Escapa(TodosLosBytes()) + ",0.00,0);\n",
       {{V("1"), V(TodosLosBytes()), V("0"), V("0")}}},
      {"hex literals, a backquoted table, blanks between values",
       kCabeza + kTabla + "INSERT INTO `t` VALUES ( 1 , 0x00FF41 , -0.50 , '2004-01-02 03:04:05' ),(2,X'6869',1,0);\n",
       {{V("1"), V(std::string("\0\xff" "A", 3)), V("-0.5"), V("20040102030405")},
        {V("2"), V("hi"), V("1"), V("0")}}},
      {"the full list of columns, in the table's order",
       kCabeza + kTabla + "INSERT INTO t (`id`, `texto`, Precio, `cuando`) VALUES (1,'x',1,0);\n",
       {{V("1"), V("x"), V("1"), V("0")}}},
      {"the full list of columns, bare names",
       kCabeza + kTabla + "INSERT INTO t (id,texto,precio,cuando) VALUES (1,'x',1,0);\n",
       {{V("1"), V("x"), V("1"), V("0")}}},
      {"a statement cut short adds nothing",
       kCabeza + kTabla + "INSERT INTO t VALUES (1,'a',1,0);\nINSERT INTO t VALUES (2,'b',2,0),(3,'c",
       {{V("1"), V("a"), V("1"), V("0")}}},
      {"a statement broken off by its line's end adds nothing",
       kCabeza + kTabla + "INSERT INTO t VALUES (2,'b',2,0),(3,'c',\n3,0);\nINSERT INTO t VALUES (4,'d',4,0);\n",
       {{V("4"), V("d"), V("4"), V("0")}}},
      {"a statement without its ; adds nothing",
       kCabeza + kTabla + "INSERT INTO t VALUES (2,'b',2,0)\nINSERT INTO t VALUES (4,'d',4,0);\n",
       {{V("4"), V("d"), V("4"), V("0")}}},
      {"rows spread over lines, a string carried over a line end",
       kCabeza + kTabla + "INSERT INTO t VALUES (1,'a',1,0),\n(2,'b\\\nc',2,0)\n;\n",
       {{V("1"), V("a"), V("1"), V("0")}, {V("2"), V("b\nc"), V("2"), V("0")}}},
      {"CR LF line ends, a table created with its name qualified",
       "USE ventas;\r\nCREATE TABLE `ventas`.`t` (\r\n  `id` int,\r\n  `texto` text,\r\n  `precio` decimal(5,1),\r\n"
       "  `cuando` timestamp\r\n);\r\nINSERT INTO t VALUES (7,'x',007.0,'040102');\r\n",
       {{V("7"), V("x"), V("7"), V("2004-01-02 00:00:00")}}},
  };
  return casos;
}

TEST(DigestoRespaldo, TheDumpsValuesAreTheServersInBlocksOfAnySize) {
  for (const Caso& c : Casos()) {
    // Computed once per case, outside the loop of block sizes, because the way the dump is cut
    // must not change the result.
    const Digesto esperado = Directo(c.filas, kFormas);
    // The first size gives the whole dump at once. Size 1 puts a boundary inside every escape,
    // doubled quote, 0x prefix and CR LF pair, so the reader has to carry its state from one call
    // to the next.
    for (std::size_t bloque : {c.dump.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                               std::size_t{7}, std::size_t{16}, std::size_t{31}, std::size_t{64}}) {
      const ContadorFilas l = Lee(c.dump, bloque);
      const ContadorFilas::ValoresTabla* v = l.ValoresDe(L"ventas", L"t");
      ASSERT_NE(v, nullptr) << c.que;
      EXPECT_TRUE(v->conocido) << c.que << " / " << bloque;
      EXPECT_EQ(v->digesto, esperado) << c.que << " / " << bloque;
      // The digest's own row count and the plain count must agree, so a broken statement has to
      // vanish from both.
      EXPECT_EQ(v->digesto.filas, l.Filas(L"ventas", L"t")) << c.que;
      EXPECT_EQ(v->formas, kFormas) << c.que;
      EXPECT_EQ(v->columnas, (std::vector<std::wstring>{L"id", L"texto", L"precio", L"cuando"})) << c.que;
    }
  }
}

TEST(DigestoRespaldo, ADifferentValueGivesADifferentDigest) {
  const std::string dump = kCabeza + kTabla + "INSERT INTO t VALUES (1,'Ni\xf1o',12.50,20040102030405);\n";
  // The digest is copied out in this same expression, as the temporary reader is gone at its end.
  const Digesto leido = Lee(dump, dump.size()).ValoresDe(L"ventas", L"t")->digesto;
  EXPECT_EQ(leido, Directo({{V("1"), V("Ni\xf1o"), V("12.5"), V("20040102030405")}}, kFormas));
  // Each row differs from the one read in a single value: the text in UTF-8, the text cut before
  // its third byte, another price, one second more, and NULL for the text. The row count stays at
  // one, so only the values can tell them apart.
  for (const Fila& otra : std::vector<Fila>{{V("1"), V("Ni\xc3\xb1o"), V("12.5"), V("20040102030405")},
                                            {V("1"), V("Ni"), V("12.5"), V("20040102030405")},
                                            {V("1"), V("Ni\xf1o"), V("9.99"), V("20040102030405")},
                                            {V("1"), V("Ni\xf1o"), V("12.5"), V("20040102030406")},
                                            {V("1"), kNulo, V("12.5"), V("20040102030405")}}) {
    EXPECT_NE(leido, Directo({otra}, kFormas));
  }
}

TEST(DigestoRespaldo, ValuesOfSeveralMegabytesAcrossBlocks) {
  // A fixed seed, so each run reads the same bytes.
  std::mt19937 azar(7);
  std::string grande(5 * 1024 * 1024, '\0');
  for (char& c : grande) c = static_cast<char>(azar());
  const std::string dump = kCabeza + kTabla + "INSERT INTO t VALUES (1," + Escapa(grande) + ",1,0),(2," +
                           Escapa(grande, '"') + ",2,0);\nINSERT INTO t VALUES (3,0x";
  std::string hex;
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < 2 * 1024 * 1024; ++i) {
    // High half first, so byte 0xF1 gives f1. Without the cast to unsigned char a negative char
    // would index before the start of kHex.
    hex += kHex[static_cast<unsigned char>(grande[i]) >> 4];
    hex += kHex[static_cast<unsigned char>(grande[i]) & 15];
  }
  const std::string todo = dump + hex + ",3,0);\n";
  const Digesto esperado = Directo({{V("1"), V(grande), V("1"), V("0")},
                                    {V("2"), V(grande), V("2"), V("0")},
                                    {V("3"), V(grande.substr(0, 2 * 1024 * 1024)), V("3"), V("0")}},
                                   kFormas);
  // 4093 is odd, so successive boundaries in the hex literal fall by turns between bytes and in
  // the middle of a digit pair; the even sizes keep to one of the two throughout.
  for (std::size_t bloque : {todo.size(), std::size_t{1} << 20, std::size_t{65536}, std::size_t{4093}}) {
    const ContadorFilas l = Lee(todo, bloque);
    const auto* v = l.ValoresDe(L"ventas", L"t");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->conocido) << bloque;
    EXPECT_EQ(v->digesto, esperado) << bloque;
  }
}

TEST(DigestoRespaldo, WhatTheReadingCannotTellIsUnknown) {
  // Every dump here has exactly one row, so each must end unknown yet with a count of 1. In 0x123
  // the three digits do not make whole bytes; the other cases lack usable columns, match them
  // otherwise, or hold something that is not one plain literal.
  const std::vector<std::pair<const char*, std::string>> casos = {
      {"no CREATE TABLE", kCabeza + "INSERT INTO t VALUES (1,'a',1,0);\n"},
      {"a list of some columns", kCabeza + kTabla + "INSERT INTO t (id,texto) VALUES (1,'a');\n"},
      {"columns in another order", kCabeza + kTabla + "INSERT INTO t (texto,id,precio,cuando) VALUES ('a',1,1,0);\n"},
      {"a function", kCabeza + kTabla + "INSERT INTO t VALUES (1,CONCAT('a'),1,0);\n"},
      {"a bit literal", kCabeza + kTabla + "INSERT INTO t VALUES (1,b'101',1,0);\n"},
      {"an introducer", kCabeza + kTabla + "INSERT INTO t VALUES (1,_latin1'a',1,0);\n"},
      {"an empty place", kCabeza + kTabla + "INSERT INTO t VALUES (1,,1,0);\n"},
      {"a word", kCabeza + kTabla + "INSERT INTO t VALUES (1,DEFAULT,1,0);\n"},
      {"two strings in one place", kCabeza + kTabla + "INSERT INTO t VALUES (1,'a' 'b',1,0);\n"},
      {"an odd hex literal", kCabeza + kTabla + "INSERT INTO t VALUES (1,0x123,1,0);\n"},
      {"a CREATE TABLE cut by an INSERT",
       kCabeza + "CREATE TABLE t (\n  id int,\nINSERT INTO t VALUES (1);\n"},
      {"a CREATE TABLE without columns", kCabeza + "CREATE TABLE t LIKE u;\nINSERT INTO t VALUES (1);\n"},
  };
  for (const auto& [que, dump] : casos) {
    for (std::size_t bloque : {dump.size(), std::size_t{1}, std::size_t{6}}) {
      const ContadorFilas l = Lee(dump, bloque);
      const auto* v = l.ValoresDe(L"ventas", L"t");
      ASSERT_NE(v, nullptr) << que;
      EXPECT_FALSE(v->conocido) << que;
      EXPECT_EQ(v->digesto.filas, 1) << que;  // counted all the same
    }
  }
  // A table created and left empty is known: no rows.
  const ContadorFilas l = Lee(kCabeza + kTabla, 5);
  // Created without rows is not the same as never seen: the first gives a known, default digest,
  // the second a null pointer.
  ASSERT_NE(l.ValoresDe(L"ventas", L"t"), nullptr);
  EXPECT_TRUE(l.ValoresDe(L"ventas", L"t")->conocido);
  EXPECT_EQ(l.ValoresDe(L"ventas", L"t")->digesto, Digesto{});
  EXPECT_EQ(l.ValoresDe(L"ventas", L"otra"), nullptr);
}

TEST(DigestoRespaldo, WithoutDigestsTheRowsAreTheSame) {
  for (const Caso& c : Casos()) {
    ContadorFilas sin(Baja);
    sin.Agrega(c.dump.data(), c.dump.size());
    sin.Termina();
    // The two sides also differ in their blocks, the whole dump against pieces of 3 bytes, so
    // neither the digests nor the cuts may alter the counts.
    EXPECT_EQ(sin.Todas(), Lee(c.dump, 3).Todas()) << c.que;
    EXPECT_TRUE(sin.Digestos().empty());
  }
}

// Random rows of hard values, written as the dump program writes them (one-row
// or extended INSERTs, either quote, escapes or doubled quotes, hex literals),
// read through the one reading (IndiceRespaldo) in random blocks: the digest
// of each table equals the direct one.
TEST(DigestoRespaldo, RandomRowsBothWays) {
  std::mt19937 azar(20240518);
  // Most of these look like SQL once inside a value: a reader that lost track of the quotes would
  // end a row or a statement there. The NUL is built with a length because "\0" would convert to
  // an empty string.
  const std::vector<std::string> especiales = {"", "NULL", "'", "''", "\\", "\\\\", "\"", ")", "),(", ";", "\n",
                                               "\r\n", std::string(1, '\0'), "\x1a", "create table x (", "\xf1"};
  for (int vuelta = 0; vuelta < 60; ++vuelta) {
    std::string dump = kCabeza + kTabla + "CREATE TABLE `u v` (\n  `a` blob,\n  `b` double,\n  `c` varchar(9)\n);\n";
    // A round may write no INSERT for one of the tables. Its expected digest is then that of no
    // rows, still known thanks to the CREATE TABLE.
    std::vector<Fila> filasT, filasU;
    const int sentencias = 1 + static_cast<int>(azar() % 6);
    for (int s = 0; s < sentencias; ++s) {
      const bool esT = azar() % 2 == 0;
      dump += esT ? "INSERT INTO t VALUES " : "INSERT INTO `u v` VALUES ";
      const int filas = 1 + static_cast<int>(azar() % 4);
      for (int f = 0; f < filas; ++f) {
        if (f > 0) dump += azar() % 3 == 0 ? ",\n" : ",";
        Fila fila;
        dump += "(";
        for (int col = 0; col < (esT ? 4 : 3); ++col) {
          if (col > 0) dump += ",";
          const bool numero = esT ? col != 1 : col == 1;
          if (azar() % 6 == 0) {
            dump += "NULL";
            fila.push_back(kNulo);
            continue;
          }
          if (numero) {
            // From -1000 to 999. The cast comes before the subtraction, which in unsigned
            // arithmetic would wrap for draws under 1000.
            const std::string n = std::to_string(static_cast<int>(azar() % 2000) - 1000);
            dump += n;
            fila.push_back(V(n));
            continue;
          }
          std::string v;
          const int piezas = static_cast<int>(azar() % 5);
          for (int k = 0; k < piezas; ++k) {
            if (azar() % 2 == 0) {
              v += especiales[azar() % especiales.size()];
            } else {
              v += static_cast<char>(azar());
            }
          }
          // One value in eight becomes a run of up to 69999 equal bytes, far longer than the
          // blocks of at most 9000 below, so it can span several of them.
          if (azar() % 8 == 0) v = std::string(static_cast<std::size_t>(azar() % 70000), static_cast<char>(azar()));
          switch (azar() % 4) {
            case 0: dump += Escapa(v, '"'); break;
            case 1: {  // hex
              static const char kHex[] = "0123456789ABCDEF";
              // An empty value has no digits to follow 0x, so it is written as '' and the loop
              // adds nothing.
              dump += v.empty() ? "''" : "0x";
              for (const char c : v) {
                dump += kHex[static_cast<unsigned char>(c) >> 4];
                dump += kHex[static_cast<unsigned char>(c) & 15];
              }
              break;
            }
            case 2: {  // doubled quotes where a quote is
              std::string e = Escapa(v);
              std::string r = "'";
              for (std::size_t i = 1; i + 1 < e.size(); ++i) {
                if (e[i] == '\\' && e[i + 1] == '\'') {
                  r += "''";
                  ++i;
                } else {
                  r += e[i];
                  // An escape is copied as a pair. For a value ending in a backslash, written
                  // '\\', taking one character at a time would read the second backslash and the
                  // closing quote as \' and double the quote.
                  if (e[i] == '\\') r += e[++i];
                }
              }
              dump += r + "'";
              break;
            }
            default: dump += Escapa(v);
          }
          // The raw value goes to the expected side, whichever of the four spellings went into the
          // dump.
          fila.push_back(V(v));
        }
        dump += ")";
        (esT ? filasT : filasU).push_back(fila);
      }
      dump += ";\n";
    }
    // A statement cut short at the end adds nothing.
    const bool corta = azar() % 2 == 0;
    // Row 9 is complete but its statement is not, so it must be dropped along with row 10; the
    // count at the end of the round checks it.
    if (corta) dump += "INSERT INTO t VALUES (9,'x',1,0),(10,'y";
    IndiceRespaldo ix({L"ventas"}, Baja, std::numeric_limits<std::int32_t>::max(), true);
    for (std::size_t i = 0; i < dump.size();) {
      // The size is drawn afresh for each block, from 1 to 9000, and held to what is left.
      const std::size_t b = std::min<std::size_t>(1 + azar() % 9000, dump.size() - i);
      ix.Agrega(dump.data() + i, b);
      i += b;
    }
    ix.Termina();
    const auto* t = ix.Filas().ValoresDe(L"ventas", L"t");
    const auto* u = ix.Filas().ValoresDe(L"ventas", L"u v");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_TRUE(t->conocido) << vuelta;
    EXPECT_TRUE(u->conocido) << vuelta;
    EXPECT_EQ(t->digesto, Directo(filasT, kFormas)) << vuelta;
    EXPECT_EQ(u->digesto, Directo(filasU, {FormaNormal::Bytes, FormaNormal::Doble, FormaNormal::Bytes})) << vuelta;
    EXPECT_EQ(ix.Filas().Filas(L"ventas", L"t"), static_cast<std::int64_t>(filasT.size()));
  }
}

// The server takes a table's name in any case (the old server ran on
// Windows): INSERTs that name the table otherwise than its CREATE TABLE are
// its rows, in its columns' forms; a second definition in another case must
// agree with the first.
TEST(DigestoRespaldo, ElNombreDeLaTablaEnOtroCaso) {
  // A lone CR must end a line as well as LF and CR LF do.
  for (const std::string fin : {"\r\n", "\n", "\r"}) {
    const std::string tabla = "CREATE TABLE PaGos (" + fin + "  id int(11) NOT NULL," + fin + "  texto varchar(250)" + fin +
                              ") TYPE=MyISAM;" + fin;
    const std::string d = "CREATE DATABASE /*!32312 IF NOT EXISTS*/ Datos1;" + fin + "USE DATOS1;" + fin + tabla +
                          "INSERT INTO pagos VALUES (007,'x');" + fin + "INSERT INTO `PAGOS` VALUES (8,NULL);" + fin;
    ContadorFilas c(Baja, true);
    c.Agrega(d.data(), d.size());
    c.Termina();
    // One entry gathers the rows of PaGos, pagos and PAGOS, and Datos1 and DATOS1 are one
    // database.
    const ContadorFilas::ValoresTabla* v = c.ValoresDe(L"datos1", L"pagos");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->conocido) << fin.size();
    DigestoTabla directo({FormaNormal::Entero, FormaNormal::Bytes});
    // Fed as 7 where the dump says 007: the match shows that the INSERT in another case still took
    // the integer form of its CREATE TABLE.
    directo.Bytes("7", 1);
    directo.FinValor();
    directo.Bytes("x", 1);
    directo.FinValor();
    directo.FinFila();
    directo.Bytes("8", 1);
    directo.FinValor();
    directo.Nulo();
    directo.FinFila();
    EXPECT_EQ(v->digesto, directo.Resultado());

    // Only id changes, from int to varchar(3). Its rows were digested as integers, so the table's
    // digest can no longer be vouched for, even though this definition comes after the last
    // INSERT.
    const std::string otra = "CREATE TABLE pagos (" + fin + "  id varchar(3)," + fin + "  texto varchar(250)" + fin + ");" + fin;
    ContadorFilas dos(Baja, true);
    const std::string d2 = d + otra;
    dos.Agrega(d2.data(), d2.size());
    dos.Termina();
    ASSERT_NE(dos.ValoresDe(L"datos1", L"pagos"), nullptr);
    EXPECT_FALSE(dos.ValoresDe(L"datos1", L"pagos")->conocido) << "defined again otherwise";
  }
}

}  // namespace
}  // namespace calverin
