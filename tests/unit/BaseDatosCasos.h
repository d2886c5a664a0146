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
};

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

}  // namespace calverin::pruebas
