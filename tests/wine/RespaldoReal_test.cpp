// A dump made by a dump client that nobody here wrote, the machine's own
// mariadb-dump, of a database of hard values on the test run's server: read
// by the program's one reading of the dump (ContadorFilas with its digests),
// it must give, table by table, the digest that the program takes of the same
// table from that server through odbc32 and the real MariaDB ODBC driver
// (DigestoServidor). Once with one-row INSERTs, once with extended ones; and a
// dump in another character set (mariadb-dump's own default, utf8mb4) must
// differ on the latin1 text, and only there. Tables bigger than a few of the
// reading's chunks, with each kind of key, give the dump's digest too.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/ContadorFilas.h"
#include "migration/DigestoServidor.h"
#include "migration/Hallazgos.h"
#include "platform/Error.h"
#include "wine/Fixtures.h"
#include "win32/BaseDatosWin32.h"
#include "win32/PaginaCodigosWin32.h"

namespace calverin::pruebas {
namespace {

constexpr const char* kBase = "calverin_respaldo_real";

std::string CarpetaServidor() {
  const char* dir = std::getenv("CALVERIN_WINE_DIR");
  return std::string(dir ? dir : "") + "/mariadb";
}
std::string EnWine(const std::string& linux) {
  std::string r = "Z:" + linux;
  for (auto& c : r) c = c == '/' ? '\\' : c;
  return r;
}
std::string LeeArchivo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A Linux command run to its end: Wine gives no handle to wait on for a Linux
// program, so the shell leaves its exit code in a file that is waited for.
int EjecutaEnLinux(const std::string& orden, const std::string& marca) {
  DeleteFileA(EnWine(marca).c_str());
  // (The argument in double quotes, as Windows splits a command line; the
  // order holds none.)
  std::string linea = "Z:\\bin\\sh -c \"(" + orden + ") >" + marca + ".log 2>&1; echo $? >" + marca + ".tmp; mv " +
                      marca + ".tmp " + marca + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, linea.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    return -1000 - static_cast<int>(GetLastError());
  }
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  for (int i = 0; i < 250; ++i) {  // 25 s at most
    const std::string codigo = LeeArchivo(EnWine(marca));
    if (!codigo.empty()) return std::atoi(codigo.c_str());
    Sleep(100);
  }
  return -1;
}

class RespaldoReal : public ::testing::Test {
 protected:
  void SetUp() override {
    puerto_ = LeeArchivo(EnWine(CarpetaServidor() + "/puerto"));
    while (!puerto_.empty() && (puerto_.back() == '\n' || puerto_.back() == '\r')) puerto_.pop_back();
    ASSERT_FALSE(puerto_.empty()) << "the test server is not running";
    plataforma_ = std::make_unique<GuardaPlataforma>([this](platform::Plataforma& p) {
      p.paginaCodigos = &paginaCodigos_;
      p.baseDatos = &baseDatos_;
    });
    config_.puerto = std::wstring(puerto_.begin(), puerto_.end());
    PonValores();
  }
  void TearDown() override {
    if (plataforma_) Ejecuta({std::string("DROP DATABASE IF EXISTS ") + kBase});
    for (const std::string& f : archivos_) DeleteFileA(EnWine(f).c_str());
  }

  // The statements on one connection; ansi: each is the bytes to send (the
  // program's ANSI text), not ASCII alone.
  void Ejecuta(const std::vector<std::string>& sentencias, bool ansi = false) {
    BasesDD bd(config_);
    Conexion cn;
    ASSERT_TRUE(bd.AbrirBdD(L"mysql", cn));
    for (const std::string& s : sentencias) {
      try {
        cn.Execute(ansi ? paginaCodigos_.DeAnsi(s) : std::wstring(s.begin(), s.end()));
      } catch (const ErrorEjecucion& e) {
        ADD_FAILURE() << s.substr(0, 200) << ": " << std::string(e.Descripcion().begin(), e.Descripcion().end());
      }
    }
    bd.CierraBdD(cn);
  }

  // The hard values, MyISAM and latin1 as the old server keeps them.
  void PonValores() {
    const std::string b = std::string("`") + kBase + "`.";
    std::string todos = "X'";
    for (int i = 0; i < 256; ++i) {
      static const char kHex[] = "0123456789ABCDEF";
      todos += kHex[i >> 4];
      todos += kHex[i & 15];
    }
    todos += "'";
    const std::string tabla = ") ENGINE=MyISAM DEFAULT CHARSET=latin1";
    Ejecuta({
        std::string("DROP DATABASE IF EXISTS `") + kBase + "`",
        std::string("CREATE DATABASE `") + kBase + "`",
        // Accented latin1 text (á é ñ Ñ ü ¿), a NUL, quotes and backslashes,
        // Ctrl-Z, line ends, NULL against 'NULL', empty values.
        "CREATE TABLE " + b + "texto (id INT PRIMARY KEY, t VARCHAR(40), tx TEXT, c CHAR(5)" + tabla,
        "INSERT INTO " + b + "texto VALUES (1, X'E1E9F1D1FCBF', X'610062', 'abc'), "
        "(2, X'5C27225C5C', X'1A0D0A09080D', ''), (3, NULL, 'NULL', NULL), (4, 'NULL', '', 'x'), "
        "(5, X'C3B1', X'27272727', 'ñ')",
        // Every byte, empty and NULL bytes, a fixed BINARY.
        "CREATE TABLE " + b + "bytes (id INT, b BLOB, vb VARBINARY(300), bn BINARY(4)" + tabla,
        "INSERT INTO " + b + "bytes VALUES (1, " + todos + ", " + todos + ", X'00000000'), (2, '', '', X'41'), "
        "(3, NULL, NULL, NULL), (4, X'00', X'5C', X'5C300A00')",
        "CREATE TABLE " + b + "numeros (id INT, d DECIMAL(12,3), du DECIMAL(5,0) UNSIGNED, f FLOAT, db DOUBLE, "
        "bi BIGINT, ti TINYINT UNSIGNED" + tabla,
        "INSERT INTO " + b + "numeros VALUES (1, 0.1, 0, 0.1, 0.1, -9223372036854775808, 255), "
        "(2, -123.456, 99999, 3.4e38, 1.7976931348623157e308, 9223372036854775807, 0), "
        "(3, NULL, NULL, -1.5e-7, 1e-300, 0, NULL), (4, 123456789.999, 1, 123456.7, 0.30000000000000004, -1, 7)",
        "CREATE TABLE " + b + "fechas (id INT, fe DATE, fh DATETIME, ts TIMESTAMP NULL DEFAULT NULL, y YEAR, "
        "h TIME" + tabla,
        "INSERT INTO " + b + "fechas VALUES (1, '2001-02-03', '2001-02-03 04:05:06', '2001-02-03 04:05:06', 2001, "
        "'-01:02:03'), (2, '0000-00-00', '0000-00-00 00:00:00', NULL, 0000, '838:59:59'), "
        "(3, NULL, NULL, '2038-01-19 03:14:07', NULL, NULL)",
        // Values of several MB: every byte over and over, and a long text.
        "CREATE TABLE " + b + "grande (id INT, b LONGBLOB, t LONGTEXT" + tabla,
        "INSERT INTO " + b + "grande VALUES (1, REPEAT(" + todos + ", 12000), REPEAT('a\\'b\\\\c', 200000)), "
        "(2, REPEAT(X'00', 70000), REPEAT(X'E1', 65536))",
        "CREATE TABLE " + b + "vacia (id INT" + tabla,
    });
  }

  // A dump of the database by the machine's mariadb-dump with these options.
  std::string Vuelca(const std::string& nombre, const std::string& opciones) {
    const std::string archivo = CarpetaServidor() + "/" + nombre;
    archivos_.push_back(archivo);
    archivos_.push_back(archivo + ".fin");
    archivos_.push_back(archivo + ".fin.log");
    const int codigo = EjecutaEnLinux("/usr/bin/mariadb-dump --no-defaults --socket=" + CarpetaServidor() +
                                          "/mysqld.sock -uroot " + opciones + " --databases " + kBase + " >" +
                                          archivo,
                                      archivo + ".fin");
    EXPECT_EQ(codigo, 0) << "mariadb-dump " << opciones << ": " << LeeArchivo(EnWine(archivo + ".fin.log"));
    return EnWine(archivo);
  }

  // The dump read by the program's one reading, in blocks, with the digests.
  std::unique_ptr<ContadorFilas> Lee(const std::string& archivo) {
    auto c = std::make_unique<ContadorFilas>(
        [](const std::string& bytes) {
          std::wstring r;
          for (unsigned char ch : bytes) r += static_cast<wchar_t>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
          return r;
        },
        true);
    std::ifstream f(archivo, std::ios::binary);
    std::vector<char> bloque(1 << 16);
    while (f.read(bloque.data(), static_cast<std::streamsize>(bloque.size())) || f.gcount() > 0) {
      c->Agrega(bloque.data(), static_cast<std::size_t>(f.gcount()));
    }
    c->Termina();
    return c;
  }

  // Each table's digest in the dump against the server's; the tables whose
  // digests differ.
  std::vector<std::string> Distintas(const ContadorFilas& respaldo, const std::string& que) {
    std::vector<std::string> distintas;
    const std::wstring base(kBase, kBase + std::char_traits<char>::length(kBase));
    for (const char* t : {"texto", "bytes", "numeros", "fechas", "grande", "vacia"}) {
      const std::wstring tabla(t, t + std::char_traits<char>::length(t));
      const ContadorFilas::ValoresTabla* v = respaldo.ValoresDe(base, tabla);
      if (!v) {
        ADD_FAILURE() << que << ": table " << t << " not read in the dump";
        continue;
      }
      EXPECT_TRUE(v->conocido) << que << ": table " << t << "'s values could not be told";
      Digesto servidor;
      try {
        servidor = DigestoServidor(config_, base, tabla, v->formas);
      } catch (const ErrorEjecucion& e) {
        ADD_FAILURE() << que << ": " << t << ": " << std::string(e.Descripcion().begin(), e.Descripcion().end());
        continue;
      }
      EXPECT_EQ(v->digesto.filas, servidor.filas) << que << ": rows of " << t;
      if (v->digesto != servidor) {
        const std::wstring a = TextoDigesto(v->digesto), s = TextoDigesto(servidor);
        std::cout << "  " << que << ": " << t << " dump " << std::string(a.begin(), a.end()) << ", server "
                  << std::string(s.begin(), s.end()) << "\n";
        distintas.push_back(t);
      }
    }
    return distintas;
  }

  ConfiguracionBdD config_;
  std::string puerto_;
  std::vector<std::string> archivos_;
  win32::PaginaCodigosWin32 paginaCodigos_;
  win32::BaseDatosWin32 baseDatos_;
  std::unique_ptr<GuardaPlataforma> plataforma_;
};

TEST_F(RespaldoReal, LosDigestosDelRespaldoSonLosDelServidor) {
  struct Caso {
    const char* que;
    std::string opciones;
    std::vector<std::string> distintas;  // the tables whose values the dump changed
  };
  // The bytes as the server keeps them (binary: no conversion, as the old
  // dump program wrote them).
  const Caso casos[] = {
      {"one-row INSERTs", "--default-character-set=binary --skip-extended-insert", {}},
      {"extended INSERTs", "--default-character-set=binary --extended-insert", {}},
      {"extended INSERTs, blobs in hexadecimal", "--default-character-set=binary --hex-blob", {}},
      // mariadb-dump's own character set: the latin1 text is written as
      // UTF-8, other values the same.
      {"text converted to utf8mb4", "--default-character-set=utf8mb4", {"texto", "grande"}},
  };
  int n = 0;
  for (const Caso& c : casos) {
    const std::string archivo = Vuelca("respaldo-real-" + std::to_string(++n) + ".sql", c.opciones);
    const auto respaldo = Lee(archivo);
    EXPECT_EQ(Distintas(*respaldo, c.que), c.distintas) << c.que;
  }
}

// Tables read in several chunks, one for each way through a table (an
// integer key, a composite one, none, a text one, an unsigned BIGINT past
// 2^63): the first 100 rows in the key's order of 128 KiB each, so that the
// server tells a table past one chunk and the next chunks are of some tens of
// rows, then 200 rows of a few bytes, so that they grow. The server's digest
// of each is the dump's.
TEST_F(RespaldoReal, LasTablasLeidasPorPartesDanElDigestoDelRespaldo) {
  const std::string b = std::string("`") + kBase + "`.";
  const std::string tabla = ") ENGINE=MyISAM DEFAULT CHARSET=latin1";
  // n from 1 to 300; v: 128 KiB for the first 100.
  auto llena = [&](const std::string& nombre, const std::string& columnas) {
    return "INSERT INTO " + b + nombre + " WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE "
           "n < 300) SELECT " + columnas + ", IF(n <= 100, REPEAT(CHAR(n, n + 1), 65536), CHAR(n)) FROM s";
  };
  Ejecuta({
      "CREATE TABLE " + b + "p_entero (id INT PRIMARY KEY, v LONGBLOB" + tabla,
      llena("p_entero", "n * 3 - 400"),
      "CREATE TABLE " + b + "p_compuesta (a INT, c SMALLINT, v LONGBLOB, PRIMARY KEY (a, c)" + tabla,
      llena("p_compuesta", "n DIV 7, n MOD 7 - 3"),
      "CREATE TABLE " + b + "p_sin_clave (n INT, v LONGBLOB" + tabla,
      llena("p_sin_clave", "n MOD 50"),
      "CREATE TABLE " + b + "p_texto (nombre VARCHAR(20) PRIMARY KEY, v LONGBLOB" + tabla,
      llena("p_texto", "CONCAT('n', LPAD(n, 4, '0'))"),
      "CREATE TABLE " + b + "p_sin_signo (id BIGINT UNSIGNED PRIMARY KEY, v LONGBLOB" + tabla,
      llena("p_sin_signo", "18446744073709551615 - n * 1000"),
  });
  const auto respaldo = Lee(Vuelca("respaldo-partes.sql", "--default-character-set=binary --extended-insert"));
  const std::wstring base(kBase, kBase + std::char_traits<char>::length(kBase));
  for (const char* t : {"p_entero", "p_compuesta", "p_sin_clave", "p_texto", "p_sin_signo"}) {
    SCOPED_TRACE(t);
    const std::wstring nombre(t, t + std::char_traits<char>::length(t));
    const ContadorFilas::ValoresTabla* v = respaldo->ValoresDe(base, nombre);
    ASSERT_NE(v, nullptr) << "not read in the dump";
    EXPECT_TRUE(v->conocido);
    EXPECT_EQ(v->digesto.filas, 300);
    try {
      EXPECT_EQ(DigestoServidor(config_, base, nombre, v->formas), v->digesto);
    } catch (const ErrorEjecucion& e) {
      ADD_FAILURE() << std::string(e.Descripcion().begin(), e.Descripcion().end());
    }
  }
}

// What the old dump program loses and the real driver's reading, through the
// program's select list: a zero TIMESTAMP and one with a time, and a FLOAT
// 21666.66 (stored as 21666.66015625, dumped as mariadb-dump writes it); in a
// table and columns whose names carry accents (UTF-8 C3 8D and C3 81 hold
// bytes that CP1252 lacks), read whole (a name of letters only) and in
// chunks (a name with an accent is always read in chunks). The names go back
// to the server as its own bytes, the digests are the dump's, and the FLOAT
// that 6 digits do not carry is counted.
TEST_F(RespaldoReal, NombresConAcentosMarcasYFlotantesPorElControladorReal) {
  // (MariaDB's TIMESTAMP(M) holds fractions of a second: no display widths
  // here, only the whole value)
  const std::string b = std::string("`") + kBase + "`.";
  const std::string columnas = "(`\xC3\x8D" "dolo` INT PRIMARY KEY, `\xC3\x81ngulo` VARCHAR(10), "
                               "ts TIMESTAMP NOT NULL DEFAULT '0000-00-00 00:00:00', f FLOAT) "
                               "ENGINE=MyISAM DEFAULT CHARSET=latin1";
  const std::string filas = " VALUES (1, X'E1F1', '0000-00-00 00:00:00', 21666.66), "
                            "(2, 'x', '2004-01-02 03:04:05', 1.5), (3, NULL, 0, 21666.7)";
  // (the ordinary connection of MariaDB's driver takes the statement as
  // UTF-8)
  Ejecuta({"CREATE TABLE " + b + "acentos " + columnas, "INSERT INTO " + b + "acentos" + filas,
           "CREATE TABLE " + b + "`a\xC3\xB1o` " + columnas, "INSERT INTO " + b + "`a\xC3\xB1o`" + filas,
           // (rows past the first chunk: the next ones start after the key's
           // last value, by the key's name)
           "INSERT INTO " + b + "`a\xC3\xB1o` WITH RECURSIVE s(n) AS (SELECT 4 UNION ALL SELECT n + 1 FROM s "
           "WHERE n < 300) SELECT n, 'y', '2004-01-02 03:04:05', 2.5 FROM s"},
          true);
  const auto respaldo = Lee(Vuelca("respaldo-acentos.sql", "--default-character-set=binary --extended-insert"));
  const std::wstring base(kBase, kBase + std::char_traits<char>::length(kBase));

  // The tables as the verification lists them ("Show tables" on an ordinary
  // connection).
  std::vector<std::wstring> tablas;
  {
    BasesDD bd(config_);
    Conexion cn;
    ASSERT_TRUE(bd.AbrirBdD(base, cn));
    tablas = PrimeraColumna(cn, L"Show tables");
    bd.CierraBdD(cn);
  }
  // (the dump's names as the one reading keys them: its bytes, in lower case)
  const std::vector<std::pair<std::string, std::wstring>> casos = {{"whole", L"acentos"},
                                                                   {"in chunks", L"a\u00c3\u00b1o"}};
  for (const auto& [que, clave] : casos) {
    SCOPED_TRACE(que);
    const ContadorFilas::ValoresTabla* v = respaldo->ValoresDe(base, clave);
    ASSERT_NE(v, nullptr) << "not read in the dump";
    ASSERT_TRUE(v->conocido);
    // The server's name of the table, as "Show tables" gave it.
    const auto tabla = std::find_if(tablas.begin(), tablas.end(), [&](const std::wstring& t) {
      const bool acento = std::any_of(t.begin(), t.end(), [](wchar_t c) { return c > 127; });
      return clave == L"acentos" ? t == clave : acento;
    });
    ASSERT_NE(tabla, tablas.end()) << "not listed by Show tables";
    ValoresServidor servidor;
    try {
      servidor = ValoresDeServidor(config_, base, *tabla, v->formas, v->tipos);
    } catch (const ErrorEjecucion& e) {
      ADD_FAILURE() << std::string(e.Descripcion().begin(), e.Descripcion().end());
      continue;
    }
    EXPECT_EQ(servidor.digesto, v->digesto);
    ASSERT_EQ(servidor.perdidas.size(), 1u);
    EXPECT_EQ(servidor.perdidas[0].clase, ClaseHallazgo::FlotanteRedondeado);
    EXPECT_EQ(servidor.perdidas[0].columna, L"f");
    EXPECT_EQ(servidor.perdidas[0].valores, 1);
    EXPECT_EQ(servidor.perdidas[0].ejemplo.substr(servidor.perdidas[0].ejemplo.size() - 6), L" = '1'");
  }
}

}  // namespace
}  // namespace calverin::pruebas
