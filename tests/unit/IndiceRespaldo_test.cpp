// The one reading of the dump against the literal reading: for dumps made at
// random (databases and tables in any order, some missing, names that end
// other names, capitals and accented capitals, "create table" inside data,
// CR LF / LF / CR line ends, blocks cut anywhere, a CR LF split between two
// blocks), every search finds what reading the dump line by line from its
// first line finds, after the same number of lines.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/ContadorFilas.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Verificacion.h"

namespace calverin {
namespace {

fakes::FakePaginaCodigos kPagina;
std::wstring Baja(const std::string& bytes) { return Minusculas(kPagina.DeAnsi(bytes)); }

// The dump's lines as the run-time's line input gives them: CR, LF and CR LF
// each end a line; a last line without an end is a line.
std::vector<std::string> Lineas(const std::string& d) {
  std::vector<std::string> r;
  std::size_t i = 0;
  while (i < d.size()) {
    const std::size_t f = d.find_first_of("\r\n", i);
    if (f == std::string::npos) {
      r.push_back(d.substr(i));
      break;
    }
    r.push_back(d.substr(i, f - i));
    i = f + 1;
    if (d[f] == '\r' && i < d.size() && d[i] == '\n') ++i;
  }
  return r;
}

// Whether a line starts an INSERT or REPLACE: its head up to VALUES, as the
// dump program writes it (the statement's values follow on the line, and
// whatever they hold is data).
bool EmpiezaInsercion(const std::string& linea) {
  static const std::regex cabeza(
      "^[ \t]*(insert[ \t]*(ignore[ \t]*)?into|replace([ \t]*into)?)[ \t]*"
      "(`[^`]+`|[^ \t(.;,`/]+)(\\.(`[^`]+`|[^ \t(.;,`/]+))?[ \t]*(\\([^)]*\\))?[ \t]*values?([^a-z0-9_]|$)",
      std::regex::icase);
  return std::regex_search(linea.substr(0, 4096), cabeza);
}

// The literal reading, from a position, as the verification's two searches
// read the dump; tope as in the index. Returns found; lineas updated; error
// number 6 when the counter would pass its top (thrown as the index throws).
// Lines marked in `dato` start a statement or go on with one begun on an
// earlier line: they are read and counted, and never answer.
struct Literal {
  std::vector<std::wstring> lineas;
  std::vector<bool> dato;  // empty: every line is a line of its own

  // The dump's lines, those that start a statement marked.
  static Literal De(const std::string& dump, std::wstring (*baja)(const std::string&)) {
    Literal r;
    for (const auto& l : Lineas(dump)) {
      r.lineas.push_back(baja(l));
      r.dato.push_back(EmpiezaInsercion(l));
    }
    return r;
  }
  std::int64_t tope = std::numeric_limits<std::int32_t>::max();

  bool Dato(std::int64_t i) const { return i < static_cast<std::int64_t>(dato.size()) && dato[i]; }
  bool BuscaBase(const std::wstring& base, std::int64_t& n) const {
    while (n < static_cast<std::int64_t>(lineas.size())) {
      if (n == tope) LanzaError(6);
      const bool pasa = Dato(n);
      const std::wstring& l = lineas[n++];
      if (pasa) continue;
      if (l.find(base + L";") != std::wstring::npos && l.find(L"create database") != std::wstring::npos) return true;
    }
    return false;
  }
  bool BuscaTabla(const std::wstring& tabla, std::int64_t& n) const {
    while (n < static_cast<std::int64_t>(lineas.size())) {
      const std::wstring& l = lineas[n];
      if (n == tope) LanzaError(6);
      const bool pasa = Dato(n);
      ++n;
      if (pasa) continue;
      if (l.find(L"create database") != std::wstring::npos) return false;
      if (l.find(L"create table " + tabla + L" (") != std::wstring::npos) return true;
    }
    return false;
  }
};

// What a verification's searches give: for each base, found and lines, then
// for each table tried, found and lines; an error as its number.
template <typename Lector>
std::vector<std::int64_t> Recorrido(const Lector& lector, const std::vector<std::wstring>& bases,
                                    const std::vector<std::vector<std::wstring>>& tablas) {
  std::vector<std::int64_t> r;
  for (std::size_t b = 0; b < bases.size(); ++b) {
    std::int64_t n = 0;
    try {
      const bool hallada = lector.BuscaBase(bases[b], n);
      r.push_back(hallada);
      r.push_back(n);
      if (!hallada) continue;
      for (const auto& t : tablas[b]) {
        const bool esta = lector.BuscaTabla(t, n);
        r.push_back(esta);
        r.push_back(n);
        if (!esta) break;
      }
    } catch (const ErrorEjecucion& e) {
      r.push_back(-e.Numero());
      r.push_back(n);
    }
  }
  return r;
}

IndiceRespaldo Indice(const std::string& dump, const std::vector<std::wstring>& bases,
                      const std::vector<std::size_t>& cortes, std::int64_t tope) {
  IndiceRespaldo ix(bases, Baja, tope);
  std::size_t desde = 0;
  for (std::size_t c : cortes) {
    ix.Agrega(dump.data() + desde, c - desde);
    desde = c;
  }
  ix.Agrega(dump.data() + desde, dump.size() - desde);
  ix.Termina();
  return ix;
}

// --- A dump at random ------------------------------------------------------------------------

struct Caso {
  std::string dump;
  std::vector<std::wstring> bases;
  std::vector<std::vector<std::wstring>> tablas;
};

Caso AlAzar(std::mt19937& g) {
  auto azar = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const std::vector<std::string> nombresBase = {"datos1", "misdatos1", "ventas", "preventas", "x", "TEMPORALITA",
                                                "Contabilidad\xC1", "a\xC9", "ab"};
  const std::vector<std::string> nombresTabla = {"clientes", "subclientes", "pagos", "Facturas", "t", "T2",
                                                 "\xD1" "andu", "caf\xC9", "x"};
  auto mayusculas = [&](std::string s) {
    for (char& c : s) {
      if (azar(3) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
  };
  const char* const fines[] = {"\r\n", "\n", "\r"};
  const int finFijo = azar(4);  // 3: every line its own end
  std::string d;
  auto linea = [&](const std::string& l) { d += l + fines[finFijo < 3 ? finFijo : azar(3)]; };
  const int n = 5 + azar(60);
  for (int i = 0; i < n; ++i) {
    switch (azar(12)) {
      case 0:
      case 1:
        linea(mayusculas("CREATE DATABASE /*!32312 IF NOT EXISTS*/ ") + nombresBase[azar(9)] + ";");
        break;
      case 2:
        linea(mayusculas("create database ") + nombresBase[azar(9)] + (azar(2) ? ";" : ""));
        break;
      case 3:
      case 4:
      case 5:
        linea(mayusculas("CREATE TABLE ") + nombresTabla[azar(9)] + (azar(5) ? " (" : "("));
        break;
      case 6:
        linea("INSERT INTO t VALUES ('" + mayusculas("create table ") + nombresTabla[azar(9)] + " (', 'x;y')");
        break;
      case 7:
        linea("INSERT INTO t VALUES ('" + mayusculas("create database ") + nombresBase[azar(9)] + ";')");
        break;
      case 8:
        linea(std::string(static_cast<std::size_t>(azar(3000)), "ab,;'("[azar(6)]));
        break;
      case 9:
        linea("");
        break;
      case 10:
        linea("  id int(11) NOT NULL, -- cre" + std::string(azar(2) ? "ated" : "ate"));
        break;
      default:
        linea("USE " + nombresBase[azar(9)] + ";");
        break;
    }
  }
  if (azar(3) == 0) d += "CREATE TABLE " + nombresTabla[azar(9)] + " (";  // a last line without its end
  Caso c;
  c.dump = d;
  for (int b = 0; b < 4; ++b) {
    c.bases.push_back(Baja(nombresBase[azar(9)]));
    std::vector<std::wstring> ts;
    for (int t = azar(5); t > 0; --t) ts.push_back(Baja(nombresTabla[azar(9)]));
    c.tablas.push_back(ts);
  }
  return c;
}

TEST(IndiceRespaldo, DaLoMismoQueLaLecturaLiteral) {
  std::mt19937 g(20261216);
  for (int vuelta = 0; vuelta < 3000; ++vuelta) {
    const Caso c = AlAzar(g);
    Literal literal = Literal::De(c.dump, Baja);
    // Blocks cut at random places, every byte, or the whole at once.
    std::vector<std::size_t> cortes;
    const int modo = static_cast<int>(g() % 3);
    for (std::size_t i = 1; i < c.dump.size(); ++i) {
      if (modo == 0 ? g() % 7 == 0 : modo == 1) cortes.push_back(i);
    }
    const std::int64_t tope = g() % 4 == 0 ? static_cast<std::int64_t>(g() % (literal.lineas.size() + 1))
                                           : std::numeric_limits<std::int32_t>::max();
    literal.tope = tope;
    const IndiceRespaldo ix = Indice(c.dump, c.bases, cortes, tope);
    ASSERT_EQ(ix.LineasLeidas(), static_cast<std::int64_t>(literal.lineas.size())) << "vuelta " << vuelta;
    ASSERT_EQ(Recorrido(ix, c.bases, c.tablas), Recorrido(literal, c.bases, c.tablas))
        << "vuelta " << vuelta << "\n" << c.dump;
  }
}

// --- Dumps whose values hold the searches' text --------------------------------------------------

// Lines of the kinds above, and INSERTs spread over lines whose later lines
// hold "create database" and "create table" text: the next lists of an
// extended INSERT, and strings that a backslash carries over the line end
// (not with CR LF ends, where the backslash takes the CR only and the LF
// breaks the statement off). Also statements broken off, after which the
// next line starts on its own whatever it holds. `dato` marks, as the dump is
// made, the lines that go on with a statement.
struct CasoConValores {
  Caso caso;
  std::vector<bool> dato;
};

CasoConValores AlAzarConValores(std::mt19937& g) {
  auto azar = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const std::vector<std::string> nombresBase = {"datos1", "misdatos1", "ventas", "x", "Contabilidad\xC1", "ab"};
  const std::vector<std::string> nombresTabla = {"clientes", "subclientes", "Pagos", "t", "\xD1" "andu", "x"};
  auto mayusculas = [&](std::string s) {
    for (char& c : s) {
      if (azar(3) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
  };
  // Text of a line that would answer a search, were it a line of its own.
  auto seccion = [&] {
    return azar(2) ? mayusculas("create database ") + nombresBase[azar(6)] + ";"
                   : mayusculas("create table ") + nombresTabla[azar(6)] + " (";
  };
  const char* const fines[] = {"\n", "\r", "\r\n"};
  const std::string fin = fines[azar(3)];
  CasoConValores r;
  std::string& d = r.caso.dump;
  auto linea = [&](const std::string& l, bool dato) {
    d += l + fin;
    r.dato.push_back(dato);
  };
  const int n = 5 + azar(50);
  for (int i = 0; i < n; ++i) {
    switch (azar(10)) {
      case 0:
        linea(mayusculas("CREATE DATABASE /*!32312 IF NOT EXISTS*/ ") + nombresBase[azar(6)] + ";", false);
        break;
      case 1:
      case 2:
        linea(mayusculas("CREATE TABLE ") + nombresTabla[azar(6)] + " (", false);
        break;
      case 3:  // one line: its text answers
        linea("INSERT INTO t VALUES (1,'" + seccion() + "');", false);
        break;
      case 4:
      case 5: {  // an extended INSERT's lists, on lines of their own
        linea("INSERT INTO t VALUES (0,'a')" + std::string(azar(2) ? "," : ""), false);
        const bool coma = d[d.size() - fin.size() - 1] == ',';
        const int mas = 1 + azar(4);
        for (int k = 0; k < mas; ++k) {
          const std::string lista =
              std::string(azar(2) ? "  " : "") + "(" + std::to_string(k) + ",'" + seccion() + "')";
          linea((k == 0 && !coma ? "," : "") + lista + (k + 1 < mas ? "," : ""), true);
        }
        if (azar(2)) {
          linea(";", true);
        } else {
          d.insert(d.size() - fin.size(), ";");
        }
        break;
      }
      case 6: {  // a string carried over line ends
        if (fin == "\r\n") {
          linea("INSERT INTO t VALUES (1,'\\n" + seccion() + "');", false);
          break;
        }
        linea("INSERT INTO t VALUES (1,'a\\", false);
        for (int k = azar(3); k > 0; --k) linea(seccion() + "\\", true);
        linea(seccion() + "'),(2,'b');", true);
        break;
      }
      case 7:  // broken off: the next line starts on its own
        linea(azar(2) ? "INSERT INTO t VALUES (1)" : "INSERT INTO t VALUES (1,", false);
        linea(seccion(), false);
        break;
      case 8:
        linea("USE " + nombresBase[azar(6)] + ";", false);
        break;
      default:
        linea(azar(2) ? "" : "INSERT INTO t VALUES (2,'create table');", false);
        break;
    }
  }
  for (int b = 0; b < 4; ++b) {
    r.caso.bases.push_back(Baja(nombresBase[azar(6)]));
    std::vector<std::wstring> ts;
    for (int t = azar(5); t > 0; --t) ts.push_back(Baja(nombresTabla[azar(6)]));
    r.caso.tablas.push_back(ts);
  }
  return r;
}

TEST(IndiceRespaldo, ElTextoDentroDeLosValoresEsDato) {
  std::mt19937 g(20261217);
  int diferentes = 0;  // dumps where the values' text would have answered
  for (int vuelta = 0; vuelta < 2000; ++vuelta) {
    const CasoConValores cv = AlAzarConValores(g);
    const Caso& c = cv.caso;
    Literal oraculo = Literal::De(c.dump, Baja);
    ASSERT_EQ(oraculo.lineas.size(), cv.dato.size());
    for (std::size_t i = 0; i < cv.dato.size(); ++i) oraculo.dato[i] = oraculo.dato[i] || cv.dato[i];
    std::vector<std::size_t> cortes;
    const int modo = static_cast<int>(g() % 3);
    for (std::size_t i = 1; i < c.dump.size(); ++i) {
      if (modo == 0 ? g() % 7 == 0 : modo == 1) cortes.push_back(i);
    }
    const std::int64_t tope = g() % 4 == 0 ? static_cast<std::int64_t>(g() % (oraculo.lineas.size() + 1))
                                           : std::numeric_limits<std::int32_t>::max();
    oraculo.tope = tope;
    const IndiceRespaldo ix = Indice(c.dump, c.bases, cortes, tope);
    ASSERT_EQ(ix.LineasLeidas(), static_cast<std::int64_t>(oraculo.lineas.size())) << "vuelta " << vuelta;
    const auto esperado = Recorrido(oraculo, c.bases, c.tablas);
    ASSERT_EQ(Recorrido(ix, c.bases, c.tablas), esperado) << "vuelta " << vuelta << "\n" << c.dump;
    Literal todas = oraculo;
    todas.dato.clear();
    if (Recorrido(todas, c.bases, c.tablas) != esperado) ++diferentes;
    // The rows, counted in the same reading, are those of the dump read alone.
    ContadorFilas solo(Baja);
    solo.Agrega(c.dump.data(), c.dump.size());
    solo.Termina();
    ASSERT_EQ(ix.Filas().Todas(), solo.Todas()) << "vuelta " << vuelta << "\n" << c.dump;
  }
  // The dumps made put the values' text where it matters.
  EXPECT_GT(diferentes, 500);
}

// --- Cases written out ---------------------------------------------------------------------------

TEST(IndiceRespaldo, UnCrLfPartidoEntreDosBloquesEsUnSoloFin) {
  const std::string d = "CREATE DATABASE a;\r\nCREATE TABLE t (\r\nx\r\nCREATE TABLE u (\r\n";
  for (std::size_t corte = 1; corte < d.size(); ++corte) {
    const IndiceRespaldo ix = Indice(d, {L"a"}, {corte}, 1000);
    EXPECT_EQ(ix.LineasLeidas(), 4) << corte;
    std::int64_t n = 0;
    EXPECT_TRUE(ix.BuscaBase(L"a", n));
    EXPECT_TRUE(ix.BuscaTabla(L"t", n));
    EXPECT_TRUE(ix.BuscaTabla(L"u", n));
    EXPECT_EQ(n, 4) << corte;
  }
}

TEST(IndiceRespaldo, LineasDeVariosMegas) {
  std::string d = "CREATE DATABASE /*!32312 IF NOT EXISTS*/ datos1;\n";
  d += "/*" + std::string(5 << 20, 'x') + "*/ create table oculta (\n";
  d += "CREATE TABLE clientes (\n";
  std::vector<std::size_t> cortes;
  for (std::size_t i = 1 << 20; i < d.size(); i += 1 << 20) cortes.push_back(i);
  const IndiceRespaldo ix = Indice(d, {L"datos1"}, cortes, 1000);
  std::int64_t n = 0;
  EXPECT_TRUE(ix.BuscaBase(L"datos1", n));
  EXPECT_TRUE(ix.BuscaTabla(L"oculta", n));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(ix.BuscaTabla(L"clientes", n));
  EXPECT_EQ(n, 3);
}

// A code page of two-byte characters (a lead byte 0x81-0x9F and the byte
// after it are one character, which may be any byte, a letter too): its lines
// are read whole, never in parts.
std::wstring BajaDobles(const std::string& bytes) {
  std::wstring r;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x81 && b <= 0x9F && i + 1 < bytes.size()) {
      r += static_cast<wchar_t>(0x4E00 + ((b - 0x81) << 8) + static_cast<unsigned char>(bytes[++i]));
    } else {
      r += Baja(std::string(1, bytes[i]));
    }
  }
  return r;
}

// Lines that create a database, read for every base named before any of
// their ";": several ";", names that end other names, capitals, a name at
// the line's start, "create" that a two-byte character hides.
TEST(IndiceRespaldo, LasBasesAntesDeCadaPuntoYComa) {
  struct CasoBases {
    std::string dump;
    std::vector<std::wstring> bases;
    std::vector<std::vector<std::wstring>> tablas;
  };
  const std::vector<CasoBases> casos = {
      {"CREATE DATABASE x; USE datos1;USE MisDatos1; ;\nCREATE TABLE t (\ncreate database y;\n",
       {L"datos1", L"misdatos1", L"s1", L"x", L"1", L"y", L"z"}, {{L"t"}, {L"t"}, {L"t"}, {L"t"}, {}, {}, {}}},
      {"datos1;create database\nab;x;a;CREATE DATABASE\n-- INSERT INTO t VALUES ('create database b;','\xC1\xC9;')\n",
       {L"datos1", L"a", L"ab", L"b", L"\u00e1\u00e9", L"\u00e9"}, {{}, {}, {}, {}, {}, {}}},
      {"\x81" "create database a;\nx\x81" "create table t (\nCREATE DATABASE b; \x9F;a;\ncreate table t (\n",
       {L"a", L"b"}, {{L"t"}, {L"t"}}},
  };
  for (const auto& c : casos) {
    for (const auto baja : {&Baja, &BajaDobles}) {
      const Literal literal = Literal::De(c.dump, baja);
      for (std::size_t bloque : {std::size_t{1}, std::size_t{7}, c.dump.size()}) {
        IndiceRespaldo ix(c.bases, baja);
        for (std::size_t i = 0; i < c.dump.size(); i += bloque) {
          ix.Agrega(c.dump.data() + i, std::min(bloque, c.dump.size() - i));
        }
        ix.Termina();
        EXPECT_EQ(Recorrido(ix, c.bases, c.tablas), Recorrido(literal, c.bases, c.tablas))
            << c.dump << (baja == &Baja ? ", one byte a character" : ", two-byte characters") << ", blocks of "
            << bloque;
      }
    }
  }
}

TEST(IndiceRespaldo, UnaLineaDeVariosMegasQueSigueUnaSentencia) {
  // A string of several MB carried over a line end, then a line of several MB
  // with the next lists; their text is data. Then the same text on a line of
  // its own, and in a one-line INSERT, where it is data again.
  std::string d = "CREATE DATABASE datos1;\nCREATE TABLE t (\n";
  d += "INSERT INTO t VALUES (1,'" + std::string(3 << 20, 'x') + "\\\n";
  d += std::string(2 << 20, 'y') + "create database datos1;'),\n";
  d += "(2,'create table clientes (" + std::string(3 << 20, 'z') + "create database datos1;');\n";
  d += "CREATE TABLE clientes (\ncreate database datos1;\nINSERT INTO t VALUES ('create database datos1;');\n";
  for (std::size_t bloque : {std::size_t{1} << 20, std::size_t{65536}, d.size()}) {
    std::vector<std::size_t> cortes;
    for (std::size_t i = bloque; i < d.size(); i += bloque) cortes.push_back(i);
    const IndiceRespaldo ix = Indice(d, {L"datos1"}, cortes, 1000);
    std::int64_t n = 0;
    EXPECT_TRUE(ix.BuscaBase(L"datos1", n));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(ix.BuscaTabla(L"t", n));
    EXPECT_TRUE(ix.BuscaTabla(L"clientes", n));
    EXPECT_EQ(n, 6) << bloque;
    EXPECT_TRUE(ix.BuscaBase(L"datos1", n));
    EXPECT_EQ(n, 7) << bloque;
    EXPECT_FALSE(ix.BuscaBase(L"datos1", n));
    EXPECT_EQ(n, 8) << bloque;
    EXPECT_EQ(ix.Filas().Filas(L"datos1", L"t"), 3) << bloque;
  }
}

TEST(IndiceRespaldo, UnaLecturaQueFallaLlegaALaBusquedaQueLlegaHastaElla) {
  IndiceRespaldo ix({L"a", L"b"}, Baja);
  const std::string d = "CREATE DATABASE a;\nCREATE TABLE t (\nresto cortado";
  ix.Agrega(d.data(), d.size());
  ix.Falla(ErrorEjecucion(57, L"Error de E/S en el dispositivo"));
  std::int64_t n = 0;
  EXPECT_TRUE(ix.BuscaBase(L"a", n));
  EXPECT_TRUE(ix.BuscaTabla(L"t", n));
  try {
    ix.BuscaTabla(L"u", n);
    ADD_FAILURE() << "the failure was not met";
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.Numero(), 57);
    EXPECT_EQ(n, 2);
  }
  n = 0;
  EXPECT_THROW(ix.BuscaBase(L"b", n), ErrorEjecucion);
}

// The rows of the statements that ended before the failure count, also
// those of the line the failure cut.
TEST(IndiceRespaldo, LasFilasLeidasAntesDelFalloCuentan) {
  for (const std::string resto : {"INSERT INTO t VALUES (3);", "INSERT INTO t VALUES (3),(4)"}) {
    IndiceRespaldo ix({L"a"}, Baja);
    const std::string d = "USE a;\nINSERT INTO t VALUES (1),(2);\n" + resto;
    ix.Agrega(d.data(), d.size());
    ix.Falla(ErrorEjecucion(57, L"Error de E/S en el dispositivo"));
    const std::int64_t esperadas = resto.back() == ';' ? 3 : 2;
    EXPECT_EQ(ix.Filas().Filas(L"a", L"t"), esperadas) << resto;
  }
}

TEST(IndiceRespaldo, LaBaseQueSeLeeSeMuestraMientrasSeLee) {
  IndiceRespaldo ix({L"datos1"}, Baja);
  const std::string d = "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `Datos1`;\nUSE datos1;\n";
  ix.Agrega(d.data(), d.size());
  EXPECT_EQ(ix.BaseActual(), L"datos1");
  EXPECT_EQ(ix.LineasLeidas(), 2);
}

TEST(IndiceRespaldo, ContarYBuscarEnBloquesDeCualquierLargo) {
  for (std::size_t largo = 0; largo < 80; ++largo) {
    std::string s(largo, 'x');
    for (std::size_t i = 0; i < largo; i += 7) s[i] = '\n';
    for (std::size_t i = 3; i < largo; i += 11) s[i] = '\r';
    std::int64_t esperado = 0;
    for (std::size_t i = 0; i < largo; ++i) {
      if (s[i] == '\n' || (s[i] == '\r' && !(i + 1 < largo && s[i + 1] == '\n'))) ++esperado;
    }
    EXPECT_EQ(CuentaFinesDeLinea(s.data(), s.data() + largo), esperado) << largo;
    for (std::size_t donde = 0; donde + 6 <= largo; donde += 5) {
      std::string t(largo, 'c');
      t.replace(donde, 6, "CrEaTe");
      EXPECT_EQ(BuscaCreate(t.data(), t.data() + largo) - t.data(), static_cast<std::ptrdiff_t>(donde));
    }
    const std::string nada(largo, 'r');
    EXPECT_EQ(BuscaCreate(nada.data(), nada.data() + largo), nada.data() + largo);
  }
}

}  // namespace
}  // namespace calverin
