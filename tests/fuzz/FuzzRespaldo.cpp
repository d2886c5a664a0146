// Bad input, fuzzed: any bytes as a dump, cut into blocks anywhere. The one
// reading never crashes, and every search answers what the literal reading,
// line by line from the first line, answers after the same number of lines,
// passing over the lines that start a statement or go on with one begun on an
// earlier line (as a plain reading of the whole dump in memory finds them; for dumps of
// lines longer than that reading takes, the same reading in one block answers
// alike). The rows counted in the same reading are the same however the bytes
// come (one block, blocks of one size, blocks of sizes drawn from the input,
// byte by byte), and, for dumps without comments, those that the plain reading
// finds. With the digests of the values asked for, the rows are the same, and
// the digests too however the bytes come, each with its table's rows; and rows
// drawn from the input, written as the dump program writes them, give the
// digest of the same rows given straight as the server sends them. The
// findings of the same reading are the same however the bytes come, and name
// only what the reading has seen.
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/ContadorFilas.h"
#include "migration/Digesto.h"
#include "migration/Hallazgos.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Verificacion.h"

using namespace calverin;

namespace {

fakes::FakePaginaCodigos kPagina;
std::wstring Baja(const std::string& b) { return Minusculas(kPagina.DeAnsi(b)); }

// The dump's lines, and where each starts.
std::vector<std::wstring> Lineas(const std::string& d, std::vector<std::size_t>& inicios) {
  std::vector<std::wstring> r;
  std::size_t i = 0;
  while (i < d.size()) {
    inicios.push_back(i);
    const std::size_t f = d.find_first_of("\r\n", i);
    if (f == std::string::npos) {
      r.push_back(Baja(d.substr(i)));
      break;
    }
    r.push_back(Baja(d.substr(i, f - i)));
    i = f + 1;
    if (d[f] == '\r' && i < d.size() && d[i] == '\n') ++i;
  }
  return r;
}

// dato: the lines that go on with a statement; they never answer.
bool Literal(const std::vector<std::wstring>& l, const std::vector<bool>& dato, bool base, const std::wstring& nombre,
             std::int64_t& n) {
  while (n < static_cast<std::int64_t>(l.size())) {
    const bool pasa = dato[static_cast<std::size_t>(n)];
    const std::wstring& x = l[static_cast<std::size_t>(n++)];
    if (pasa) continue;
    if (base) {
      if (x.find(nombre + L";") != std::wstring::npos && x.find(L"create database") != std::wstring::npos) return true;
    } else {
      if (x.find(L"create database") != std::wstring::npos) return false;
      if (x.find(L"create table " + nombre + L" (") != std::wstring::npos) return true;
    }
  }
  return false;
}


// The rows of the dump read in blocks: each block's size from siguiente().
template <class F>
ContadorFilas::Cuentas Cuenta(const std::string& d, F siguiente) {
  ContadorFilas c(Baja);
  for (std::size_t i = 0; i < d.size();) {
    const std::size_t b = std::min(siguiente(), d.size() - i);
    c.Agrega(d.data() + i, b);
    i += b;
  }
  c.Termina();
  for (const auto& [tabla, filas] : c.Todas()) {
    if (filas <= 0) __builtin_trap();
  }
  return c.Todas();
}

// The rows of each table as a plain reading of the whole dump finds them,
// statement by statement, for dumps without comments ("/") and with lines
// shorter than the counter's kept start; and, for any dump of such lines, the
// lines that start a statement and those that go on with one begun on an
// earlier line: the next lists
// of values after a line end, and the rest of a string whose line end a
// backslash carries (a backslash before CR LF carries the CR only: the LF
// breaks the statement off). A statement starts a line:
//   INSERT [IGNORE] INTO | REPLACE [INTO], name [. name], [(columns)], VALUES
// then lists "(...)" separated by "," (blanks and line breaks around them)
// and ended by ";"; a list holds no line break outside its strings ('...' or
// "...", a backslash escaping the next byte). Anything else breaks the
// statement off: read again as a line of its own when only blanks stand
// before it on its line, else its line is skipped. "USE name;" and
// "CREATE DATABASE [IF NOT EXISTS] name" change the current database.
class Referencia {
 public:
  explicit Referencia(const std::string& d) : d_(d) {}

  // Lines short enough for the plain reading.
  static bool LineasCortas(const std::string& d) {
    std::size_t largo = 0;
    for (const char c : d) {
      largo = (c == '\n' || c == '\r') ? 0 : largo + 1;
      if (largo >= ContadorFilas::kCabecera / 2) return false;
    }
    return true;
  }
  // Also no comments: its rows are those the counter finds.
  static bool Aplica(const std::string& d) { return d.find('/') == std::string::npos && LineasCortas(d); }

  // After Lee: where the lines that go on with a statement start.
  const std::set<std::size_t>& Siguen() const { return siguen_; }
  // After Lee: where the lines that start a statement start.
  const std::set<std::size_t>& Empiezan() const { return empiezan_; }

  ContadorFilas::Cuentas Lee() {
    std::map<std::pair<std::string, std::string>, std::int64_t> crudas;
    std::size_t i = 0;
    while (i < d_.size()) {
      std::string baseTabla, tabla;
      std::size_t j = Cabeza(i, baseTabla, tabla);
      if (j == kNo) {
        i = TrasLinea(i);
        continue;
      }
      std::size_t inicio = i;  // (only blanks stand before i on its line)
      while (inicio > 0 && !Fin(d_[inicio - 1])) --inicio;
      empiezan_.insert(inicio);
      // The lists of values.
      std::int64_t filas = 0;
      bool lista = false, blanca = false;
      for (;;) {
        std::size_t linea = j;  // where the line of j starts, once a line end is passed
        while (j < d_.size() && (Blanco(d_[j]) || Fin(d_[j]))) {
          if (Fin(d_[j])) linea = j + 1;
          blanca |= Fin(d_[j++]);
        }
        if (j >= d_.size()) return Baja(crudas);  // cut short: it counts nothing
        const char c = d_[j];
        // The statement goes on with this byte: its line, after a line end,
        // goes on with the statement.
        if (blanca && ((c == '(' && !lista) || ((c == ',' || c == ';') && lista))) siguen_.insert(linea);
        if (c == '(' && !lista) {
          const std::size_t k = Lista(j);
          if (k == kNo) return Baja(crudas);
          if (Fin(d_[k - 1])) {  // broken off by its line's end
            i = k;
            break;
          }
          ++filas;
          lista = true;
          blanca = false;
          j = k;
        } else if (c == ',' && lista) {
          lista = false;
          blanca = false;
          ++j;
        } else if (c == ';' && lista) {
          crudas[{baseTabla, tabla}] += filas;
          i = TrasLinea(j);
          break;
        } else {
          i = blanca ? j : TrasLinea(j);
          break;
        }
      }
    }
    return Baja(crudas);
  }

 private:
  static constexpr std::size_t kNo = static_cast<std::size_t>(-1);
  static bool Fin(char c) { return c == '\n' || c == '\r'; }
  static bool Blanco(char c) { return c == ' ' || c == '\t'; }
  static bool Letra(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  static ContadorFilas::Cuentas Baja(const std::map<std::pair<std::string, std::string>, std::int64_t>& c) {
    ContadorFilas::Cuentas r;
    for (const auto& [n, filas] : c) r[{::Baja(n.first), ::Baja(n.second)}] += filas;
    return r;
  }

  // Just after the line break that ends the line of i.
  std::size_t TrasLinea(std::size_t i) const {
    while (i < d_.size() && !Fin(d_[i])) ++i;
    return i + 1;
  }
  bool EnLinea(std::size_t i) const { return i < d_.size() && !Fin(d_[i]); }
  std::size_t Blancos(std::size_t i) const {
    while (EnLinea(i) && Blanco(d_[i])) ++i;
    return i;
  }
  // The word (any case) at i, whole: the position after it, or kNo.
  std::size_t Palabra(std::size_t i, const std::string& w) const {
    for (const char c : w) {
      if (!EnLinea(i) || (d_[i] | 0x20) != c || !Letra(d_[i])) return kNo;
      ++i;
    }
    return EnLinea(i) && Letra(d_[i]) ? kNo : i;
  }
  // A name, `in backquotes` (`` for `) or bare.
  std::size_t Nombre(std::size_t i, std::string& n) const {
    n.clear();
    if (EnLinea(i) && d_[i] == '`') {
      for (++i; EnLinea(i); ++i) {
        if (d_[i] != '`') {
          n += d_[i];
        } else if (EnLinea(i + 1) && d_[i + 1] == '`') {
          n += d_[++i];
        } else {
          return n.empty() ? kNo : i + 1;
        }
      }
      return kNo;
    }
    while (EnLinea(i) && std::string(" \t(.;,`/").find(d_[i]) == std::string::npos) n += d_[i++];
    return n.empty() ? kNo : i;
  }
  // A list of values at i: the position after its ")", after the line break
  // that broke it off, or kNo when the dump ends inside it.
  std::size_t Lista(std::size_t i) {
    int profundidad = 0;
    while (i < d_.size()) {
      const char c = d_[i++];
      if (Fin(c)) return i;
      if (c == '(') ++profundidad;
      if (c == ')' && --profundidad == 0) return i;
      if (c == '\'' || c == '"') {
        for (;;) {
          if (i >= d_.size()) return kNo;
          const char s = d_[i++];
          if (s == c) break;
          if (Fin(s)) return i;
          if (s == '\\') {
            if (i >= d_.size()) return kNo;
            const char e = d_[i++];
            // A line end carried: the string goes on on the next line (an LF
            // after a carried CR ends the string's line as its own).
            if (e == '\n' || (e == '\r' && !(i < d_.size() && d_[i] == '\n'))) siguen_.insert(i);
          }
        }
      }
    }
    return kNo;
  }
  // A line's head at i: for an INSERT, the position after VALUES and the
  // statement's table; USE and CREATE DATABASE change base_; else kNo.
  std::size_t Cabeza(std::size_t i, std::string& baseTabla, std::string& tabla) {
    std::string a, b;
    i = Blancos(i);
    std::size_t j;
    if ((j = Palabra(i, "insert")) != kNo) {
      j = Blancos(j);
      if (Palabra(j, "ignore") != kNo) j = Blancos(Palabra(j, "ignore"));
      if ((j = Palabra(j, "into")) == kNo) return kNo;
    } else if ((j = Palabra(i, "replace")) != kNo) {
      j = Blancos(j);
      if (Palabra(j, "into") != kNo) j = Palabra(j, "into");
    } else if ((j = Palabra(i, "use")) != kNo) {
      if ((j = Nombre(Blancos(j), a)) == kNo) return kNo;
      j = Blancos(j);
      if (EnLinea(j) && d_[j] == ';') base_ = a;
      return kNo;
    } else if ((j = Palabra(i, "create")) != kNo) {
      if ((j = Palabra(Blancos(j), "database")) == kNo) return kNo;
      j = Blancos(j);
      if (Palabra(j, "if") != kNo) {
        j = Palabra(Blancos(Palabra(j, "if")), "not");
        if (j == kNo || (j = Palabra(Blancos(j), "exists")) == kNo) return kNo;
        j = Blancos(j);
      }
      if (Nombre(j, a) != kNo) base_ = a;
      return kNo;
    } else {
      return kNo;
    }
    if ((j = Nombre(Blancos(j), a)) == kNo) return kNo;
    baseTabla = base_;
    tabla = a;
    if (EnLinea(j) && d_[j] == '.') {
      if ((j = Nombre(j + 1, b)) == kNo) return kNo;
      baseTabla = a;
      tabla = b;
    }
    j = Blancos(j);
    if (EnLinea(j) && d_[j] == '(') {  // the columns, up to a ")" outside backquotes
      bool comillas = false;
      for (++j; EnLinea(j) && (comillas || d_[j] != ')'); ++j) comillas ^= d_[j] == '`';
      if (!EnLinea(j)) return kNo;
      j = Blancos(j + 1);
    }
    if (Palabra(j, "values") != kNo) return Palabra(j, "values");
    return Palabra(j, "value");
  }

  const std::string& d_;
  std::string base_;
  std::set<std::size_t> siguen_;
  std::set<std::size_t> empiezan_;
};

// What a verification's searches answer: for each base, found and lines, then
// for each table tried, found and lines.
template <class Base, class Tabla>
std::vector<std::int64_t> Recorrido(const std::vector<std::wstring>& bases, const std::vector<std::wstring>& tablas,
                                    Base buscaBase, Tabla buscaTabla) {
  std::vector<std::int64_t> r;
  for (const auto& b : bases) {
    std::int64_t n = 0;
    const bool hallada = buscaBase(b, n);
    r.push_back(hallada);
    r.push_back(n);
    if (!hallada) continue;
    for (const auto& t : tablas) {
      const bool esta = buscaTabla(t, n);
      r.push_back(esta);
      r.push_back(n);
      if (!esta) break;
    }
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  if (n < 2) return 0;
  const std::size_t paso = 1 + datos[0] % 64;  // the blocks' size
  const std::string dump(reinterpret_cast<const char*>(datos + 1), n - 1);
  const std::vector<std::wstring> bases = {L"a", L"ba", L"datos1", L"\u00f1"};
  const std::vector<std::wstring> tablas = {L"t", L"st", L"clientes", L"x y"};
  IndiceRespaldo ix(bases, Baja);
  for (std::size_t i = 0; i < dump.size(); i += paso) ix.Agrega(dump.data() + i, std::min(paso, dump.size() - i));
  ix.Termina();
  std::vector<std::size_t> inicios;
  const std::vector<std::wstring> l = Lineas(dump, inicios);
  if (ix.LineasLeidas() != static_cast<std::int64_t>(l.size())) __builtin_trap();
  const auto indice = Recorrido(
      bases, tablas, [&](const std::wstring& b, std::int64_t& n) { return ix.BuscaBase(b, n); },
      [&](const std::wstring& t, std::int64_t& n) { return ix.BuscaTabla(t, n); });
  if (Referencia::LineasCortas(dump)) {
    Referencia plana(dump);
    plana.Lee();
    std::vector<bool> dato(l.size());
    for (std::size_t k = 0; k < l.size(); ++k) {
      dato[k] = plana.Siguen().count(inicios[k]) != 0 || plana.Empiezan().count(inicios[k]) != 0;
    }
    const auto literal = Recorrido(
        bases, tablas, [&](const std::wstring& b, std::int64_t& n) { return Literal(l, dato, true, b, n); },
        [&](const std::wstring& t, std::int64_t& n) { return Literal(l, dato, false, t, n); });
    if (indice != literal) __builtin_trap();
  } else {
    IndiceRespaldo entero(bases, Baja);
    entero.Agrega(dump.data(), dump.size());
    entero.Termina();
    const auto unBloque = Recorrido(
        bases, tablas, [&](const std::wstring& b, std::int64_t& n) { return entero.BuscaBase(b, n); },
        [&](const std::wstring& t, std::int64_t& n) { return entero.BuscaTabla(t, n); });
    if (indice != unBloque) __builtin_trap();
  }

  // The rows: in one block, in the index's blocks, in blocks of sizes drawn
  // from the dump's own bytes, byte by byte.
  const ContadorFilas::Cuentas entera = Cuenta(dump, [&] { return dump.size(); });
  if (Cuenta(dump, [&] { return paso; }) != entera) __builtin_trap();
  if (ix.Filas().Todas() != entera) __builtin_trap();  // the one reading's
  std::size_t k = 0;
  const auto irregular = Cuenta(dump, [&] {
    const auto b = static_cast<unsigned char>(dump[(k++ * 7 + datos[0]) % dump.size()]);
    return std::size_t{1} + (b ^ datos[0]) % 97;
  });
  if (irregular != entera) __builtin_trap();
  if (dump.size() <= 2048 && Cuenta(dump, [] { return std::size_t{1}; }) != entera) __builtin_trap();
  if (Referencia::Aplica(dump)) {
    const ContadorFilas::Cuentas referencia = Referencia(dump).Lee();
    if (referencia != entera) {
      for (const auto& [t, f] : entera) std::fprintf(stderr, "counted  %ls.%ls %lld\n", t.first.c_str(), t.second.c_str(), static_cast<long long>(f));
      for (const auto& [t, f] : referencia) std::fprintf(stderr, "expected %ls.%ls %lld\n", t.first.c_str(), t.second.c_str(), static_cast<long long>(f));
      __builtin_trap();
    }
  }

  // The digests: the same rows, the same digests in any blocks. The
  // findings too (a packet bound small enough for the input's statements):
  // a table's values are found only in a table with rows whose values are
  // known, never more of them than its rows, and a long statement only in a
  // table with rows.
  const auto conDigestos = [&](std::size_t bloque, std::vector<Hallazgo>& hallazgos) {
    ContadorFilas c(Baja, true);
    c.LimitePaquete(40);
    for (std::size_t i = 0; i < dump.size(); i += bloque) c.Agrega(dump.data() + i, std::min(bloque, dump.size() - i));
    c.Termina();
    if (c.Todas() != entera) __builtin_trap();
    for (const auto& [t, v] : c.Digestos()) {
      if (v.digesto.filas != c.Filas(t.first, t.second)) __builtin_trap();
    }
    for (const Hallazgo& h : c.Hallazgos()) {
      const std::int64_t filas = c.Filas(h.base, h.tabla);
      if (h.clase == ClaseHallazgo::FilaLarga && (filas == 0 || h.valores < 1)) __builtin_trap();
      if (h.clase == ClaseHallazgo::PalabraReservada || h.clase == ClaseHallazgo::MotorDesconocido ||
          h.clase == ClaseHallazgo::FilaLarga) {
        continue;
      }
      const ContadorFilas::ValoresTabla* v = c.ValoresDe(h.base, h.tabla);
      if (v == nullptr || !v->conocido || h.valores < 1 || h.valores > filas) __builtin_trap();
    }
    hallazgos = c.Hallazgos();
    return c.Digestos();
  };
  std::vector<Hallazgo> h1, h2;
  const ContadorFilas::TablasValores d1 = conDigestos(dump.size(), h1);
  const ContadorFilas::TablasValores d2 = conDigestos(paso, h2);
  if (h1.size() != h2.size()) __builtin_trap();
  for (std::size_t i = 0; i < h1.size(); ++i) {
    if (h1[i].clase != h2[i].clase || h1[i].base != h2[i].base || h1[i].tabla != h2[i].tabla ||
        h1[i].columna != h2[i].columna || h1[i].valores != h2[i].valores || h1[i].ejemplo != h2[i].ejemplo) {
      __builtin_trap();
    }
  }
  if (d1.size() != d2.size()) __builtin_trap();
  for (auto a = d1.begin(), b = d2.begin(); a != d1.end(); ++a, ++b) {
    if (a->first != b->first || a->second.conocido != b->second.conocido || a->second.formas != b->second.formas) {
      __builtin_trap();
    }
    if (a->second.conocido && a->second.digesto != b->second.digesto) __builtin_trap();
  }

  // Rows drawn from the input: byte 0xFE ends a value, 0xFD a row, 0xFC is a
  // NULL; each written quoted and escaped, or, one in three, as a hex literal.
  std::string generado =
      "USE b;\nCREATE TABLE t (\n  a blob,\n  b varchar(9),\n  c int(11)\n) TYPE=MyISAM;\nINSERT INTO t VALUES (";
  DigestoTabla directo({FormaNormal::Bytes, FormaNormal::Bytes, FormaNormal::Entero});
  std::string valor;
  bool nulo = false, primeroFila = true;
  std::size_t filas = 0, columna = 0;
  const auto cierraValor = [&] {
    if (!primeroFila) generado += ",";
    primeroFila = false;
    if (columna == 2 && !nulo) valor = std::to_string(valor.size());  // an int column
    if (nulo) {
      generado += "NULL";
      directo.Nulo();
    } else if (columna != 2 && !valor.empty() && valor[0] % 3 == 0) {
      static const char kHex[] = "0123456789abcdef";
      generado += "0x";
      for (const char c : valor) {
        generado += kHex[static_cast<unsigned char>(c) >> 4];
        generado += kHex[static_cast<unsigned char>(c) & 15];
      }
      directo.Bytes(valor.data(), valor.size());
      directo.FinValor();
    } else {
      generado += '\'';
      for (const char c : valor) {
        switch (c) {
          case '\0': generado += "\\0"; break;
          case '\'': generado += (valor.size() % 2 ? "''" : "\\'"); break;
          case '\\': generado += "\\\\"; break;
          case '\n': generado += "\\n"; break;
          case '\r': generado += "\\r"; break;
          case '\x1a': generado += "\\Z"; break;
          default: generado += c;
        }
      }
      generado += '\'';
      directo.Bytes(valor.data(), valor.size());
      directo.FinValor();
    }
    valor.clear();
    nulo = false;
    ++columna;
  };
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char c = datos[i];
    if (c == 0xFC) {
      nulo = true;
    } else if (c == 0xFE || c == 0xFD) {
      cierraValor();
      if (c == 0xFD) {
        directo.FinFila();
        ++filas;
        generado += "),(";
        primeroFila = true;
        columna = 0;
      }
    } else {
      valor += static_cast<char>(c);
    }
  }
  cierraValor();
  directo.FinFila();
  ++filas;
  generado += ");\n";
  ContadorFilas g(Baja, true);
  for (std::size_t i = 0; i < generado.size(); i += paso) {
    g.Agrega(generado.data() + i, std::min(paso, generado.size() - i));
  }
  g.Termina();
  const ContadorFilas::ValoresTabla* v = g.ValoresDe(L"b", L"t");
  if (v == nullptr || !v->conocido || v->digesto != directo.Resultado() ||
      v->digesto.filas != static_cast<std::int64_t>(filas)) {
    std::fprintf(stderr, "%s\n", generado.c_str());
    __builtin_trap();
  }
  return 0;
}
