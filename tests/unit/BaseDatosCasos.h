// The answers of ODBC that the database component relies on, as cases that
// hold on every platform: the unit tests run them over the in-memory driver
// (fakes/FakeBaseDatos), the Wine tests over odbc32, which reaches the MariaDB
// ODBC driver and the test run's MariaDB server. What a case expects is what
// the driver manager of Windows and the MySQL ODBC driver answer; where the two
// runs disagree, the fake is wrong, unless the case is marked as a Wine quirk
// (then under Wine it expects Wine's answer and says so).
//
// Each test program includes this header once and defines
// CreaEntornoBaseDatos(), which gives the tests the ODBC calls and a server
// that runs as root without a password on 127.0.0.1.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/BaseDatos.h"

namespace calverin::pruebas {

class EntornoBaseDatos {
 public:
  virtual ~EntornoBaseDatos() = default;
  virtual platform::BaseDatos& Odbc() = 0;
  // The port the server listens on, and one where nothing listens.
  virtual std::string Puerto() const = 0;
  virtual std::string PuertoLibre() const = 0;
  // True when the calls are Wine's: the cases marked as Wine quirks then
  // expect Wine's answer.
  virtual bool BajoWine() const = 0;
  // A database with these tables; it is gone when the environment ends.
  virtual void PonBase(const std::string& nombre, const std::vector<std::string>& tablas) = 0;

  // A table of latin1 text, in place of the one PonBase made (MyISAM on the
  // server): each column as declared in its CREATE TABLE, with the SQL type
  // that the in-memory driver reports for it; each row's values as literals
  // of the server's SQL and as the bytes they store (nullopt: NULL).
  struct Columna {
    std::string declaracion;  // "b BLOB"
    std::int16_t tipoSql;
  };
  struct Valor {
    std::string literal;  // "X'00FF'", "NULL", "12.3"
    std::optional<std::string> bytes;
  };
  virtual void PonTabla(const std::string& base, const std::string& tabla, const std::vector<Columna>& columnas,
                        const std::vector<std::vector<Valor>>& filas) = 0;
};

// The options of the connection that reads whole tables (kOpcionesFlujo of
// migration/BasesDD.h): no result kept by the driver, no character set
// conversion.
inline constexpr const char* kOpcionesLectura = "OPTION=3145728;CHARSET=binary;";

std::unique_ptr<EntornoBaseDatos> CreaEntornoBaseDatos();

// A diagnostic: the call's return code and its first record (SQLSTATE and
// native error; "" and 0 when the case does not look at them).
struct RespuestaOdbc {
  std::int16_t retorno;
  std::string estado;
  std::int32_t nativo = 0;
};

// A case on which Wine answers otherwise than Windows: why, and Wine's answer.
struct RarezaOdbc {
  const char* porque;
  RespuestaOdbc respuesta;
  // A driver that answers one way or the other from run to run: either is
  // Wine's answer.
  std::optional<RespuestaOdbc> otra = std::nullopt;
};

inline std::ostream& operator<<(std::ostream& o, const RespuestaOdbc& r) {
  return o << "return " << r.retorno << ", state [" << r.estado << "], native " << r.nativo;
}

class CasosBaseDatos : public ::testing::Test {
 protected:
  static constexpr const char* kBase = "calverin_casos";
  // Longer than the pieces SQLGetData is asked for below.
  static constexpr const char* kBaseLarga = "calverin_casos_con_un_nombre_largo";

  CasosBaseDatos() : e(CreaEntornoBaseDatos()) {
    e->PonBase(kBase, {"clientes", "ventas"});
    e->PonBase(kBaseLarga, {});
    EXPECT_EQ(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_ENV, 0, entorno), platform::kSQL_SUCCESS);
    EXPECT_EQ(Odbc().SQLSetEnvAttr(entorno, platform::kSQL_ATTR_ODBC_VERSION, platform::kSQL_OV_ODBC3),
              platform::kSQL_SUCCESS);
  }
  ~CasosBaseDatos() override {
    for (auto it = sentencias_.rbegin(); it != sentencias_.rend(); ++it) {
      Odbc().SQLFreeHandle(platform::kSQL_HANDLE_STMT, *it);
    }
    for (auto it = conexiones_.rbegin(); it != conexiones_.rend(); ++it) {
      Odbc().SQLDisconnect(*it);
      Odbc().SQLFreeHandle(platform::kSQL_HANDLE_DBC, *it);
    }
    if (entorno != 0) Odbc().SQLFreeHandle(platform::kSQL_HANDLE_ENV, entorno);
  }

  platform::BaseDatos& Odbc() { return e->Odbc(); }

  std::string Cadena(const std::string& base = "", const std::string& controlador = "MySQL ODBC 3.51 Driver",
                     const std::string& puerto = "") const {
    return "DRIVER={" + controlador + "};SERVER=127.0.0.1;PORT=" + (puerto.empty() ? e->Puerto() : puerto) +
           ";UID=root;PWD=;" + (base.empty() ? std::string() : "DATABASE=" + base + ";");
  }

  // A new connection handle of the environment (freed at the end).
  platform::ManejadorSql NuevaConexion() {
    platform::ManejadorSql c = 0;
    EXPECT_EQ(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_DBC, entorno, c), platform::kSQL_SUCCESS);
    if (c != 0) conexiones_.push_back(c);
    return c;
  }
  // A connection to the database (or to none) and a statement on it.
  platform::ManejadorSql NuevaSentencia(const std::string& base = "") {
    const platform::ManejadorSql c = NuevaConexion();
    EXPECT_EQ(Odbc().SQLDriverConnect(c, Cadena(base)), platform::kSQL_SUCCESS) << Diagnostico(2, c);
    platform::ManejadorSql s = 0;
    EXPECT_EQ(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_STMT, c, s), platform::kSQL_SUCCESS);
    if (s != 0) sentencias_.push_back(s);
    return s;
  }

  // The call's return code with the first diagnostic record of the handle.
  RespuestaOdbc Respuesta(std::int16_t retorno, std::int16_t tipo, platform::ManejadorSql h) {
    RespuestaOdbc r{retorno, "", 0};
    std::string mensaje;
    if (Odbc().SQLGetDiagRec(tipo, h, 1, r.estado, r.nativo, mensaje) != platform::kSQL_SUCCESS) {
      r.estado.clear();
      r.nativo = 0;
    }
    return r;
  }
  std::string Diagnostico(std::int16_t tipo, platform::ManejadorSql h) {
    std::string estado, mensaje;
    std::int32_t nativo = 0;
    Odbc().SQLGetDiagRec(tipo, h, 1, estado, nativo, mensaje);
    return estado + " " + std::to_string(nativo) + " " + mensaje;
  }

  // Checks an answer against the case: the return code always, the SQLSTATE
  // and the native error where the case gives them.
  void Compara(const std::string& que, const RespuestaOdbc& vista, const RespuestaOdbc& windows,
               const std::optional<RarezaOdbc>& wine) {
    const bool rareza = wine && e->BajoWine();
    const RespuestaOdbc& esperada = !rareza ? windows
                                    : (wine->otra && vista.retorno == wine->otra->retorno) ? *wine->otra
                                                                                           : wine->respuesta;
    std::string nota;
    if (rareza) {
      nota = std::string(" (a Wine quirk: ") + wine->porque + ")";
      std::cout << "[ quirk    ] " << que << ": " << wine->porque << "\n";
    }
    EXPECT_EQ(vista.retorno, esperada.retorno) << que << nota << "; got " << vista;
    if (!esperada.estado.empty()) {
      EXPECT_EQ(vista.estado, esperada.estado) << que << nota << "; got " << vista;
    }
    if (esperada.nativo != 0) {
      EXPECT_EQ(vista.nativo, esperada.nativo) << que << nota << "; got " << vista;
    }
  }

  std::unique_ptr<EntornoBaseDatos> e;
  platform::ManejadorSql entorno = 0;
  RespuestaOdbc ultima_{platform::kSQL_SUCCESS, ""};  // a diagnostic read before its handle went

 private:
  std::vector<platform::ManejadorSql> conexiones_;
  std::vector<platform::ManejadorSql> sentencias_;
};

// --- Connecting --------------------------------------------------------------------

TEST_F(CasosBaseDatos, Conexiones) {
  struct Caso {
    const char* que;
    std::string cadena;
    RespuestaOdbc windows;
    std::optional<RarezaOdbc> wine = std::nullopt;
  };
  const Caso casos[] = {
      {"root, no database", Cadena(), {platform::kSQL_SUCCESS, ""}},
      {"root, a database that exists", Cadena(kBase), {platform::kSQL_SUCCESS, ""}},
      // The driver manager finds no driver of that name: IM002 (SQLDriverConnect,
      // "Data source name not found and no default driver specified").
      {"a driver that is not installed", Cadena("", "Controlador Que No Existe"), {platform::kSQL_ERROR, "IM002"},
       RarezaOdbc{"under Wine the host's unixODBC answers, and its first diagnostic record is a general warning "
                  "(01000)",
                  {platform::kSQL_ERROR, "01000"}}},
      // The client library's "Can't connect to MySQL server on '127.0.0.1' (10061)":
      // CR_CONN_HOST_ERROR, 2003, for a TCP connection refused (MySQL reference
      // manual, "Can't connect to [local] MySQL server"); 2002 is its error for
      // the local socket or named pipe.
      {"a server that does not answer", Cadena("", "MySQL ODBC 3.51 Driver", e->PuertoLibre()),
       {platform::kSQL_ERROR, "", 2003},
       RarezaOdbc{"under Wine the host's MariaDB Connector/ODBC answers, and its client library reports a "
                  "refused TCP connection as 2002 (CR_CONNECTION_ERROR)",
                  {platform::kSQL_ERROR, "", 2002}}},
      // The server's ER_BAD_DB_ERROR, with its SQLSTATE.
      {"a database that is not there", Cadena("calverin_no_existe"), {platform::kSQL_ERROR, "42000", 1049}},
  };
  for (const Caso& c : casos) {
    const platform::ManejadorSql cn = NuevaConexion();
    const std::int16_t r = Odbc().SQLDriverConnect(cn, c.cadena);
    Compara(c.que, Respuesta(r, platform::kSQL_HANDLE_DBC, cn), c.windows, c.wine);
  }
}

// --- Statements ----------------------------------------------------------------------

TEST_F(CasosBaseDatos, Sentencias) {
  struct Caso {
    const char* sentencia;
    RespuestaOdbc windows;
    std::int16_t columnas;               // after a statement that worked
    std::vector<std::string> contiene;   // rows that the result holds
  };
  const Caso casos[] = {
      {"Show databases", {platform::kSQL_SUCCESS, ""}, 1, {kBase, kBaseLarga}},
      {"Show tables", {platform::kSQL_SUCCESS, ""}, 1, {"clientes", "ventas"}},
      // ER_PARSE_ERROR, SQLSTATE 42000.
      {"Esto no es una sentencia", {platform::kSQL_ERROR, "42000", 1064}, 0, {}},
      // What the restore's state and root's grants are told by: the server's
      // numbers, whatever the language of its messages. ER_NO_SUCH_TABLE,
      // SQLSTATE 42S02; ER_NONEXISTING_GRANT, SQLSTATE 42000.
      {"SELECT COUNT(*) FROM `calverin_no_existe`", {platform::kSQL_ERROR, "42S02", 1146}, 0, {}},
      {"SHOW GRANTS FOR 'calverin_nadie'@'%'", {platform::kSQL_ERROR, "42000", 1141}, 0, {}},
  };
  for (const Caso& c : casos) {
    const platform::ManejadorSql s = NuevaSentencia(kBase);
    const std::int16_t r = Odbc().SQLExecDirect(s, c.sentencia);
    Compara(c.sentencia, Respuesta(r, platform::kSQL_HANDLE_STMT, s), c.windows, std::nullopt);
    if (!platform::SqlBien(r)) continue;
    std::int16_t columnas = -1;
    EXPECT_EQ(Odbc().SQLNumResultCols(s, columnas), platform::kSQL_SUCCESS) << c.sentencia;
    EXPECT_EQ(columnas, c.columnas) << c.sentencia;
    std::vector<std::string> filas;
    while (platform::SqlBien(Odbc().SQLFetch(s))) {
      char valor[256] = {};
      std::intptr_t indicador = 0;
      EXPECT_EQ(Odbc().SQLGetData(s, 1, platform::kSQL_C_CHAR, valor, sizeof valor, indicador),
                platform::kSQL_SUCCESS)
          << c.sentencia;
      filas.emplace_back(valor);
    }
    for (const std::string& f : c.contiene) {
      EXPECT_NE(std::find(filas.begin(), filas.end(), f), filas.end()) << c.sentencia << ": no row " << f;
    }
  }
}

// --- Calls out of order: the driver manager's "Function sequence error" -----------------

TEST_F(CasosBaseDatos, LlamadasFueraDeOrden) {
  struct Caso {
    const char* que;
    // Makes the call; says which handle holds its diagnostic.
    std::function<std::int16_t(std::int16_t& tipo, platform::ManejadorSql& h)> llamada;
    RespuestaOdbc windows;
    std::optional<RarezaOdbc> wine = std::nullopt;
  };
  const Caso casos[] = {
      // SQLAllocHandle: HY010 when SQL_ATTR_ODBC_VERSION was not set first.
      {"a connection before the ODBC version is set",
       [&](std::int16_t& tipo, platform::ManejadorSql& h) {
         platform::ManejadorSql otro = 0, cn = 0;
         EXPECT_EQ(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_ENV, 0, otro), platform::kSQL_SUCCESS);
         const std::int16_t r = Odbc().SQLAllocHandle(platform::kSQL_HANDLE_DBC, otro, cn);
         RespuestaOdbc d = Respuesta(r, platform::kSQL_HANDLE_ENV, otro);
         if (cn != 0) Odbc().SQLFreeHandle(platform::kSQL_HANDLE_DBC, cn);
         Odbc().SQLFreeHandle(platform::kSQL_HANDLE_ENV, otro);
         // The diagnostic was read while the handle lived.
         tipo = 0;
         h = 0;
         ultima_ = d;
         return r;
       },
       {platform::kSQL_ERROR, "HY010"}},
      // SQLNumResultCols: HY010 before SQLPrepare or SQLExecDirect.
      {"the columns of a statement not yet run",
       [&](std::int16_t& tipo, platform::ManejadorSql& h) {
         h = NuevaSentencia();
         tipo = platform::kSQL_HANDLE_STMT;
         std::int16_t columnas = 0;
         return Odbc().SQLNumResultCols(h, columnas);
       },
       {platform::kSQL_ERROR, "HY010"}},
      // SQLFreeHandle: HY010 for a connection before SQLDisconnect.
      {"freeing a connection that is still connected",
       [&](std::int16_t& tipo, platform::ManejadorSql& h) {
         h = NuevaConexion();
         tipo = platform::kSQL_HANDLE_DBC;
         EXPECT_EQ(Odbc().SQLDriverConnect(h, Cadena()), platform::kSQL_SUCCESS) << Diagnostico(tipo, h);
         return Odbc().SQLFreeHandle(platform::kSQL_HANDLE_DBC, h);
       },
       {platform::kSQL_ERROR, "HY010"}},
      // SQLFreeHandle: HY010 for an environment that still has connections.
      {"freeing an environment that still has a connection",
       [&](std::int16_t& tipo, platform::ManejadorSql& h) {
         NuevaConexion();
         h = entorno;
         tipo = platform::kSQL_HANDLE_ENV;
         return Odbc().SQLFreeHandle(platform::kSQL_HANDLE_ENV, h);
       },
       {platform::kSQL_ERROR, "HY010"}},
  };
  for (const Caso& c : casos) {
    std::int16_t tipo = 0;
    platform::ManejadorSql h = 0;
    const std::int16_t r = c.llamada(tipo, h);
    const RespuestaOdbc vista = h != 0 ? Respuesta(r, tipo, h) : ultima_;
    Compara(c.que, vista, c.windows, c.wine);
  }
}

// --- Reading a value ------------------------------------------------------------------------

// A value longer than the buffer comes in pieces: each piece but the last is
// SQL_SUCCESS_WITH_INFO with 01004 and the length still to give, the last
// SQL_SUCCESS, and a call after it SQL_NO_DATA.
TEST_F(CasosBaseDatos, UnValorLargoLlegaEnTrozos) {
  const platform::ManejadorSql s = NuevaSentencia();
  ASSERT_EQ(Odbc().SQLExecDirect(s, "Show databases"), platform::kSQL_SUCCESS) << Diagnostico(3, s);
  struct Trozo {
    std::int16_t retorno;
    std::string estado;
    std::intptr_t indicador;
    bool operator==(const Trozo& o) const {
      return retorno == o.retorno && estado == o.estado && indicador == o.indicador;
    }
  };
  const std::string largo = kBaseLarga;
  constexpr std::intptr_t kTamano = 8;  // 7 bytes and the NUL
  std::vector<Trozo> esperados;
  for (std::size_t dado = 0; dado < largo.size(); dado += kTamano - 1) {
    const bool ultimo = largo.size() - dado <= kTamano - 1;
    esperados.push_back({ultimo ? platform::kSQL_SUCCESS : platform::kSQL_SUCCESS_WITH_INFO, ultimo ? "" : "01004",
                         static_cast<std::intptr_t>(largo.size() - dado)});
  }
  esperados.push_back({platform::kSQL_NO_DATA, "", 0});

  bool visto = false;
  while (platform::SqlBien(Odbc().SQLFetch(s))) {
    std::string valor;
    std::vector<Trozo> trozos;
    for (int i = 0; i < 20; ++i) {
      char buf[kTamano] = {};
      std::intptr_t indicador = 0;
      const std::int16_t r = Odbc().SQLGetData(s, 1, platform::kSQL_C_CHAR, buf, kTamano, indicador);
      Trozo t{r, "", r == platform::kSQL_NO_DATA ? 0 : indicador};
      if (r == platform::kSQL_SUCCESS_WITH_INFO) t.estado = Respuesta(r, platform::kSQL_HANDLE_STMT, s).estado;
      trozos.push_back(t);
      if (!platform::SqlBien(r)) break;
      valor += buf;
    }
    if (valor != largo) continue;
    visto = true;
    ASSERT_EQ(trozos.size(), esperados.size());
    for (std::size_t i = 0; i < trozos.size(); ++i) {
      EXPECT_EQ(trozos[i].retorno, esperados[i].retorno) << "piece " << i;
      EXPECT_EQ(trozos[i].estado, esperados[i].estado) << "piece " << i;
      if (esperados[i].retorno != platform::kSQL_NO_DATA) {
        EXPECT_EQ(trozos[i].indicador, esperados[i].indicador) << "piece " << i;
      }
    }
  }
  EXPECT_TRUE(visto) << "no row held " << largo;
}

// Column 0 (the bookmark, which is off) and a column past the last: 07009.
TEST_F(CasosBaseDatos, UnaColumnaQueNoEsta) {
  const platform::ManejadorSql s = NuevaSentencia();
  ASSERT_EQ(Odbc().SQLExecDirect(s, "Show databases"), platform::kSQL_SUCCESS) << Diagnostico(3, s);
  ASSERT_EQ(Odbc().SQLFetch(s), platform::kSQL_SUCCESS);
  struct Caso {
    std::uint16_t columna;
    RespuestaOdbc windows;
    std::optional<RarezaOdbc> wine = std::nullopt;
  };
  // SQLGetData: 07009 "Invalid descriptor index" for a column number above
  // the result's columns, and for column 0 while bookmarks are off.
  const Caso casos[] = {
      {2, {platform::kSQL_ERROR, "07009"},
       RarezaOdbc{"under Wine the host's MariaDB Connector/ODBC answers a column past the last with SQL_NO_DATA "
                  "and no diagnostic, or, from run to run, with HY000 2051",
                  {platform::kSQL_NO_DATA, ""},
                  RespuestaOdbc{platform::kSQL_ERROR, "HY000", 2051}}},
      {0, {platform::kSQL_ERROR, "07009"}},
  };
  for (const Caso& c : casos) {
    char buf[64] = {};
    std::intptr_t indicador = 0;
    const std::int16_t r = Odbc().SQLGetData(s, c.columna, platform::kSQL_C_CHAR, buf, sizeof buf, indicador);
    Compara("column " + std::to_string(c.columna), Respuesta(r, platform::kSQL_HANDLE_STMT, s), c.windows, c.wine);
  }
  // The row is still there to read.
  char buf[256] = {};
  std::intptr_t indicador = 0;
  EXPECT_EQ(Odbc().SQLGetData(s, 1, platform::kSQL_C_CHAR, buf, sizeof buf, indicador), platform::kSQL_SUCCESS);
}

// --- Every value of a table as the server holds it -------------------------------------------

// The values of "SELECT * FROM `tabla`" on the reading connection: each
// column read with the C type the component chooses from its SQL type
// (SQL_C_BINARY for bytes, SQL_C_CHAR for the rest), in pieces of a small
// buffer, gives the bytes the server keeps: latin1 text unconverted, a NUL
// inside a text, the 256 byte values, NULL apart from the text "NULL" and from
// the empty value, numbers and dates as their text.
class CasosValores : public CasosBaseDatos {
 protected:
  static constexpr const char* kBaseValores = "calverin_valores";

  static std::string TodosLosBytes() {
    std::string r;
    for (int i = 0; i < 256; ++i) r += static_cast<char>(i);
    return r;
  }
  static std::string Hex(const std::string& b, bool prefijo = true) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string r = prefijo ? "X'" : "";
    for (unsigned char c : b) {
      r += kHex[c >> 4];
      r += kHex[c & 15];
    }
    return prefijo ? r + "'" : r;
  }

  CasosValores() {
    e->PonBase(kBaseValores, {"valores"});
    const std::string largo = [] {
      std::string r;
      for (int i = 0; i < 3000; ++i) r += "valor largo " + std::to_string(i) + "\n";
      return r;
    }();
    using C = EntornoBaseDatos::Columna;
    columnas_ = {C{"id INT", 4},          C{"t VARCHAR(20)", 12},   C{"tx TEXT", -1},
                 C{"b BLOB", platform::kSQL_LONGVARBINARY},     C{"vb VARBINARY(8)", platform::kSQL_VARBINARY},
                 C{"d DECIMAL(10,2)", 3}, C{"db DOUBLE", 8},        C{"fe DATE", 91},
                 C{"fh DATETIME", 93},    C{"lt MEDIUMTEXT", -1}};
    using V = EntornoBaseDatos::Valor;
    filas_ = {
        {V{"1", "1"}, V{"X'61F16FD1'", "a\xF1o\xD1"}, V{"X'780079'", std::string("x\0y", 3)},
         V{Hex(TodosLosBytes()), TodosLosBytes()}, V{"X'0001'", std::string("\0\x01", 2)}, V{"12.3", "12.30"},
         V{"0.1", "0.1"}, V{"'2001-02-03'", "2001-02-03"}, V{"'2001-02-03 04:05:06'", "2001-02-03 04:05:06"},
         V{Hex(largo), largo}},
        {V{"2", "2"}, V{"NULL", std::nullopt}, V{"''", ""}, V{"NULL", std::nullopt}, V{"''", ""},
         V{"-0.5", "-0.50"}, V{"NULL", std::nullopt}, V{"NULL", std::nullopt}, V{"NULL", std::nullopt},
         V{"''", ""}},
        {V{"3", "3"}, V{"'NULL'", "NULL"}, V{"X'5C27223B0D0A1A'", "\\'\";\r\n\x1A"}, V{"''", ""},
         V{"NULL", std::nullopt}, V{"0", "0.00"}, V{"-1.5", "-1.5"}, V{"'1999-12-31'", "1999-12-31"},
         V{"'2000-01-01 00:00:00'", "2000-01-01 00:00:00"}, V{"NULL", std::nullopt}},
    };
    e->PonTabla(kBaseValores, "valores", columnas_, filas_);
  }

  // A statement on the reading connection to the database.
  platform::ManejadorSql Lectura(const std::string& sentencia = "SELECT * FROM `valores`") {
    const platform::ManejadorSql c = NuevaConexion();
    EXPECT_EQ(Odbc().SQLDriverConnect(c, Cadena(kBaseValores) + kOpcionesLectura), platform::kSQL_SUCCESS)
        << Diagnostico(platform::kSQL_HANDLE_DBC, c);
    platform::ManejadorSql s = 0;
    EXPECT_EQ(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_STMT, c, s), platform::kSQL_SUCCESS);
    EXPECT_EQ(Odbc().SQLExecDirect(s, sentencia), platform::kSQL_SUCCESS) << Diagnostico(platform::kSQL_HANDLE_STMT, s);
    return s;
  }

  // The current row's value of the column, in pieces of tamano bytes.
  std::optional<std::string> LeeValor(platform::ManejadorSql s, std::uint16_t columna, std::int16_t tipoC,
                                      std::intptr_t tamano, std::string& fallo) {
    std::string valor;
    std::vector<char> buf(static_cast<std::size_t>(tamano));
    const std::size_t fin = tipoC == platform::kSQL_C_CHAR ? 1 : 0;
    for (int i = 0; i < 100000; ++i) {
      std::intptr_t indicador = 0;
      const std::int16_t r = Odbc().SQLGetData(s, columna, tipoC, buf.data(), tamano, indicador);
      if (r == platform::kSQL_NO_DATA && i > 0) return valor;
      if (!platform::SqlBien(r)) {
        fallo = "return " + std::to_string(r) + ": " + Diagnostico(platform::kSQL_HANDLE_STMT, s);
        return std::nullopt;
      }
      if (indicador == platform::kSQL_NULL_DATA) return std::nullopt;
      const bool entero = indicador >= 0 && static_cast<std::size_t>(indicador) <= buf.size() - fin;
      if (r == platform::kSQL_SUCCESS_WITH_INFO && entero) {
        fallo = "a whole value with SQL_SUCCESS_WITH_INFO";
        return std::nullopt;
      }
      valor.append(buf.data(), entero ? static_cast<std::size_t>(indicador) : buf.size() - fin);
      if (r == platform::kSQL_SUCCESS) return valor;
    }
    fallo = "no end";
    return std::nullopt;
  }

  static std::string Muestra(const std::optional<std::string>& v) {
    if (!v) return "NULL";
    return "[" + Hex(v->substr(0, 40), false) + (v->size() > 40 ? "..." : "") + "] (" + std::to_string(v->size()) +
           " bytes)";
  }

  std::vector<EntornoBaseDatos::Columna> columnas_;
  std::vector<std::vector<EntornoBaseDatos::Valor>> filas_;
};

TEST_F(CasosValores, CadaValorComoLoGuardaElServidor) {
  const platform::ManejadorSql s = Lectura();
  std::int16_t columnas = 0;
  ASSERT_EQ(Odbc().SQLNumResultCols(s, columnas), platform::kSQL_SUCCESS);
  ASSERT_EQ(columnas, static_cast<std::int16_t>(columnas_.size()));
  // The C type of each column, from its SQL type as the component chooses it.
  std::vector<std::int16_t> tiposC;
  for (std::uint16_t c = 1; c <= columnas_.size(); ++c) {
    std::string nombre;
    std::int16_t tipo = 0;
    ASSERT_EQ(Odbc().SQLDescribeCol(s, c, nombre, tipo), platform::kSQL_SUCCESS);
    EXPECT_EQ(nombre, columnas_[c - 1u].declaracion.substr(0, columnas_[c - 1u].declaracion.find(' ')));
    const std::string& d = columnas_[c - 1u].declaracion;
    // Bytes are described as bytes, numbers and dates never: a column of
    // text may be either (the server sends text without a character set to
    // a reading connection).
    if (d.find("BLOB") != std::string::npos || d.find("BINARY") != std::string::npos) {
      EXPECT_TRUE(platform::SqlBinario(tipo)) << d << ": " << tipo;
    } else if (d.find("TEXT") == std::string::npos && d.find("CHAR") == std::string::npos) {
      EXPECT_FALSE(platform::SqlBinario(tipo)) << d << ": " << tipo;
    }
    tiposC.push_back(platform::SqlBinario(tipo) ? platform::kSQL_C_BINARY : platform::kSQL_C_CHAR);
  }
  // Rows in the order they were put (a MyISAM table without deletions).
  for (std::size_t f = 0; f < filas_.size(); ++f) {
    ASSERT_EQ(Odbc().SQLFetch(s), platform::kSQL_SUCCESS) << "row " << f;
    for (std::uint16_t c = 1; c <= columnas_.size(); ++c) {
      for (const std::intptr_t tamano : {std::intptr_t{7}}) {
        std::string fallo;
        const std::optional<std::string> visto = LeeValor(s, c, tiposC[c - 1u], tamano, fallo);
        EXPECT_EQ(fallo, "") << "row " << f << ", " << columnas_[c - 1u].declaracion;
        EXPECT_EQ(visto, filas_[f][c - 1u].bytes)
            << "row " << f << ", " << columnas_[c - 1u].declaracion << ": " << Muestra(visto) << " against "
            << Muestra(filas_[f][c - 1u].bytes);
      }
    }
  }
  EXPECT_EQ(Odbc().SQLFetch(s), platform::kSQL_NO_DATA);
}

// The C types on bytes and on text: SQL_C_BINARY gives a column of bytes as
// it is; SQL_C_CHAR gives text as it is, and a column of bytes as two
// hexadecimal digits a byte (the ODBC reference, "Converting Data from SQL to
// C Data Types": binary to SQL_C_CHAR), which is why the component reads such
// a column as SQL_C_BINARY.
TEST_F(CasosValores, TiposDeC) {
  struct Caso {
    const char* que;
    std::uint16_t columna;
    std::int16_t tipoC;
    std::string windows;
    std::optional<RarezaOdbc> wine = std::nullopt;
    std::string segunWine = "";
  };
  const Caso casos[] = {
      {"BLOB as SQL_C_BINARY", 4, platform::kSQL_C_BINARY, TodosLosBytes()},
      {"BLOB as SQL_C_CHAR", 4, platform::kSQL_C_CHAR, Hex(TodosLosBytes(), false),
       RarezaOdbc{"under Wine the host's MariaDB Connector/ODBC gives the bytes of a binary column to SQL_C_CHAR "
                  "as they are, not as hexadecimal digits",
                  {platform::kSQL_SUCCESS, ""}},
       TodosLosBytes()},
      {"latin1 text as SQL_C_CHAR", 2, platform::kSQL_C_CHAR, "a\xF1o\xD1"},
      {"latin1 text as SQL_C_BINARY", 2, platform::kSQL_C_BINARY, "a\xF1o\xD1"},
      {"DECIMAL as SQL_C_CHAR", 6, platform::kSQL_C_CHAR, "12.30"},
  };
  for (const Caso& c : casos) {
    const platform::ManejadorSql s = Lectura();
    ASSERT_EQ(Odbc().SQLFetch(s), platform::kSQL_SUCCESS);
    std::string fallo;
    const std::optional<std::string> visto = LeeValor(s, c.columna, c.tipoC, 4096, fallo);
    const bool rareza = c.wine && e->BajoWine();
    if (rareza) std::cout << "[ quirk    ] " << c.que << ": " << c.wine->porque << "\n";
    EXPECT_EQ(fallo, "") << c.que;
    EXPECT_EQ(visto, rareza ? c.segunWine : c.windows) << c.que << ": " << Muestra(visto);
  }
}

// A value of bytes longer than the buffer, as SQL_C_BINARY: every piece but
// the last fills the buffer (no NUL), SQL_SUCCESS_WITH_INFO with 01004 and the
// length still to give; the last SQL_SUCCESS; then SQL_NO_DATA.
TEST_F(CasosValores, BytesEnTrozos) {
  const platform::ManejadorSql s = Lectura();
  ASSERT_EQ(Odbc().SQLFetch(s), platform::kSQL_SUCCESS);
  constexpr std::intptr_t kTamano = 100;
  std::string valor;
  for (std::intptr_t dado = 0; dado <= 256; dado += kTamano) {
    char buf[kTamano];
    std::intptr_t indicador = 0;
    const std::int16_t r = Odbc().SQLGetData(s, 4, platform::kSQL_C_BINARY, buf, kTamano, indicador);
    if (dado + kTamano < 256) {
      EXPECT_EQ(r, platform::kSQL_SUCCESS_WITH_INFO) << "at " << dado;
      EXPECT_EQ(Respuesta(r, platform::kSQL_HANDLE_STMT, s).estado, "01004") << "at " << dado;
      EXPECT_EQ(indicador, 256 - dado) << "at " << dado;
      valor.append(buf, kTamano);
    } else {
      EXPECT_EQ(r, platform::kSQL_SUCCESS) << "at " << dado;
      EXPECT_EQ(indicador, 256 - dado) << "at " << dado;
      valor.append(buf, static_cast<std::size_t>(256 - dado));
      break;
    }
  }
  EXPECT_EQ(valor, TodosLosBytes());
  char buf[kTamano];
  std::intptr_t indicador = 0;
  EXPECT_EQ(Odbc().SQLGetData(s, 4, platform::kSQL_C_BINARY, buf, kTamano, indicador), platform::kSQL_NO_DATA);
}

// A TIMESTAMP's date and time in digits, "DATE_FORMAT(`c`,'%Y%m%d%H%i%s')", as
// the reading selects it: its 14 digits, the zero one 14 zeros, a text no
// driver takes for a TIMESTAMP to rewrite (MyODBC 3.51 rewrites a TIMESTAMP's
// text that is not 19 characters long, driver/results.c); and the numbers,
// "`c`+0": a TIMESTAMP's 14 digits on a server of today (the zero one 0; a 4.0
// server gives only the digits its display width shows, which the fake's
// 4.0 mode plays), a FLOAT's whole value, where its own text has 6
// significant digits on the old server.
TEST_F(CasosValores, NumerosDeMarcasYFlotantes) {
  using C = EntornoBaseDatos::Columna;
  using V = EntornoBaseDatos::Valor;
  e->PonBase(kBaseValores, {"valores", "marcas"});
  e->PonTabla(kBaseValores, "marcas", {C{"id INT", 4}, C{"ts TIMESTAMP NULL DEFAULT NULL", 93}, C{"f FLOAT", 7}},
              {{V{"1", "1"}, V{"'2004-01-02 03:04:05'", "2004-01-02 03:04:05"}, V{"21666.66", "21666.66"}},
               {V{"2", "2"}, V{"'0000-00-00 00:00:00'", "0000-00-00 00:00:00"}, V{"1.5", "1.5"}},
               {V{"3", "3"}, V{"NULL", std::nullopt}, V{"NULL", std::nullopt}}});
  const platform::ManejadorSql s = Lectura(
      "SELECT `id`, `ts`+0 AS `ts`, `f`+0 AS `f`, DATE_FORMAT(`ts`,'%Y%m%d%H%i%s') AS `d` FROM `marcas` ORDER BY `id`");
  const std::vector<std::vector<std::optional<std::string>>> esperadas = {
      {"1", "20040102030405", "21666.66015625", "20040102030405"},
      {"2", "0", "1.5", "00000000000000"},
      {"3", std::nullopt, std::nullopt, std::nullopt}};
  for (const auto& fila : esperadas) {
    ASSERT_EQ(Odbc().SQLFetch(s), platform::kSQL_SUCCESS);
    for (std::uint16_t c = 1; c <= fila.size(); ++c) {
      std::string fallo;
      const std::optional<std::string> visto = LeeValor(s, c, platform::kSQL_C_CHAR, 64, fallo);
      EXPECT_EQ(fallo, "") << "column " << c;
      EXPECT_EQ(visto, fila[c - 1u]) << "row " << *fila[0] << ", column " << c << ": " << Muestra(visto);
    }
  }
  EXPECT_EQ(Odbc().SQLFetch(s), platform::kSQL_NO_DATA);
}

}  // namespace calverin::pruebas
