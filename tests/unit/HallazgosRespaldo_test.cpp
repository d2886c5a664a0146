// What the new server will refuse or change, found in the dump's one reading
// (ContadorFilas with the digests, and through IndiceRespaldo): one table of
// cases, each a dump (mostly a column's definition and one value) and exactly
// the findings it gives, the same in one block, in blocks of small sizes and
// byte by byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/ContadorFilas.h"
#include "migration/Hallazgos.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Verificacion.h"

namespace calverin {
namespace {

// Shared by the two converters below, which are handed to the readers as plain functions and so
// can carry no code page of their own.
fakes::FakePaginaCodigos kPagina;
// Lowercasing is what lets T and t count as one table, and it is why the table created as Range is
// expected as "range".
std::wstring Baja(const std::string& bytes) { return Minusculas(kPagina.DeAnsi(bytes)); }
// Decodes without lowercasing, for the text a finding shows.
std::wstring Texto(const std::string& bytes) { return kPagina.DeAnsi(bytes); }

// Every case is read after this header, so its statements belong to the base ventas even where the
// case itself names no database. Vistos relies on that.
const std::string kCabeza = "-- MySQL dump 9.10\n--\n-- Server version\t4.0.16-nt\n\n"
                            "CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\n\nUSE ventas;\n\n";

// A table t of an id and a column c of the definition given, one row (7, valor).
std::string Columna(const std::string& definicion, const std::string& valor) {
  // Both arguments are pasted in as they stand. The caller supplies the quotes, and valor may
  // close the row and open others: "0),(8,1.5),(9,-0" gives the rows (7,0), (8,1.5) and (9,-0).
  return "CREATE TABLE t (\n  id int(11) NOT NULL default '0',\n  c " + definicion +
         "\n) TYPE=MyISAM;\n\nINSERT INTO t VALUES (7," + valor + ");\n";
}

// A Hallazgo without its base, which Vistos checks apart. It is filled by position, so the order
// of the fields matters to every case of the table and to Vistos.
struct Esperado {
  ClaseHallazgo clase;
  std::wstring tabla;
  std::wstring columna;
  // Counts values, or statements for FilaLarga. It is 0 for what comes from the definition alone,
  // a reserved word or an engine, even if the table has rows.
  std::int64_t valores;
  // The first column's name and value in the first row that counts, or the engine clause for
  // MotorDesconocido. It is empty for reserved words and long statements.
  std::wstring ejemplo;
};
// A value of column c of t, in the row with id 7.
Esperado EnC(ClaseHallazgo clase, std::int64_t valores = 1, std::wstring ejemplo = L"id = '7'") {
  // The defaults fit a dump of Columna whose first row, with id 7, is the one at fault. When later
  // rows fail as well, only valores changes.
  return {clase, L"t", L"c", valores, std::move(ejemplo)};
}

struct Caso {
  const char* que;
  std::string dump;  // after kCabeza
  // The order counts too, because the lists are compared as text. An empty list means that the
  // dump must give no finding at all.
  std::vector<Esperado> hallazgos;  // exactly these, in the base "ventas"
  // The length in bytes above which a statement is too long. A case lowers it to test the limit
  // with short statements.
  std::int64_t paquete = kPaqueteRestauracion;
};

// The table is built once, on the first call, and lives until the program ends, so the reference
// stays valid for the test's loops.
const std::vector<Caso>& Casos() {
  using C = ClaseHallazgo;
  // The numbers behind some cases: decimal(5,2) has 5 - 2 = 3 integer digits, so 9999.99 and 12345
  // are findings and 999.99 is not. For double(10,2) the top is 99999999.99, and 1.5e8 passes it.
  // With the limit at 32 bytes, the statements of 33 and 38 count, those of 29 and exactly 32 do
  // not, and the last one, without its ";", is left out: 2 in all. One value may give two kinds:
  // -9999.99 in an unsigned decimal(5,2) has a digit too many and is negative.
  static const std::vector<Caso> casos = {
      // Healthy values: nothing.
      {"decimal(5,2) 999.99", Columna("decimal(5,2) default NULL", "'999.99'"), {}},
      {"decimal(5,2) -999.99", Columna("decimal(5,2) default NULL", "'-999.99'"), {}},
      {"decimal(5,2) 0.5 with leading zeros", Columna("decimal(5,2) default NULL", "'000.50'"), {}},
      {"float(5,2) 999.99", Columna("float(5,2) default NULL", "999.99"), {}},
      {"float unsigned 0 and 1.5, -0", Columna("float unsigned default NULL", "0),(8,1.5),(9,-0"), {}},
      {"a plain float has no range", Columna("float default NULL", "1e30"), {}},
      {"2004-02-29, a leap year", Columna("date default NULL", "'2004-02-29'"), {}},
      {"the zero date, day 0, month 0", Columna("date NOT NULL default '0000-00-00'", "'0000-00-00'),(8,'2004-02-00'),(9,'2004-00-31'"), {}},
      {"ENUM 'a'", Columna("enum('a','b') default NULL", "'a'"), {}},
      {"'' when '' is a member", Columna("enum('','a') NOT NULL default ''", "''"), {}},
      {"ENUM NULL", Columna("enum('a','b') default NULL", "NULL"), {}},
      {"AUTO_INCREMENT 1", Columna("int(11) NOT NULL auto_increment", "1"), {}},
      {"a reserved word in backquotes",
       "CREATE TABLE `range` (\n  id int(11) NOT NULL default '0',\n  `div` int(11) default NULL\n) TYPE=MyISAM;\n",
       {}},
      {"a reserved word in double quotes", "CREATE TABLE t (\n  id int(11),\n  \"div\" int(11)\n) TYPE=MyISAM;\n", {}},
      {"a reserved word after its database's name", "CREATE TABLE ventas.range (\n  id int(11)\n) TYPE=MyISAM;\n", {}},
      {"ROWS is not reserved in 5.1", "CREATE TABLE t (\n  id int(11),\n  rows int(11)\n) TYPE=MyISAM;\n", {}},
      {"TYPE=MyISAM, TYPE=HEAP, ENGINE=InnoDB, TYPE=MRG_MyISAM",
       "CREATE TABLE a (\n  id int(11)\n) TYPE=MyISAM;\nCREATE TABLE b (\n  id int(11)\n) TYPE=HEAP;\n"
       "CREATE TABLE c (\n  id int(11)\n) ENGINE=InnoDB;\nCREATE TABLE d (\n  id int(11)\n) TYPE=MRG_MyISAM UNION=(a);\n",
       {}},

      // One finding each.
      {"9999.99 in decimal(5,2), quoted", Columna("decimal(5,2) default NULL", "'9999.99'"), {EnC(C::DecimalConSigno)}},
      {"9999.99 in decimal(5,2), bare", Columna("decimal(5,2) default NULL", "9999.99"), {EnC(C::DecimalConSigno)}},
      {"decimal without (M,D): 10 integer digits", Columna("decimal default NULL", "'12345678901'"),
       {EnC(C::DecimalConSigno)}},
      {"1000 in float(5,2)", Columna("float(5,2) default NULL", "1000"), {EnC(C::FueraDeRango)}},
      {"999.995 in float(5,2), past 999.99", Columna("float(5,2) default NULL", "999.995"), {EnC(C::FueraDeRango)}},
      {"an exponent: 1.5e8 in double(10,2)", Columna("double(10,2) default NULL", "'1.5e8'"), {EnC(C::FueraDeRango)}},
      {"-1.5 in float unsigned", Columna("float unsigned default NULL", "-1.5"), {EnC(C::NegativoSinSigno)}},
      {"-1 in decimal(5,2) unsigned zerofill", Columna("decimal(5,2) unsigned zerofill default NULL", "'-1.00'"),
       {EnC(C::NegativoSinSigno)}},
      {"2004-02-30", Columna("date default NULL", "'2004-02-30'"), {EnC(C::FechaInvalida)}},
      {"2003-02-29, not a leap year", Columna("date default NULL", "'2003-02-29'"), {EnC(C::FechaInvalida)}},
      {"0000-02-29: the server's year 0 is no leap year", Columna("date default NULL", "'0000-02-29'"),
       {EnC(C::FechaInvalida)}},
      {"2004-04-31 10:00:00 in a datetime", Columna("datetime default NULL", "'2004-04-31 10:00:00'"),
       {EnC(C::FechaInvalida)}},
      {"ENUM ''", Columna("enum('a','b') default NULL", "''"), {EnC(C::EnumError)}},
      {"id 0 in an AUTO_INCREMENT column",
       "CREATE TABLE t (\n  id int(11) NOT NULL auto_increment,\n  c varchar(9),\n  PRIMARY KEY  (id)\n) TYPE=MyISAM;\n"
       "INSERT INTO t VALUES (0,'a'),(1,'b');\n",
       {{C::AutoIncrementoCero, L"t", L"id", 1, L"id = '0'"}}},
      {"a column div",
       "CREATE TABLE t (\n  id int(11) NOT NULL default '0',\n  DIV int(11) default NULL\n) TYPE=MyISAM;\n"
       "INSERT INTO t VALUES (1,2);\n",
       {{C::PalabraReservada, L"t", L"DIV", 0, L""}}},
      {"a table named with a reserved word",
       "CREATE TABLE Range (\n  id int(11)\n) TYPE=MyISAM;\nINSERT INTO Range VALUES (1);\n",
       {{C::PalabraReservada, L"range", L"", 0, L""}}},
      {"a reserved table without rows", "CREATE TABLE IF NOT EXISTS xor (\n  id int(11)\n) TYPE=MyISAM;\n",
       {{C::PalabraReservada, L"xor", L"", 0, L""}}},
      {"TYPE=ISAM", "CREATE TABLE t (\n  id int(11)\n) TYPE=ISAM PACK_KEYS=1 COMMENT='type=heap';\n",
       {{C::MotorDesconocido, L"t", L"", 0, L"TYPE=ISAM"}}},
      {"ENGINE = BDB", "CREATE TABLE t (\n  id int(11)\n) ENGINE = BDB;\n",
       {{C::MotorDesconocido, L"t", L"", 0, L"ENGINE = BDB"}}},
      {"a long statement with the bound lowered: the statement from its first byte to its \";\"",
       "CREATE TABLE t (\n  id int(11)\n) TYPE=MyISAM;\nINSERT INTO t VALUES (1),(2),(3);\n"  // 33 bytes
       "INSERT INTO t VALUES (1),(2);\nINSERT INTO t VALUES (100),(20);\n"                 // 29, 32
       "INSERT INTO t VALUES (1),(2),\n(3),(4);\nINSERT INTO t VALUES (1),(2),(3),(4),(5),(6)\n",  // 38, cut short
       {{C::FilaLarga, L"t", L"", 2, L""}},
       32},

      // How the rows count.
      {"a statement cut short gives nothing",
       "CREATE TABLE t (\n  id int(11),\n  c decimal(5,2)\n) TYPE=MyISAM;\nINSERT INTO t VALUES (7,'9999.99')", {}},
      {"a statement broken off gives nothing; the example is the first row that counts",
       "CREATE TABLE t (\n  id int(11),\n  c decimal(5,2)\n) TYPE=MyISAM;\nINSERT INTO t VALUES (5,'9999.99'),\n"
       "INSERT INTO t VALUES (7,'9999.99');\n",
       {EnC(C::DecimalConSigno)}},
      {"two rows of one kind: 2, the first row the example",
       Columna("decimal(5,2) default NULL", "'9999.99'") + "INSERT INTO t VALUES (8,'1234.5');\n",
       {EnC(C::DecimalConSigno, 2)}},
      {"an extended INSERT: each row, quoted and bare, over lines",
       Columna("decimal(5,2) default NULL", "'9999.99'),(8,'1.00'),\n(9,12345),(10,NULL"),
       {EnC(C::DecimalConSigno, 2)}},
      {"two kinds in one column, and two columns",
       "CREATE TABLE t (\n  id varchar(20),\n  c decimal(5,2) unsigned,\n  d date\n) TYPE=MyISAM;\n"
       "INSERT INTO t VALUES ('a\\'b','-9999.99','2004-02-30'),(NULL,'-1.00','2004-06-31');\n",
       {{C::DecimalConSigno, L"t", L"c", 1, L"id = 'a'b'"},
        {C::NegativoSinSigno, L"t", L"c", 2, L"id = 'a'b'"},
        {C::FechaInvalida, L"t", L"d", 2, L"id = 'a'b'"}}},
      {"the first column NULL", "CREATE TABLE t (\n  id int(11),\n  c date\n) TYPE=MyISAM;\nINSERT INTO t VALUES (NULL,'2004-02-30');\n",
       {{C::FechaInvalida, L"t", L"c", 1, L"id = NULL"}}},
      {"a long first value is cut in the example",
       "CREATE TABLE t (\n  nombre text,\n  c date\n) TYPE=MyISAM;\nINSERT INTO t VALUES ('" + std::string(70, 'x') +
           "','2004-02-30');\n",
       {{C::FechaInvalida, L"t", L"c", 1, L"nombre = '" + std::wstring(64, L'x') + L"...'"}}},
      {"a table whose values cannot be told gives no value findings (its name still)",
       "CREATE TABLE t (\n  id int(11),\n  c decimal(5,2),\n  div int\n) TYPE=MyISAM;\n"
       "INSERT INTO t VALUES (7,NOW(),1);\nINSERT INTO t VALUES (8,'9999.99',1);\n",
       {{C::PalabraReservada, L"t", L"div", 0, L""}}},
      {"an INSERT naming other columns: not told",
       "CREATE TABLE t (\n  id int(11),\n  c decimal(5,2)\n) TYPE=MyISAM;\nINSERT INTO t (c,id) VALUES ('9999.99',7);\n",
       {}},
      {"a table defined again, cut short where an INSERT starts: its values are not told",
       Columna("decimal(5,2)", "'9999.99'") + "CREATE TABLE t (\n  id int(11),\nINSERT INTO t VALUES (8,'9999.99');\n", {}},
      {"rows without a CREATE TABLE", "INSERT INTO t VALUES (7,'9999.99','2004-02-30');\n", {}},
      {"a value that is not a number or a date", Columna("decimal(5,2)", "'abc'),(8,'2004-02-30x'"), {}},
      {"names in another case are one table",
       Columna("date", "'2004-02-30'") + "INSERT INTO T VALUES (8,'2004-02-31');\n", {EnC(C::FechaInvalida, 2)}},
  };
  return casos;
}

// Turns a list into one line per finding, so that a single comparison covers every field, the
// number of findings and their order, and a failure prints both lists readably.
std::string Describe(const std::vector<Esperado>& h) {
  std::ostringstream o;
  for (const Esperado& e : h) {
    // The kind is printed as its number in the enum. Wide characters are narrowed one by one,
    // which keeps ASCII only; a case with accented names would need a real conversion here.
    o << static_cast<int>(e.clase) << " " << std::string(e.tabla.begin(), e.tabla.end()) << "."
      << std::string(e.columna.begin(), e.columna.end()) << " " << e.valores << " ["
      << std::string(e.ejemplo.begin(), e.ejemplo.end()) << "]\n";
  }
  return o.str();
}

// Brings the reader's findings to the form of the table, keeping their order.
std::vector<Esperado> Vistos(const std::vector<Hallazgo>& hallazgos) {
  std::vector<Esperado> r;
  for (const Hallazgo& h : hallazgos) {
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns one.
    EXPECT_EQ(h.base, L"ventas");
    r.push_back({h.clase, h.tabla, h.columna, h.valores, h.ejemplo});
  }
  return r;
}

// Reads the case with the counter alone. bloque must not be 0, or the loop would never advance.
std::vector<Esperado> LeeContador(const Caso& c, std::size_t bloque) {
  const std::string dump = kCabeza + c.dump;
  // The flag asks for the digests, without which no findings are gathered; the last test shows the
  // counter built without it.
  ContadorFilas contador(Baja, true, Texto);
  // Set before the first block, so that the same limit holds for the whole dump.
  contador.LimitePaquete(c.paquete);
  for (std::size_t i = 0; i < dump.size(); i += bloque) {
    // The last block may be shorter: 10 bytes in blocks of 3 go as 3, 3, 3 and 1.
    contador.Agrega(dump.data() + i, std::min(bloque, dump.size() - i));
  }
  // Ends the input before the findings are asked for. A statement still open here has no ";" and
  // must give nothing.
  contador.Termina();
  return Vistos(contador.Hallazgos());
}

// The same reading through the index, which has to hand the same bytes on to its own counter.
std::vector<Esperado> LeeIndice(const Caso& c, std::size_t bloque) {
  const std::string dump = kCabeza + c.dump;
  // The line limit is set to the largest 32-bit value, far beyond these dumps, so that it plays no
  // part in the result.
  IndiceRespaldo indice({L"ventas"}, Baja, std::numeric_limits<std::int32_t>::max(), true, Texto);
  indice.LimitePaquete(c.paquete);
  for (std::size_t i = 0; i < dump.size(); i += bloque) indice.Agrega(dump.data() + i, std::min(bloque, dump.size() - i));
  indice.Termina();
  // The findings are those of the counter inside the index, not of a second reading.
  return Vistos(indice.Filas().Hallazgos());
}

// Runs every case through both readers at each block size. The expectations are not fatal, so one
// run reports all the cases that fail.
TEST(HallazgosRespaldo, EachDefinitionAndValueGivesExactlyItsFindings) {
  for (const Caso& c : Casos()) {
    const std::string esperado = Describe(c.hallazgos);
    // The first size takes each dump whole. Size 1 cuts between all bytes, while 3 and 16 leave
    // cuts inside words, numbers and quoted values, where a reader must carry its state over.
    for (const std::size_t bloque : {std::size_t{1} << 20, std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
      EXPECT_EQ(Describe(LeeContador(c, bloque)), esperado) << c.que << " (counter, blocks of " << bloque << ")";
      EXPECT_EQ(Describe(LeeIndice(c, bloque)), esperado) << c.que << " (index, blocks of " << bloque << ")";
    }
  }
}

TEST(HallazgosRespaldo, WithoutTheDigestsNothingIsLookedFor) {
  // Built with the lowercasing function only, so the digests stay off.
  ContadorFilas contador(Baja);
  // The value is one that gives DecimalConSigno in the table above, so an empty result can only
  // come from the missing digests.
  const std::string dump = kCabeza + Columna("decimal(5,2)", "'9999.99'");
  contador.Agrega(dump.data(), dump.size());
  contador.Termina();
  // Shows that the row was read and counted; otherwise the empty list below would prove nothing.
  EXPECT_EQ(contador.Filas(L"ventas", L"t"), 1);
  EXPECT_TRUE(contador.Hallazgos().empty());
}

}  // namespace
}  // namespace calverin
