/*
 * Stands in for a MySQL server and its ODBC 3.51 driver in memory: handles are entries of one map,
 * and each SQL call looks up its handle, checks its state and answers with a return code plus a
 * diagnostic kept on that handle. A caller allocates environment, connection and statement in that
 * order, connects, executes, then fetches rows and reads their columns in pieces. SQLExecDirect
 * recognises statements by their text; table reads go through a small parser, Lectura, whose
 * result Responde evaluates against the stored contents. Rules added with Falla can make a chosen
 * call fail before it does its work.
 */
#include "fakes/FakeBaseDatos.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace calverin::fakes {

using platform::ManejadorSql;

namespace {

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a char above 127 can be. The length never changes, so an offset found in
// the lowered text also fits the original.
std::string Min(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Blanks go from both ends, but semicolons only from the back, so "SHOW TABLES; " becomes "SHOW
// TABLES". SQLExecDirect relies on this to match a statement however it is ended.
std::string Recorta(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  const auto b = s.find_last_not_of(" \t\r\n;");
  return s.substr(a, b - a + 1);
}

bool Igual(const std::string& a, const std::string& b) { return Min(a) == Min(b); }

// The attributes of a connection string, by upper-case name; a value in braces
// may hold anything, a "}" doubled inside it.
std::map<std::string, std::string> Atributos(const std::string& cadena) {
  // Walks the string one "name=value" at a time, with i at the start of the next name. A tail
  // without "=" ends the walk and is dropped. Names are trimmed and put in upper case, while
  // values keep their case and blanks, which matters for the password.
  std::map<std::string, std::string> r;
  std::size_t i = 0;
  while (i < cadena.size()) {
    const auto igual = cadena.find('=', i);
    if (igual == std::string::npos) break;
    std::string nombre = Recorta(cadena.substr(i, igual - i));
    for (auto& c : nombre) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string valor;
    i = igual + 1;
    // A value in braces is read up to its first single "}", so "PWD={a;b}}c};" gives "a;b}c": the
    // semicolon does not end it and the doubled brace counts once.
    if (i < cadena.size() && cadena[i] == '{') {
      ++i;
      while (i < cadena.size()) {
        if (cadena[i] == '}') {
          if (i + 1 < cadena.size() && cadena[i + 1] == '}') {
            valor += '}';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        valor += cadena[i++];
      }
      // Whatever stands between the closing brace and the next ";" is skipped, so the next name
      // starts cleanly.
      const auto pc = cadena.find(';', i);
      i = pc == std::string::npos ? cadena.size() : pc + 1;
    } else {
      const auto pc = cadena.find(';', i);
      valor = cadena.substr(i, pc == std::string::npos ? std::string::npos : pc - i);
      i = pc == std::string::npos ? cadena.size() : pc + 1;
    }
    // The first value of a repeated name wins; a later "UID=" does not replace an earlier one.
    if (!r.count(nombre)) r[nombre] = valor;
  }
  return r;
}


// --- The statements of a table's reading ---------------------------------------------------------

struct Pieza {
  // The kind is kept beside the text so that the parser can tell a column called `from` (Nombre)
  // from the keyword (Palabra), and the string '0' from the number 0.
  enum Tipo { Nombre, Numero, Palabra, Signo, Cadena } tipo;
  std::string texto;  // a name without its backquotes, a word in lower case, a string without its quotes
};

// The statement in pieces; false for what the reading never sends.
bool Piezas(const std::string& s, std::vector<Pieza>& r) {
  // Cuts from left to right, choosing the kind by the first character. For example "SELECT `a`+0"
  // gives Palabra "select", Nombre "a", Signo "+" and Numero "0". Pieces already found stay in r
  // when it returns false, so r is of use only after true.
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // Only the space separates pieces; a tab or a line break inside the statement falls to the
    // last branch and makes it invalid.
    if (c == ' ') {
      ++i;
    } else if (c == '`') {
      std::string nombre;
      // A doubled backquote adds one to the name and goes on, a single one ends it: `a``b` is the
      // name a`b. Reaching the end of the text first makes the statement invalid.
      for (++i;; ++i) {
        if (i >= s.size()) return false;
        if (s[i] == '`') {
          if (i + 1 < s.size() && s[i + 1] == '`') {
            nombre += '`';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        nombre += s[i];
      }
      r.push_back({Pieza::Nombre, nombre});
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // The first character, a digit or a minus sign known to have a digit after it, is already
      // accepted, so the scan starts one further on.
      std::size_t j = i + 1;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      r.push_back({Pieza::Numero, s.substr(i, j - i)});
      i = j;
    } else if (c == '\'') {
      // The string ends at the very next quote, with no escapes or doubled quotes.
      const std::size_t fin = s.find('\'', i + 1);
      if (fin == std::string::npos) return false;
      r.push_back({Pieza::Cadena, s.substr(i + 1, fin - i - 1)});
      i = fin + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      // The underscore belongs to a word, which keeps date_format in one piece; a digit ends it.
      std::size_t j = i;
      while (j < s.size() && (std::isalpha(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      r.push_back({Pieza::Palabra, Min(s.substr(i, j - i))});
      i = j;
    } else if (std::string("*(),>=+").find(c) != std::string::npos) {
      // Signs are single characters, so ">=" comes out as two pieces. The WHERE parser expects a
      // number straight after the first sign and therefore refuses it.
      r.push_back({Pieza::Signo, std::string(1, c)});
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

// The value stays as text because ComparaEnteros compares digits without converting them, so keys
// longer than 64 bits still work.
struct Comparacion {
  std::string columna;
  char signo;  // '>' or '='
  std::string valor;
};

// A column of a select list: "`c`", its number, "`c`+0 AS `alias`", or its
// date and time in digits, "DATE_FORMAT(`c`,'%Y%m%d%H%i%s') AS `alias`".
struct Elegida {
  std::string columna;
  bool numero = false;
  bool fecha = false;
  std::string alias;
};

// A parsed reading, filled by Lectura and evaluated by Responde. The defaults describe a statement
// with no WHERE, ORDER BY or LIMIT: all rows in stored order.
struct Lectura_ {
  enum Que { Filas, Claves, Columnas } que = Filas;
  bool valida = true;
  std::vector<Elegida> lista;  // empty: "*"
  std::string tabla;
  std::vector<std::vector<Comparacion>> donde;  // OR of ANDs; empty: every row
  std::vector<std::string> orden;
  std::int64_t desde = 0;
  std::int64_t cuantas = -1;  // -1: all
};

// The reading's statements, or none for another statement.
std::optional<Lectura_> Lectura(const std::string& texto) {
  // There are three outcomes: nullopt means the text is not a table reading and SQLExecDirect goes
  // on to its other statements; a result with valida false becomes a syntax error; one with valida
  // true can be answered.
  std::vector<Pieza> p;
  const std::string t = Min(texto);
  Lectura_ l;
  // The backquote after "from" is part of the test, so "select version()" and the query on
  // information_schema.routines are not taken for table readings.
  if (t.rfind("select ", 0) == 0 && t.find(" from `") != std::string::npos) {
    l.que = Lectura_::Filas;
  } else if (t.rfind("show keys from `", 0) == 0) {
    l.que = Lectura_::Claves;
  } else if (t.rfind("show columns from `", 0) == 0) {
    l.que = Lectura_::Columnas;
  } else {
    return std::nullopt;
  }
  // Set to false before parsing so that each early return below reports a syntax error; it becomes
  // true only at the two ends that check that no piece is left over.
  l.valida = false;
  if (!Piezas(texto, p)) return l;
  std::size_t i = 0;
  // This looks at the current piece without moving on, so a caller that finds what it wants must
  // advance i itself. The lambda toma below moves past the piece it takes, and on a mismatch
  // leaves both i and x alone.
  auto es = [&](Pieza::Tipo tipo, const std::string& x) {
    return i < p.size() && p[i].tipo == tipo && p[i].texto == x;
  };
  auto toma = [&](Pieza::Tipo tipo, std::string& x) {
    if (i >= p.size() || p[i].tipo != tipo) return false;
    x = p[i++].texto;
    return true;
  };
  if (l.que == Lectura_::Filas) {
    // SELECT *, or SELECT `a`, `b`+0 AS `b`, ... FROM
    i = 1;
    if (es(Pieza::Signo, "*")) {
      ++i;
    } else {
      for (;;) {
        Elegida e;
        if (es(Pieza::Palabra, "date_format")) {
          ++i;
          std::string formato;
          if (!es(Pieza::Signo, "(")) return l;
          ++i;
          if (!toma(Pieza::Nombre, e.columna) || !es(Pieza::Signo, ",")) return l;
          ++i;
          // The format must match to the letter, because Fecha can give only these 14 digits and
          // ignores the text of the format.
          if (!toma(Pieza::Cadena, formato) || formato != "%Y%m%d%H%i%s" || !es(Pieza::Signo, ")")) return l;
          ++i;
          if (!es(Pieza::Palabra, "as")) return l;
          ++i;
          if (!toma(Pieza::Nombre, e.alias)) return l;
          e.fecha = true;
          l.lista.push_back(e);
          if (!es(Pieza::Signo, ",")) break;
          ++i;
          continue;
        }
        if (!toma(Pieza::Nombre, e.columna)) return l;
        // A plain column is returned under its own name; an alias replaces it only in the "+0" and
        // DATE_FORMAT forms, where it is mandatory.
        e.alias = e.columna;
        if (es(Pieza::Signo, "+")) {
          ++i;
          std::string cero;
          // Only "+0" is accepted, as a way to ask for the value as a number; "+1" makes the
          // statement invalid instead of being added up.
          if (!toma(Pieza::Numero, cero) || cero != "0" || !es(Pieza::Palabra, "as")) return l;
          ++i;
          if (!toma(Pieza::Nombre, e.alias)) return l;
          e.numero = true;
        }
        l.lista.push_back(e);
        if (!es(Pieza::Signo, ",")) break;
        ++i;
      }
    }
    if (!es(Pieza::Palabra, "from")) return l;
    ++i;
  } else {
    i = 3;  // past SHOW KEYS FROM or SHOW COLUMNS FROM
  }
  if (i >= p.size() || p[i].tipo != Pieza::Nombre) return l;
  l.tabla = p[i++].texto;
  if (l.que != Lectura_::Filas) {
    // A SHOW statement must end right after the table's name.
    l.valida = i == p.size();
    return l;
  }
  // Reads groups in parentheses joined by OR, with comparisons joined by AND inside. "(`a`>5) OR
  // (`a`=5 AND `b`>2)" gives two groups, of one and two comparisons: the rows that come after (5,
  // 2) in the order of a, b. The parentheses are required even for one group.
  if (es(Pieza::Palabra, "where")) {
    ++i;
    for (;;) {
      if (!es(Pieza::Signo, "(")) return l;
      ++i;
      std::vector<Comparacion> y;
      for (;;) {
        Comparacion c;
        std::string signo;
        if (!toma(Pieza::Nombre, c.columna) || !toma(Pieza::Signo, signo) || (signo != ">" && signo != "=") ||
            !toma(Pieza::Numero, c.valor)) {
          return l;
        }
        c.signo = signo[0];
        y.push_back(c);
        if (!es(Pieza::Palabra, "and")) break;
        ++i;
      }
      if (!es(Pieza::Signo, ")")) return l;
      ++i;
      l.donde.push_back(y);
      if (!es(Pieza::Palabra, "or")) break;
      ++i;
    }
  }
  // Order is ascending only: a DESC after the name is a leftover piece, and the statement ends up
  // invalid.
  if (es(Pieza::Palabra, "order")) {
    ++i;
    if (!es(Pieza::Palabra, "by")) return l;
    ++i;
    for (;;) {
      std::string c;
      if (!toma(Pieza::Nombre, c)) return l;
      l.orden.push_back(c);
      if (!es(Pieza::Signo, ",")) break;
      ++i;
    }
  }
  if (es(Pieza::Palabra, "limit")) {
    ++i;
    std::string a, b;
    if (!toma(Pieza::Numero, a)) return l;
    // With a comma the first number is the offset and the second the count, so "LIMIT 20,10" sets
    // desde 20 and cuantas 10. A single number is the count, from the first row.
    if (es(Pieza::Signo, ",")) {
      ++i;
      if (!toma(Pieza::Numero, b)) return l;
      l.desde = std::stoll(a);
      l.cuantas = std::stoll(b);
    } else {
      l.cuantas = std::stoll(a);
    }
  }
  // Anything after the last clause understood, or clauses in another order, leaves pieces unread
  // and makes the statement invalid.
  l.valida = i == p.size();
  return l;
}

// Accepts an optional minus sign and at least one digit: "-5" and "007" pass, while "", "-", "+5"
// and "1.0" do not. ComparaEnteros may be given only texts that pass here.
bool EsEntero(const std::string& v) {
  const std::size_t d = !v.empty() && v[0] == '-' ? 1 : 0;
  return v.size() > d && std::all_of(v.begin() + static_cast<std::ptrdiff_t>(d), v.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Two integers' texts as numbers (any length, leading zeros, -0): <0, 0, >0.
int ComparaEnteros(const std::string& a, const std::string& b) {
  // Splits a number into its sign and its digits without leading zeros. Zero loses all its digits,
  // and the sign counts only when some are left, so "-0" and "000" both become (false, "") and
  // compare equal.
  auto partes = [](const std::string& v) {
    const bool negativo = v[0] == '-';
    std::string d = v.substr(negativo ? 1 : 0);
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    return std::make_pair(negativo && !d.empty(), d);
  };
  const auto [na, da] = partes(a);
  const auto [nb, db] = partes(b);
  if (na != nb) return na ? -1 : 1;
  // Without leading zeros the longer number is the greater, and at the same length the order of
  // the text is the order of the numbers. For -7 and -12, "7" is shorter than "12" and gives -1,
  // which the last line turns to 1 because both are negative.
  int r = da.size() != db.size() ? (da.size() < db.size() ? -1 : 1) : da.compare(db);
  r = r < 0 ? -1 : r > 0 ? 1 : 0;
  return na ? -r : r;
}

// Two values as the server orders them: NULL first, integers as numbers,
// anything else by its bytes.
int ComparaValores(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  if (EsEntero(*a) && EsEntero(*b)) return ComparaEnteros(*a, *b);
  return a->compare(*b) < 0 ? -1 : a->compare(*b) > 0 ? 1 : 0;
}

// The type SHOW COLUMNS gives a column.
std::string TipoDe(const FakeBaseDatos::Columna& c) {
  // The type text set on the column wins; only without one is a usual type worded from its ODBC
  // type code. The functions below that look for timestamp and float columns go by this text, so
  // such a column needs its type text set.
  if (!c.tipo.empty()) return c.tipo;
  switch (c.tipoSql) {
    case -6: return "tinyint(4)";
    case 5: return "smallint(6)";
    case 4: return "int(11)";
    case -5: return "bigint(20)";
    case 3: return "decimal(10,2)";
    case 8: return "double";
    case 91: return "date";
    case 93: return "datetime";
    case 1: return "char(10)";
    case 12: return "varchar(255)";
    case -1: return "text";
    default: return "blob";
  }
}

// --- What a server shows of a stored value ---------------------------------------------------------

// The display width of a TIMESTAMP column as SHOW COLUMNS words it
// ("timestamp(8)": 8, "timestamp": 14); 0 for another type.
int AnchoMarca(const FakeBaseDatos::Columna& c) {
  const std::string t = Min(TipoDe(c));
  if (t.rfind("timestamp", 0) != 0) return 0;
  // An odd width is rounded up to the next even one, and 0 or more than 14 counts as 14:
  // "timestamp(7)" gives 8 and "timestamp(20)" gives 14. The result is therefore 0 or an even
  // number from 2 to 14, which Mostrado uses as a length within the 14 digits.
  const int m = t.size() > 10 && t[9] == '(' ? std::atoi(t.c_str() + 10) : 14;
  return m <= 0 || m > 14 ? 14 : m + m % 2;
}
bool EsFlotanteSimple(const FakeBaseDatos::Columna& c) {
  // Matches "float" and "float unsigned", but not "float(7,2)", whose values are shown as stored.
  const std::string t = Min(TipoDe(c));
  return t == "float" || t.rfind("float ", 0) == 0;
}

// A stored timestamp's 14 digits (from "YYYYMMDDhhmmss" or "YYYY-MM-DD
// hh:mm:ss"); empty when the text holds another number of digits.
std::string DigitosMarca(const std::string& v) {
  // Separators are dropped and digits counted, so "2004-03-05 10:20:30" gives "20040305102030". A
  // date alone has 8 digits and gives an empty string, which the callers take as a sign to leave
  // the value as it is.
  std::string d;
  for (char c : v) {
    if (std::isdigit(static_cast<unsigned char>(c))) d += c;
  }
  return d.size() == 14 ? d : std::string();
}

// The whole text must be a number, otherwise there is no value. Reading it in single precision is
// what lets Numero show the value that a FLOAT holds: "0.1" printed with 14 digits becomes
// 0.10000000149012, while with 6 it is 0.1 again.
std::optional<float> Flotante(const std::string& v) {
  char* fin = nullptr;
  const float f = std::strtof(v.c_str(), &fin);
  if (v.empty() || fin != v.c_str() + v.size()) return std::nullopt;
  return f;
}

std::string ConFormato(const char* formato, double x) {
  char b[64];
  std::snprintf(b, sizeof b, formato, x);
  return b;
}

// The value as the server sends it for the column itself. The servers of
// today (and MariaDB's driver) send what the row holds; a 4.0 server shows a
// TIMESTAMP(M) as its first M digits (the year in two digits but for 8 and
// 14) and a FLOAT with 6 significant digits ("%.6g"; MySQL 4.0 reference
// manual, "The TIMESTAMP column type" and "Numeric types").
std::optional<std::string> Mostrado(const FakeBaseDatos::Columna& c, const std::optional<std::string>& v,
                                    bool servidor40) {
  if (!v || !servidor40) return v;
  if (const int m = AnchoMarca(c); m != 0) {
    const std::string d = DigitosMarca(*v);
    if (d.empty()) return v;
    // Widths 8 and 14 start at the century, the others two digits later. From 20040305102030,
    // width 8 gives "20040305" and width 6 gives "040305".
    return m == 14 || m == 8 ? d.substr(0, static_cast<std::size_t>(m)) : d.substr(2, static_cast<std::size_t>(m));
  }
  if (EsFlotanteSimple(c)) {
    if (const auto f = Flotante(*v)) return ConFormato("%.6g", *f);
  }
  return v;
}

// The value's number, "`c`+0": a TIMESTAMP's digits as an integer (the zero
// one 0): on a 4.0 server the M digits its display width shows, the year in
// two digits but for 8 and 14 (MySQL 4.0 sql/field.cc,
// Field_timestamp::val_int), so a TIMESTAMP(6) of 2004 loses its leading
// zero; on the servers of today its 14; a FLOAT's value in full, with 14
// significant digits as a 4.0 server prints a double.
std::optional<std::string> Numero(const FakeBaseDatos::Columna& c, const std::optional<std::string>& v,
                                  bool servidor40) {
  if (!v) return v;
  if (AnchoMarca(c) != 0) {
    // Starts from the shown digits or from all 14, then drops the leading zeros as an integer
    // would: "040305" becomes "40305". When only zeros were there nothing is left, and the answer
    // is "0".
    std::string d = servidor40 ? Mostrado(c, v, true).value_or("") : DigitosMarca(*v);
    if (d.empty()) return v;
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    return d.empty() ? "0" : d;
  }
  if (const auto f = Flotante(*v)) return ConFormato("%.14g", *f);
  return v;
}

// "DATE_FORMAT(`c`,'%Y%m%d%H%i%s')" of a TIMESTAMP: its 14 digits from the
// time the server keeps, whatever the display width (4.0's
// Field_timestamp::get_date), the zero one "00000000000000" (MariaDB and 5.1
// alike, asked here of MariaDB 10.11).
std::optional<std::string> Fecha(const FakeBaseDatos::Columna& c, const std::optional<std::string>& v) {
  // NULL, a column of another type and a text without 14 digits come back unchanged.
  if (!v || AnchoMarca(c) == 0) return v;
  const std::string d = DigitosMarca(*v);
  return d.empty() ? v : d;
}

// What the MyODBC 3.51 drivers give to SQL_C_CHAR (and SQL_C_BINARY) for a
// TIMESTAMP column whose text is not 19 characters long (driver/results.c,
// sql_get_data, in every 3.51 release): the year from two digits (6, 10 or 12
// characters: 0-6 gives 20YY, else 19YY) or from the first four, then
// "YYYY-MM-DD hh:mm:ss" with the missing parts "00"; a month "00" gives
// SQL_NULL_DATA (nulo). The conversion reads as many characters as the
// widths 6 to 14 hold, so for 4 and 2 it reads past the value: the row's
// NUL after it and whatever follows, here NULs.
std::string ReescribeMarca351(const std::string& v, bool& nulo) {
  // The padding keeps the reads beyond a short value inside this string. As an example, "040305"
  // takes the century 20, then the year "04", copies the pairs "03" and "05", and fills the time
  // with zeros: "2004-03-05 00:00:00".
  const std::string conResto = v + std::string(8, '\0');
  const char* valor = conResto.data();
  unsigned int largo = static_cast<unsigned int>(v.size());
  char buff[21];
  nulo = false;
  if (largo == 6 || largo == 10 || largo == 12) {
    // Only the first digit decides the century: a year 69 becomes 2069 and a year 70 becomes 1970.
    buff[0] = valor[0] <= '6' ? '2' : '1';
    buff[1] = valor[0] <= '6' ? '0' : '9';
  } else {
    buff[0] = valor[0];
    buff[1] = valor[1];
    // The century was copied from the value itself, so pointer and length both move past it. From
    // here on largo counts the same for both branches: the two digits of the year and what follows
    // them.
    valor += 2;
    largo -= 2;
  }
  buff[2] = *valor++;
  buff[3] = *valor++;
  buff[4] = '-';
  // The check comes after the year is taken, when valor points to the month. A zero timestamp thus
  // ends here and reaches the caller as NULL.
  if (valor[0] == '0' && valor[1] == '0') {
    nulo = true;
    return std::string();
  }
  char* pos = buff + 5;
  // Clearing the lowest bit leaves an even length, since the loop below copies two characters at a
  // time.
  largo &= 30;
  unsigned int i = 1;
  // The first subtraction takes off the year's two digits, already copied. The counter i numbers
  // the pairs from the month and chooses the separator: "-" after the month, a space after the
  // day, ":" after the rest. It keeps counting in the next loop, so the filled pairs get the right
  // separators too.
  for (largo -= 2; static_cast<int>(largo) > 0; largo -= 2, ++i) {
    *pos++ = *valor++;
    *pos++ = *valor++;
    *pos++ = i < 2 ? '-' : i == 2 ? ' ' : ':';
  }
  for (; pos != buff + 20; ++i) {
    *pos++ = '0';
    *pos++ = '0';
    *pos++ = i < 2 ? '-' : i == 2 ? ' ' : ':';
  }
  // The last pair also wrote a ":" after it, at position 19; taking 19 characters leaves it out.
  return std::string(buff, 19);
}

// The answer of a reading statement on the table's contents; falta names a
// column the statement asks for that the table lacks.
FakeBaseDatos::Contenido Responde(const Lectura_& l, const FakeBaseDatos::Contenido& t, const std::string& tabla,
                                  bool servidor40, std::string& falta) {
  // The two SHOW forms are answered first from the description of the table. A SELECT then goes in
  // the order of SQL: filter, sort, cut by LIMIT, and only at the end reduce each row to its
  // chosen columns.
  FakeBaseDatos::Contenido r;
  // A missing column puts its name in falta and returns 0 only as a filler. The index must not be
  // used until falta has been seen to be empty; that is why there is a check after WHERE and ORDER
  // BY and another after the select list. Only the first missing name is kept.
  auto columna = [&](const std::string& nombre) -> std::size_t {
    for (std::size_t i = 0; i < t.columnas.size(); ++i) {
      if (Igual(t.columnas[i].nombre, nombre)) return i;
    }
    if (falta.empty()) falta = nombre;
    return 0;
  };
  if (l.que == Lectura_::Claves) {
    for (const char* n : {"Table", "Non_unique", "Key_name", "Seq_in_index", "Column_name", "Collation", "Cardinality",
                          "Sub_part", "Packed", "Null", "Index_type", "Comment"}) {
      r.columnas.push_back({n, 12, ""});
    }
    // One row for each column of an index, numbered from 1 in Seq_in_index. A key on (a, b)
    // therefore gives two rows with the same Key_name, a with "1" and b with "2".
    auto indice = [&](const std::string& nombre, const std::vector<std::string>& columnas) {
      for (std::size_t i = 0; i < columnas.size(); ++i) {
        r.filas.push_back({tabla, "0", nombre, std::to_string(i + 1), columnas[i], "A", std::nullopt, std::nullopt,
                           std::nullopt, "", "BTREE", ""});
      }
    };
    if (!t.clave.empty()) indice("PRIMARY", t.clave);
    for (const auto& [nombre, columnas] : t.indices) indice(nombre, columnas);
    return r;
  }
  if (l.que == Lectura_::Columnas) {
    for (const char* n : {"Field", "Type", "Null", "Key", "Default", "Extra"}) r.columnas.push_back({n, 12, ""});
    for (const auto& c : t.columnas) {
      // Columns of the primary key are shown as PRI and not nullable, all others as nullable
      // without a key; the other indexes do not appear in this answer.
      const bool enClave = std::any_of(t.clave.begin(), t.clave.end(), [&](const std::string& k) { return Igual(k, c.nombre); });
      r.filas.push_back({c.nombre, TipoDe(c), enClave ? "" : "YES", enClave ? "PRI" : "", std::nullopt, ""});
    }
    return r;
  }
  r.columnas = t.columnas;
  // WHERE: any of the groups, each comparison of a group true.
  std::vector<std::vector<std::pair<std::size_t, const Comparacion*>>> donde;
  // Names are resolved to positions once, before any row is looked at, so an unknown column is
  // reported even for an empty table. The pointers refer to the comparisons inside l, which
  // outlives them.
  for (const auto& y : l.donde) {
    donde.emplace_back();
    for (const auto& c : y) donde.back().emplace_back(columna(c.columna), &c);
  }
  std::vector<std::size_t> orden;
  for (const auto& o : l.orden) orden.push_back(columna(o));
  if (!falta.empty()) return r;
  for (const auto& f : t.filas) {
    const bool pasa = donde.empty() || std::any_of(donde.begin(), donde.end(), [&](const auto& y) {
      return std::all_of(y.begin(), y.end(), [&](const auto& c) {
        const auto& v = f[c.first];
        // NULL or a text that is not an integer fails both ">" and "=", so such a row can pass
        // only through another group.
        if (!v || !EsEntero(*v)) return false;
        const int cmp = ComparaEnteros(*v, c.second->valor);
        return c.second->signo == '>' ? cmp > 0 : cmp == 0;
      });
    });
    if (pasa) r.filas.push_back(f);
  }
  // Sorting still works on whole stored rows, so ORDER BY can use a column that is not selected,
  // and values order as stored and not as shown. Being stable, it keeps the stored order for ties
  // and for a statement without ORDER BY.
  std::stable_sort(r.filas.begin(), r.filas.end(), [&](const auto& a, const auto& b) {
    for (std::size_t k : orden) {
      const int cmp = ComparaValores(a[k], b[k]);
      if (cmp != 0) return cmp < 0;
    }
    return false;
  });
  const auto n = static_cast<std::int64_t>(r.filas.size());
  // Both ends are held within the rows there are. With 4 rows, "LIMIT 2,3" gives desde 2 and hasta
  // 4, so two rows; an offset past the end gives none.
  const std::int64_t desde = std::min(l.desde, n);
  const std::int64_t hasta = l.cuantas < 0 ? n : std::min(n, desde + l.cuantas);
  r.filas = decltype(r.filas)(r.filas.begin() + desde, r.filas.begin() + hasta);
  // The select list: each column shown, or its number.
  std::vector<Elegida> lista = l.lista;
  // "SELECT *" becomes a list of all the columns, so the code below has one case to handle.
  if (lista.empty()) {
    for (const auto& c : t.columnas) lista.push_back({c.nombre, false, false, c.nombre});
  }
  std::vector<std::size_t> elegidas;
  for (const Elegida& e : lista) elegidas.push_back(columna(e.columna));
  if (!falta.empty()) return r;
  r.columnas.clear();
  for (std::size_t k = 0; k < lista.size(); ++k) {
    const FakeBaseDatos::Columna& c = t.columnas[elegidas[k]];
    // The type reported follows the expression and not the stored column: a formatted date is
    // text, a timestamp plus 0 an integer, any other column plus 0 a double. SQLDescribeCol passes
    // these types on.
    if (lista[k].fecha) {
      r.columnas.push_back({lista[k].alias, 12, "varchar(14)"});  // SQL_VARCHAR: a function's text
    } else if (!lista[k].numero) {
      r.columnas.push_back({lista[k].alias, c.tipoSql, c.tipo});
    } else if (AnchoMarca(c) != 0) {
      r.columnas.push_back({lista[k].alias, -5, "bigint(21)"});  // SQL_BIGINT
    } else {
      r.columnas.push_back({lista[k].alias, 8, "double"});  // SQL_DOUBLE
    }
  }
  // Each row is replaced in place; the new one is built in full first because the same stored
  // column may be chosen more than once.
  for (auto& f : r.filas) {
    std::vector<std::optional<std::string>> fila;
    for (std::size_t k = 0; k < lista.size(); ++k) {
      const FakeBaseDatos::Columna& c = t.columnas[elegidas[k]];
      fila.push_back(lista[k].fecha    ? Fecha(c, f[elegidas[k]])
                     : lista[k].numero ? Numero(c, f[elegidas[k]], servidor40)
                                       : Mostrado(c, f[elegidas[k]], servidor40));
    }
    f = std::move(fila);
  }
  return r;
}

}  // namespace

FakeBaseDatos::FakeBaseDatos() {
  PonBase("mysql", {"columns_priv", "db", "func", "host", "tables_priv", "user"});
  PonBase("test");
}

void FakeBaseDatos::PonBase(const std::string& nombre, const std::vector<std::string>& tablas) {
  // Found through an index: a test may put tens of thousands of databases.
  const auto [it, nueva] = indiceBases_.emplace(nombre, bases_.size());
  // Putting a database again replaces its list of tables and keeps its place in the order that
  // SHOW DATABASES gives. The index holds positions in bases_, so whatever moves its elements must
  // rebuild it, as DROP DATABASE does.
  if (!nueva) {
    bases_[it->second].second = tablas;
    return;
  }
  bases_.emplace_back(nombre, tablas);
}

void FakeBaseDatos::Falla(Llamada llamada, Diagnostico diagnostico, const std::string& base,
                          const std::string& sentencia, int fila, int veces) {
  // Rules are tried in the order they were added, so of two that match the earlier one answers
  // while it has calls left. An empty base or sentencia matches any, as does a negative fila; a
  // negative veces never runs out.
  reglas_.push_back({llamada, std::move(diagnostico), base, sentencia, fila, veces});
}

FakeBaseDatos::Diagnostico FakeBaseDatos::NoConecta() const {
  return {"HY000", 2003, "[MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '" + servidor + "' (10061)"};
}

FakeBaseDatos::Diagnostico FakeBaseDatos::ConexionPerdida() {
  return {"08S01", 2013, "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]Lost connection to MySQL server during query"};
}

std::string FakeBaseDatos::Prefijo() const { return "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]"; }

int FakeBaseDatos::ConexionesVivas() const {
  return static_cast<int>(std::count_if(manejadores_.begin(), manejadores_.end(),
                                        [](const auto& m) { return m.second.conectada; }));
}

// Looking a handle up also clears its last diagnostic, as each ODBC call does, so a failing call
// must set its own afterwards. A handle of another kind counts as unknown, and callers turn the
// null pointer into SQL_INVALID_HANDLE.
FakeBaseDatos::Manejador* FakeBaseDatos::Busca(ManejadorSql h, std::int16_t tipo) {
  const auto it = manejadores_.find(h);
  if (it == manejadores_.end() || it->second.tipo != tipo) return nullptr;
  it->second.diagnostico.reset();
  return &it->second;
}

std::int16_t FakeBaseDatos::Error(Manejador& m, Diagnostico d) {
  m.diagnostico = std::move(d);
  return platform::kSQL_ERROR;
}

// Returns the first rule that fits the call, or null. The text of a rule need only appear
// somewhere in the statement, in any case. A use is counted off only after all the tests have
// passed, so calls that do not match cost a limited rule nothing.
const FakeBaseDatos::Regla* FakeBaseDatos::Aplica(Llamada llamada, const std::string& base,
                                                  const std::string& sentencia, int fila) {
  for (auto& r : reglas_) {
    if (r.llamada != llamada || r.veces == 0) continue;
    if (!r.base.empty() && !Igual(r.base, base)) continue;
    if (!r.sentencia.empty() && Min(sentencia).find(Min(r.sentencia)) == std::string::npos) continue;
    if (r.fila >= 0 && r.fila != fila) continue;
    if (r.veces > 0) --r.veces;
    return &r;
  }
  return nullptr;
}

// A null pointer means that there is no such database, which differs from an empty list, a
// database without tables.
const std::vector<std::string>* FakeBaseDatos::Tablas(const std::string& base) const {
  for (const auto& b : bases_) {
    if (Igual(b.first, base)) return &b.second;  // names are not case-sensitive on Windows
  }
  return nullptr;
}

std::int16_t FakeBaseDatos::SQLAllocHandle(std::int16_t tipo, ManejadorSql padre, ManejadorSql& nuevo) {
  // Cleared first so that a failed call leaves no usable handle. Errors are stored on the parent,
  // the only handle a caller can ask about them; an environment has no parent, so its failure
  // comes without a diagnostic.
  nuevo = 0;
  Manejador m;
  m.tipo = tipo;
  m.padre = padre;
  if (tipo == platform::kSQL_HANDLE_ENV) {
    if (Aplica(Llamada::AllocHandle, "", "", -1)) return platform::kSQL_ERROR;
  } else if (tipo == platform::kSQL_HANDLE_DBC) {
    Manejador* e = Busca(padre, platform::kSQL_HANDLE_ENV);
    if (!e) return platform::kSQL_INVALID_HANDLE;
    // The environment must have been set to ODBC 3 with SQLSetEnvAttr before it can give a
    // connection.
    if (!e->version3) return Error(*e, {"HY010", 0, "[Microsoft][ODBC Driver Manager] Function sequence error"});
    if (const Regla* r = Aplica(Llamada::AllocHandle, "", "", -1)) return Error(*e, r->diagnostico);
  } else if (tipo == platform::kSQL_HANDLE_STMT) {
    Manejador* c = Busca(padre, platform::kSQL_HANDLE_DBC);
    if (!c) return platform::kSQL_INVALID_HANDLE;
    if (!c->conectada) return Error(*c, {"08003", 0, "[Microsoft][ODBC Driver Manager] Connection not open"});
    if (const Regla* r = Aplica(Llamada::AllocHandle, c->base, "", -1)) return Error(*c, r->diagnostico);
  } else {
    return platform::kSQL_ERROR;
  }
  nuevo = siguiente_++;
  manejadores_[nuevo] = m;
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLSetEnvAttr(ManejadorSql entorno, std::int32_t atributo, std::intptr_t valor) {
  Manejador* e = Busca(entorno, platform::kSQL_HANDLE_ENV);
  if (!e) return platform::kSQL_INVALID_HANDLE;
  // Only the version attribute has an effect; any other is accepted and ignored.
  if (atributo == platform::kSQL_ATTR_ODBC_VERSION) e->version3 = valor == platform::kSQL_OV_ODBC3;
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLDriverConnect(ManejadorSql conexion, const std::string& cadena) {
  Manejador* c = Busca(conexion, platform::kSQL_HANDLE_DBC);
  if (!c) return platform::kSQL_INVALID_HANDLE;
  if (c->conectada) return Error(*c, {"08002", 0, "[Microsoft][ODBC Driver Manager] Connection name in use"});
  // Kept before the checks below, so attempts that fail are recorded too.
  cadenas.push_back(cadena);
  // Not const because reading with [] adds a missing attribute as an empty string, which the
  // checks below take as not given.
  auto a = Atributos(cadena);
  if (!controladores.count(a["DRIVER"])) {
    return Error(*c, {"IM002", 0,
                      "[Microsoft][ODBC Driver Manager] Data source name not found and no default driver specified"});
  }
  const std::string base = a["DATABASE"];
  // A failure asked for by a test comes after the check of the driver's name but before those of
  // the server, the account and the database, so it shows even when they would fail as well.
  if (const Regla* r = Aplica(Llamada::DriverConnect, base, "", -1)) return Error(*c, r->diagnostico);
  const bool mismoServidor = Igual(a["SERVER"], servidor) || (servidor == "127.0.0.1" && Igual(a["SERVER"], "localhost"));
  const std::string puertoPedido = a["PORT"].empty() ? "3306" : a["PORT"];
  // The checks follow the order in which a real connection meets them: a server that answers, then
  // the account, then the database. With a wrong port and a wrong password the caller therefore
  // sees error 2003, not 1045.
  if (!enMarcha || !mismoServidor || puertoPedido != puerto) {
    return Error(*c, {"HY000", 2003, "[MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '" + a["SERVER"] + "' (10061)"});
  }
  if (a["UID"] != "root" || a["PWD"] != claveRoot) {
    return Error(*c, {"28000", 1045,
                      "[MySQL][ODBC 3.51 Driver]Access denied for user: '" + a["UID"] + "@localhost' (Using password: " +
                          (a["PWD"].empty() ? "NO" : "YES") + ")"});
  }
  // A connection without a database is allowed; statements that need one then answer "No Database
  // Selected".
  if (!base.empty() && !Tablas(base)) {
    return Error(*c, {"42000", 1049, "[MySQL][ODBC 3.51 Driver]Unknown database '" + base + "'"});
  }
  c->conectada = true;
  c->base = base;
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLExecDirect(ManejadorSql sentencia, const std::string& texto) {
  Manejador* s = Busca(sentencia, platform::kSQL_HANDLE_STMT);
  if (!s) return platform::kSQL_INVALID_HANDLE;
  const Manejador& c = manejadores_.at(s->padre);
  // The whole result of the previous statement is dropped before anything can fail, so after an
  // error the handle has no old rows to fetch and ejecutada stays false.
  s->ejecutada = false;
  s->conFilas = false;
  s->texto = texto;
  s->filas.clear();
  s->columnas = 1;
  s->tabla.reset();
  s->fila = -1;
  if (!enMarcha) return Error(*s, ConexionPerdida());
  if (const Regla* r = Aplica(Llamada::ExecDirect, c.base, texto, -1)) return Error(*s, r->diagnostico);
  // Recorded after the rules: a statement stopped by a rule or by a stopped server does not appear
  // here, while one refused further down, for its syntax or a missing table, does.
  ejecutadas.push_back({c.base, texto});
  // The lowered copy serves only to recognise the statement. Names are cut from Recorta(texto) at
  // the same offsets, which keeps their case for messages and results.
  const std::string t = Min(Recorta(texto));
  if (t == "show databases") {
    for (const auto& b : bases_) s->filas.push_back(b.first);
  } else if (t == "show tables") {
    const auto* tablas = Tablas(c.base);
    if (c.base.empty() || !tablas) return Error(*s, {"3D000", 1046, Prefijo() + "No Database Selected"});
    s->filas = *tablas;
  } else if (t.rfind("drop database `", 0) == 0 && t.size() > 16 && t.back() == '`' &&
             Recorta(texto).find('`', 15) == Recorta(texto).size() - 1) {
    // (names without backquotes of their own)
    const std::string nombre = Recorta(texto).substr(15, Recorta(texto).size() - 16);
    const auto it = std::find_if(bases_.begin(), bases_.end(), [&](const auto& b) { return Igual(b.first, nombre); });
    if (it == bases_.end()) {
      return Error(*s, {"HY000", 1008, Prefijo() + "Can't drop database '" + nombre + "'; database doesn't exist"});
    }
    // Erasing moves the databases behind it one place forward, so every position in the index is
    // computed again.
    bases_.erase(it);
    indiceBases_.clear();
    for (std::size_t i = 0; i < bases_.size(); ++i) indiceBases_[bases_[i].first] = i;
    s->ejecutada = true;
    return platform::kSQL_SUCCESS;  // no rows
  } else if (t.rfind("select count(*) from `", 0) == 0 && t.size() > 22 && t.back() == '`') {
    // The table's name, its doubled backquotes undone; as the server says
    // when it has no such table.
    const std::string escrito = Recorta(texto).substr(22, Recorta(texto).size() - 23);
    // Undoes the doubling: a``b becomes a`b. A backquote without its pair would have closed the
    // name early, so it is answered as a syntax error.
    std::string nombre;
    for (std::size_t i = 0; i < escrito.size(); ++i) {
      if (escrito[i] == '`') {
        if (i + 1 >= escrito.size() || escrito[i + 1] != '`') {
          return Error(*s, {"42000", 1064, Prefijo() + "You have an error in your SQL syntax near '" + escrito + "'"});
        }
        ++i;
      }
      nombre += escrito[i];
    }
    const auto* tablas = Tablas(c.base);
    if (c.base.empty() || !tablas) return Error(*s, {"3D000", 1046, Prefijo() + "No Database Selected"});
    if (std::none_of(tablas->begin(), tablas->end(), [&](const std::string& x) { return Igual(x, nombre); })) {
      return Error(*s, {"42S02", 1146, Prefijo() + "Table '" + c.base + "." + nombre + "' doesn't exist"});
    }
    // (names in any case, as the server on Windows takes them)
    const auto it = std::find_if(filas.begin(), filas.end(),
                                 [&](const auto& f) { return Igual(f.first, c.base + "." + nombre); });
    // The count comes from filas, set apart from the rows in contenidos; a table that exists but
    // has no count there gives 0.
    s->filas.push_back(std::to_string(it == filas.end() ? 0 : it->second));
  } else if (t.rfind("show table status like '", 0) == 0 && t.size() > 24 && t.back() == '\'') {
    // Every table of the database whose name the pattern matches ("_" any
    // character, "%" any run, in any case; no escapes, which the reading
    // does not send), as a server of today words it.
    const std::string patron = Min(Recorta(texto).substr(24, Recorta(texto).size() - 25));
    const auto* tablas = Tablas(c.base);
    if (c.base.empty() || !tablas) return Error(*s, {"3D000", 1046, Prefijo() + "No Database Selected"});
    // Matches the pattern from position i against the name from position j. For "%" it first tries
    // an empty run and, if that fails, takes one more character and tries again: for "a%c" and
    // "abc" the "%" takes "b". Both texts are already in lower case.
    std::function<bool(std::size_t, std::size_t, const std::string&)> casa = [&](std::size_t i, std::size_t j,
                                                                                 const std::string& n) -> bool {
      if (i == patron.size()) return j == n.size();
      if (patron[i] == '%') return casa(i + 1, j, n) || (j < n.size() && casa(i, j + 1, n));
      return j < n.size() && (patron[i] == '_' || patron[i] == n[j]) && casa(i + 1, j + 1, n);
    };
    Contenido r;
    for (const char* n : {"Name", "Engine", "Version", "Row_format", "Rows", "Avg_row_length", "Data_length",
                          "Max_data_length", "Index_length", "Data_free", "Auto_increment", "Create_time",
                          "Update_time", "Check_time", "Collation", "Checksum", "Create_options", "Comment"}) {
      r.columnas.push_back({n, 12, ""});
    }
    for (const std::string& nombre : *tablas) {
      if (!casa(0, 0, Min(nombre))) continue;
      const auto it = std::find_if(contenidos.begin(), contenidos.end(),
                                   [&](const auto& f) { return Igual(f.first, c.base + "." + nombre); });
      std::int64_t filasTabla = 0, bytes = 0;
      std::optional<std::int64_t> datos;
      if (it != contenidos.end()) {
        filasTabla = static_cast<std::int64_t>(it->second.filas.size());
        for (const auto& f : it->second.filas) {
          for (const auto& v : f) bytes += v ? static_cast<std::int64_t>(v->size()) : 0;
        }
        datos = it->second.datos;
      }
      // A size set in datos replaces the sum of the lengths of the values, in which NULL counts as
      // 0. A negative size stands for unknown and makes Rows, Avg_row_length and Data_length NULL.
      // The average is also NULL for a table without rows, which avoids dividing by zero.
      const std::int64_t d = datos.value_or(bytes);
      const std::optional<std::string> nulo;
      r.filas.push_back({nombre, std::string("MyISAM"), std::string("10"), std::string("Dynamic"),
                         d < 0 ? nulo : std::optional<std::string>(std::to_string(filasTabla)),
                         d < 0 || filasTabla == 0 ? nulo : std::optional<std::string>(std::to_string(d / filasTabla)),
                         d < 0 ? nulo : std::optional<std::string>(std::to_string(d)), std::string("281474976710655"),
                         std::string("1024"), std::string("0"), nulo, nulo, nulo, nulo,
                         std::string("latin1_swedish_ci"), nulo, std::string(""), std::string("")});
    }
    s->tabla = r;
  } else if (const auto lectura = Lectura(Recorta(texto))) {
    // SELECT * FROM, SHOW KEYS FROM, SHOW COLUMNS FROM a table
    if (!lectura->valida) {
      return Error(*s, {"42000", 1064, Prefijo() + "You have an error in your SQL syntax near '" + Recorta(texto) + "'"});
    }
    const auto* tablas = Tablas(c.base);
    if (c.base.empty() || !tablas) return Error(*s, {"3D000", 1046, Prefijo() + "No Database Selected"});
    const std::string& nombre = lectura->tabla;
    if (std::none_of(tablas->begin(), tablas->end(), [&](const std::string& x) { return Igual(x, nombre); })) {
      return Error(*s, {"42S02", 1146, Prefijo() + "Table '" + c.base + "." + nombre + "' doesn't exist"});
    }
    const auto it = std::find_if(contenidos.begin(), contenidos.end(),
                                 [&](const auto& f) { return Igual(f.first, c.base + "." + nombre); });
    // A table listed in its database but without contents reads as empty, with a single column
    // "id".
    const Contenido contenido = it == contenidos.end() ? Contenido{{{"id", 4, ""}}, {}, {}, {}} : it->second;
    std::string falta;
    // The one flag controlador351 makes the values look as a 4.0 server shows them here, and also
    // turns on the driver's rewriting of timestamps in SQLGetData.
    s->tabla = Responde(*lectura, contenido, nombre, controlador351, falta);
    if (!falta.empty()) {
      return Error(*s, {"42S22", 1054, Prefijo() + "Unknown column '" + falta + "' in 'where clause'"});
    }
  } else if (t == "show triggers" ||
             t == "select routine_type, routine_name from information_schema.routines where routine_schema = database()") {
    const bool disparadoresPedidos = t == "show triggers";
    // A server of that age knows neither triggers nor information_schema, so the two statements
    // fail in different ways: one as a syntax error, the other as a missing table.
    if (controlador351) {
      if (disparadoresPedidos) {
        return Error(*s, {"42000", 1064, Prefijo() + "You have an error in your SQL syntax near 'TRIGGERS' at line 1"});
      }
      return Error(*s, {"42S02", 1146, Prefijo() + "Table 'information_schema.ROUTINES' doesn't exist"});
    }
    if (c.base.empty() || !Tablas(c.base)) return Error(*s, {"3D000", 1046, Prefijo() + "No Database Selected"});
    const auto& lista = disparadoresPedidos ? disparadores : rutinas;
    const auto it = std::find_if(lista.begin(), lista.end(), [&](const auto& d) { return Igual(d.first, c.base); });
    // No entry for the database means no rows, not an error. Routines have two columns, type and
    // name, held in one string with a tab between them, which SQLGetData takes apart.
    if (it != lista.end()) s->filas = it->second;
    s->columnas = disparadoresPedidos ? 1 : 2;
  } else if (t.rfind("show grants for '", 0) == 0 && t.back() == '\'') {
    const std::string cuenta = Recorta(texto).substr(16);  // 'u'@'h'
    const std::size_t arroba = cuenta.find("'@'");
    if (arroba == std::string::npos) {
      return Error(*s, {"42000", 1064, Prefijo() + "You have an error in your SQL syntax near '" + cuenta + "'"});
    }
    // For 'u'@'h', 7 characters long, arroba is 2: the user is the one character from position 1,
    // and the host the 7 - 2 - 4 = 1 character from position 5.
    const std::string usuario = cuenta.substr(1, arroba - 1);
    const std::string host = cuenta.substr(arroba + 3, cuenta.size() - arroba - 4);
    // Only accounts for which the GRANT branch below was executed are known here; the key is
    // "user@host" with its case kept.
    if (!concedidos.count(usuario + "@" + host)) {
      return Error(*s, {"42000", 1141, Prefijo() + "There is no such grant defined for user '" + usuario +
                                           "' on host '" + host + "'"});
    }
    s->filas.push_back("GRANT ALL PRIVILEGES ON *.* TO '" + usuario + "'@'" + host +
                       "' IDENTIFIED BY PASSWORD '*0123456789ABCDEF0123456789ABCDEF01234567' WITH GRANT OPTION");
  } else if (const auto r = std::find_if(respuestas.begin(), respuestas.end(),
                                        [&](const auto& o) { return Igual(Recorta(o.first), Recorta(texto)); });
             r != respuestas.end()) {
    s->filas = r->second;
    // The number of columns is taken from the tabs of the first row, so all the rows of an answer
    // need as many. These answers come before version() and datadir, so a test can replace those
    // two, but not the statements handled further up.
    if (!s->filas.empty()) s->columnas = 1 + static_cast<int>(std::count(s->filas[0].begin(), s->filas[0].end(), '\t'));
  } else if (t == "select version()") {
    s->filas.push_back(version);
  } else if (t == "show variables like 'datadir'") {
    s->filas.push_back("datadir\t" + datadir);
    s->columnas = 2;
  } else if (std::none_of(otrasSentencias.begin(), otrasSentencias.end(),
                          [&](const std::string& o) { return Igual(Recorta(o), Recorta(texto)); })) {
    // A statement that nothing above recognised must be listed in otrasSentencias; otherwise it is
    // refused, so an unexpected statement shows up in a test as an error.
    return Error(*s, {"42000", 1064,
                      Prefijo() + "You have an error in your SQL syntax near '" + Recorta(texto) + "' at line 1"});
  } else {
    const std::string concede = "grant all privileges on *.* to '";
    if (t.rfind(concede, 0) == 0) {
      const std::string resto = Recorta(texto).substr(concede.size());
      const std::size_t arroba = resto.find("'@'");
      // Looks for the quote that closes the host, from past the three characters '@'. Without both
      // marks the statement still succeeds but no account is recorded.
      const std::size_t fin = arroba == std::string::npos ? arroba : resto.find('\'', arroba + 3);
      if (fin != std::string::npos) {
        concedidos.insert(resto.substr(0, arroba) + "@" + resto.substr(arroba + 3, fin - arroba - 3));
      }
    }
    s->ejecutada = true;
    return platform::kSQL_SUCCESS;  // no rows
  }
  s->ejecutada = true;
  s->conFilas = true;
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLNumResultCols(ManejadorSql sentencia, std::int16_t& columnas) {
  Manejador* s = Busca(sentencia, platform::kSQL_HANDLE_STMT);
  if (!s) return platform::kSQL_INVALID_HANDLE;
  if (!s->ejecutada) return Error(*s, {"HY010", 0, "[Microsoft][ODBC Driver Manager] Function sequence error"});
  // A statement that ran without a result set reports 0 columns, which is how a caller tells it
  // from a query that found no rows.
  columnas = !s->conFilas ? 0 : s->tabla ? static_cast<std::int16_t>(s->tabla->columnas.size())
                                         : static_cast<std::int16_t>(s->columnas);
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLDescribeCol(ManejadorSql sentencia, std::uint16_t columna, std::string& nombre,
                                           std::int16_t& tipoSql) {
  Manejador* s = Busca(sentencia, platform::kSQL_HANDLE_STMT);
  if (!s) return platform::kSQL_INVALID_HANDLE;
  if (!s->ejecutada) return Error(*s, {"HY010", 0, "[Microsoft][ODBC Driver Manager] Function sequence error"});
  if (!s->conFilas) return Error(*s, {"07005", 0, "[Microsoft][ODBC Driver Manager] The statement returns no rows"});
  const std::size_t n = s->tabla ? s->tabla->columnas.size() : static_cast<std::size_t>(s->columnas);
  if (columna < 1 || columna > n) {
    return Error(*s, {"07009", 0, "[Microsoft][ODBC Driver Manager] Invalid descriptor index"});
  }
  if (s->tabla) {
    // ODBC numbers columns from 1 and the vector from 0; the range was checked above.
    nombre = s->tabla->columnas[columna - 1u].nombre;
    tipoSql = s->tabla->columnas[columna - 1u].tipoSql;
  } else {
    nombre = "Nombre";
    tipoSql = 12;  // SQL_VARCHAR
  }
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLFetch(ManejadorSql sentencia) {
  Manejador* s = Busca(sentencia, platform::kSQL_HANDLE_STMT);
  if (!s) return platform::kSQL_INVALID_HANDLE;
  if (!s->ejecutada || !s->conFilas) {
    return Error(*s, {"24000", 0, "[Microsoft][ODBC Driver Manager] Invalid cursor state"});
  }
  const int filas = static_cast<int>(s->tabla ? s->tabla->filas.size() : s->filas.size());
  // Never goes past the number of rows, so fetching again after the end keeps giving SQL_NO_DATA.
  // A rule for a row equal to that number hits the fetch that would have reported the end.
  const int siguiente = std::min(s->fila + 1, filas);
  const std::string& base = manejadores_.at(s->padre).base;
  // Checked before the position moves: after a failure the statement stays on its row, and a later
  // fetch asks for the same next row again.
  if (const Regla* r = Aplica(Llamada::Fetch, base, s->texto, siguiente)) return Error(*s, r->diagnostico);
  s->fila = siguiente;
  // Column 0 matches no real one, so the first SQLGetData on the new row starts its value from the
  // beginning.
  s->columna = 0;
  s->entregado = 0;
  s->agotado = false;
  return s->fila < filas ? platform::kSQL_SUCCESS : platform::kSQL_NO_DATA;
}

std::int16_t FakeBaseDatos::SQLGetData(ManejadorSql sentencia, std::uint16_t columna, std::int16_t tipoC,
                                       char* datos, std::intptr_t tamano, std::intptr_t& indicador) {
  Manejador* s = Busca(sentencia, platform::kSQL_HANDLE_STMT);
  if (!s) return platform::kSQL_INVALID_HANDLE;
  const int filas = static_cast<int>(s->tabla ? s->tabla->filas.size() : s->filas.size());
  // Refuses reading before the first fetch, when fila is -1, and after the last row, when it
  // equals the number of rows.
  if (s->fila < 0 || s->fila >= filas) {
    return Error(*s, {"24000", 0, "[Microsoft][ODBC Driver Manager] Invalid cursor state"});
  }
  const std::size_t columnas = s->tabla ? s->tabla->columnas.size() : static_cast<std::size_t>(s->columnas);
  if (columna < 1 || columna > columnas) {
    return Error(*s, {"07009", 0, "[Microsoft][ODBC Driver Manager] Invalid descriptor index"});
  }
  if (tipoC != platform::kSQL_C_CHAR && tipoC != platform::kSQL_C_BINARY) {
    return Error(*s, {"HY003", 0, "[Microsoft][ODBC Driver Manager] Program type out of range"});
  }
  if (tamano <= 0) return Error(*s, {"HY090", 0, "[Microsoft][ODBC Driver Manager] Invalid string or buffer length"});
  const std::string& base = manejadores_.at(s->padre).base;
  if (const Regla* r = Aplica(Llamada::GetData, base, s->texto, s->fila)) return Error(*s, r->diagnostico);
  if (columna != s->columna) {  // another column: its value from the start
    s->columna = columna;
    s->entregado = 0;
    s->agotado = false;
  }
  // The value was given whole by an earlier call. This lets a caller loop on the same column until
  // SQL_NO_DATA, also after a NULL or an empty value.
  if (s->agotado) return platform::kSQL_NO_DATA;
  const std::optional<std::string>* enTabla =
      s->tabla ? &s->tabla->filas[static_cast<std::size_t>(s->fila)][columna - 1u] : nullptr;
  if (enTabla && !*enTabla) {
    indicador = platform::kSQL_NULL_DATA;
    s->agotado = true;
    return platform::kSQL_SUCCESS;
  }
  std::string bruto = enTabla ? **enTabla : s->filas[static_cast<std::size_t>(s->fila)];
  if (!enTabla && s->columnas > 1) {  // columns separated by tabs
    std::size_t desde = 0;
    // Each step moves to just after the next tab. For column 2 of "a\tb\tc", desde becomes 2 and
    // the next tab is at 3, so "b" is taken; for the last column no tab is found and the rest of
    // the text is taken.
    for (int i = 1; i < columna; ++i) desde = bruto.find('\t', desde) + 1;
    bruto = bruto.substr(desde, bruto.find('\t', desde) - desde);
  }
  // Done again on each call for the same value; the result is the same each time, so the offset in
  // entregado still fits it.
  if (controlador351 && s->tabla && AnchoMarca(s->tabla->columnas[columna - 1u]) != 0 && bruto.size() != 19) {
    bool nulo = false;
    bruto = ReescribeMarca351(bruto, nulo);
    if (nulo) {
      indicador = platform::kSQL_NULL_DATA;
      s->agotado = true;
      return platform::kSQL_SUCCESS;
    }
  }
  std::string hex;
  // A binary column asked for as text comes as two hexadecimal digits for each byte, so the
  // lengths and offsets below count digits and not bytes.
  if (tipoC == platform::kSQL_C_CHAR && s->tabla && platform::SqlBinario(s->tabla->columnas[columna - 1u].tipoSql)) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char b : bruto) {
      hex += kHex[b >> 4];
      hex += kHex[b & 15];
    }
  }
  const std::string& valor = hex.empty() ? bruto : hex;
  const bool texto = tipoC == platform::kSQL_C_CHAR;
  const std::size_t resto = valor.size() - s->entregado;
  // Text keeps one place for its closing NUL. With "abcdef" and a buffer of 4, the first call
  // gives "abc", indicator 6 and SQL_SUCCESS_WITH_INFO; the second gives "def", indicator 3 and
  // SQL_SUCCESS; the third SQL_NO_DATA.
  const std::size_t cabe = static_cast<std::size_t>(tamano) - (texto ? 1 : 0);
  const std::size_t n = std::min(resto, cabe);
  std::memcpy(datos, valor.data() + s->entregado, n);
  if (texto) datos[n] = '\0';
  // Holds the length that was left before this piece, without the NUL, so a caller can size its
  // buffer from the first call.
  indicador = static_cast<std::intptr_t>(resto);
  s->entregado += n;
  if (n < resto) {
    s->diagnostico = Diagnostico{"01004", 0,
                                 texto ? "[MySQL][ODBC 3.51 Driver]String data, right truncated"
                                       : "[MySQL][ODBC 3.51 Driver]Binary data, right truncated"};
    return platform::kSQL_SUCCESS_WITH_INFO;
  }
  s->agotado = true;
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLGetDiagRec(std::int16_t tipo, ManejadorSql manejador, std::int16_t numero,
                                          std::string& estado, std::int32_t& nativo, std::string& mensaje) {
  // Searches the map itself because Busca would clear the very diagnostic asked for. Reading does
  // not use it up, and there is at most one, record number 1.
  const auto it = manejadores_.find(manejador);
  if (it == manejadores_.end() || it->second.tipo != tipo) return platform::kSQL_INVALID_HANDLE;
  if (numero != 1 || !it->second.diagnostico) return platform::kSQL_NO_DATA;
  estado = it->second.diagnostico->estado;
  nativo = it->second.diagnostico->nativo;
  mensaje = it->second.diagnostico->mensaje;
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLDisconnect(ManejadorSql conexion) {
  Manejador* c = Busca(conexion, platform::kSQL_HANDLE_DBC);
  if (!c) return platform::kSQL_INVALID_HANDLE;
  if (!c->conectada) return Error(*c, {"08003", 0, "[Microsoft][ODBC Driver Manager] Connection not open"});
  c->conectada = false;
  // The statements of the connection go with it.
  for (auto it = manejadores_.begin(); it != manejadores_.end();) {
    // The statement handles are erased, so using or freeing one afterwards gives
    // SQL_INVALID_HANDLE. The connection's own handle stays and can connect again.
    it = it->second.tipo == platform::kSQL_HANDLE_STMT && it->second.padre == conexion ? manejadores_.erase(it)
                                                                                         : std::next(it);
  }
  return platform::kSQL_SUCCESS;
}

std::int16_t FakeBaseDatos::SQLFreeHandle(std::int16_t tipo, ManejadorSql manejador) {
  Manejador* m = Busca(manejador, tipo);
  if (!m) return platform::kSQL_INVALID_HANDLE;
  const bool conHijos = std::any_of(manejadores_.begin(), manejadores_.end(),
                                    [&](const auto& o) { return o.second.padre == manejador; });
  // Handles must be released from the inside out: disconnect, free the connection, then the
  // environment. Freeing one that is still connected or has children fails and leaves it as it
  // was.
  if ((tipo == platform::kSQL_HANDLE_DBC && (m->conectada || conHijos)) ||
      (tipo == platform::kSQL_HANDLE_ENV && conHijos)) {
    return Error(*m, {"HY010", 0, "[Microsoft][ODBC Driver Manager] Function sequence error"});
  }
  manejadores_.erase(manejador);
  return platform::kSQL_SUCCESS;
}

}  // namespace calverin::fakes
