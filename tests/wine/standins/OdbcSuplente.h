// What the stand-ins that talk to the test server share: the connection over
// ODBC (plain ANSI entry points: Wine's odbc32 aborts on the ...A names), the
// server's messages, a column read whole, and the standard handles.
//
// The server: driver "MySQL ODBC 3.51 Driver", 127.0.0.1, the port of the
// command line (--port=N, -P N, -PN), else of CALVERIN_PUERTO, else 3306;
// user root without a password; latin1 as the connection's character set,
// as the old server keeps its texts.
#pragma once

#include <windows.h>

#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace suplente {

inline void Escribe(HANDLE h, const std::string& s) {
  const char* p = s.data();
  size_t falta = s.size();
  while (falta > 0) {
    DWORD escritos = 0;
    const DWORD bloque = falta > (1u << 20) ? (1u << 20) : static_cast<DWORD>(falta);
    if (!WriteFile(h, p, bloque, &escritos, nullptr) || escritos == 0) return;
    p += escritos;
    falta -= escritos;
  }
}

// A message line on the standard error, CR LF at its end.
inline void Error(const std::string& s) { Escribe(GetStdHandle(STD_ERROR_HANDLE), s + "\r\n"); }

// The diagnostics of a handle, as one line: "(state) native: text; ...".
inline std::string Diagnostico(SQLSMALLINT tipo, SQLHANDLE h, SQLINTEGER* primerNativo = nullptr) {
  std::string r;
  for (SQLSMALLINT i = 1; i <= 10; ++i) {
    SQLCHAR estado[6] = {};
    SQLINTEGER nativo = 0;
    SQLCHAR texto[1024] = {};
    SQLSMALLINT largo = 0;
    const SQLRETURN x = SQLGetDiagRec(tipo, h, i, estado, &nativo, texto, sizeof texto, &largo);
    if (!SQL_SUCCEEDED(x)) break;
    if (i == 1 && primerNativo) *primerNativo = nativo;
    if (!r.empty()) r += "; ";
    r += std::to_string(nativo) + " (" + reinterpret_cast<char*>(estado) + "): " + reinterpret_cast<char*>(texto);
  }
  return r.empty() ? "sin detalle del controlador" : r;
}

// The port: the command line's --port=N / -P N / -PN, else CALVERIN_PUERTO, else 3306.
inline std::string Puerto(int argc, char** argv) {
  std::string puerto = "3306";
  if (const char* e = std::getenv("CALVERIN_PUERTO"); e && *e) puerto = e;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--port=", 0) == 0) puerto = a.substr(7);
    else if (a == "-P" && i + 1 < argc) puerto = argv[++i];
    else if (a.rfind("-P", 0) == 0 && a.size() > 2) puerto = a.substr(2);
  }
  return puerto;
}

// A stop that a test arms from outside: with CALVERIN_PAUSAS naming a folder,
// a stand-in that reaches the point P and finds the file "pausa-P" there
// renames it "en-pausa-P" (one process wins the rename) and waits until that
// file is gone. A test thus holds a dump or a restore at a known place, sees
// it held, and lets it go on. Without the variable nothing stops.
inline void Pausa(const std::string& punto) {
  const char* carpeta = std::getenv("CALVERIN_PAUSAS");
  if (!carpeta || !*carpeta) return;
  const std::string armada = std::string(carpeta) + "\\pausa-" + punto;
  const std::string tomada = std::string(carpeta) + "\\en-pausa-" + punto;
  if (!MoveFileA(armada.c_str(), tomada.c_str())) return;
  while (GetFileAttributesA(tomada.c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(100);
}

class Conexion {
 public:
  ~Conexion() {
    if (dbc_) {
      if (conectada_) SQLDisconnect(dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  // Connects; false with the reason in error.
  bool Abre(const std::string& puerto, std::string& error) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
      error = "no se pudo crear el entorno ODBC";
      return false;
    }
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
      error = "no se pudo crear la conexión ODBC";
      return false;
    }
    std::string cadena = "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=" + puerto +
                         ";UID=root;PWD=;CHARSET=latin1;";
    const SQLRETURN r = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(&cadena[0]), SQL_NTS, nullptr, 0,
                                         nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
      error = "no se pudo conectar con el servidor en 127.0.0.1:" + puerto + ": " + Diagnostico(SQL_HANDLE_DBC, dbc_);
      return false;
    }
    conectada_ = true;
    // The MariaDB driver refuses SET NAMES: the character set comes from
    // CHARSET above, and is checked here.
    std::string juegos;
    if (!Valores("SELECT CONCAT_WS(',', @@character_set_client, @@character_set_connection, "
                 "@@character_set_results)",
                 juegos, error)) {
      return false;
    }
    if (juegos != "latin1,latin1,latin1") {
      error = "la conexión no quedó en latin1 (cliente, conexión, resultados: " + juegos + ")";
      return false;
    }
    return true;
  }

  // The first column of the first row of a query, as text.
  bool Valores(const std::string& sql, std::string& valor, std::string& error) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
      error = Diagnostico(SQL_HANDLE_DBC, dbc_);
      return false;
    }
    std::string texto = sql;
    bool bien = SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(&texto[0]), SQL_NTS)) &&
                SQL_SUCCEEDED(SQLFetch(st));
    if (bien) {
      char v[256] = {};
      SQLLEN ind = 0;
      bien = SQL_SUCCEEDED(SQLGetData(st, 1, SQL_C_CHAR, v, sizeof v, &ind));
      valor = (bien && ind != SQL_NULL_DATA) ? v : "";
    }
    if (!bien) error = sql + ": " + Diagnostico(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return bien;
  }

  // Runs a statement that gives no rows (or whose rows nobody reads).
  bool Ejecuta(const std::string& sql, std::string& error, SQLINTEGER* nativo = nullptr) {
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &st))) {
      error = Diagnostico(SQL_HANDLE_DBC, dbc_, nativo);
      return false;
    }
    std::string texto = sql;
    const SQLRETURN r = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(&texto[0]), static_cast<SQLINTEGER>(texto.size()));
    bool bien = SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
    if (!bien) error = Diagnostico(SQL_HANDLE_STMT, st, nativo);
    if (bien) {
      // Every result the statement gave is let go.
      while (SQL_SUCCEEDED(SQLMoreResults(st))) {
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return bien;
  }

  SQLHDBC dbc() const { return dbc_; }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool conectada_ = false;
};

// A statement with rows, read forward.
class Consulta {
 public:
  explicit Consulta(const Conexion& c) { SQLAllocHandle(SQL_HANDLE_STMT, c.dbc(), &st_); }
  ~Consulta() {
    if (st_) SQLFreeHandle(SQL_HANDLE_STMT, st_);
  }
  bool Ejecuta(const std::string& sql, std::string& error) {
    if (!st_) {
      error = "no se pudo crear la sentencia";
      return false;
    }
    std::string texto = sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(st_, reinterpret_cast<SQLCHAR*>(&texto[0]), SQL_NTS))) {
      error = sql + ": " + Diagnostico(SQL_HANDLE_STMT, st_);
      return false;
    }
    SQLSMALLINT n = 0;
    SQLNumResultCols(st_, &n);
    columnas_ = n;
    return true;
  }
  int columnas() const { return columnas_; }
  // The next row: 1, none left: 0, error: -1.
  int Siguiente(std::string& error) {
    const SQLRETURN r = SQLFetch(st_);
    if (r == SQL_NO_DATA) return 0;
    if (SQL_SUCCEEDED(r)) return 1;
    error = Diagnostico(SQL_HANDLE_STMT, st_);
    return -1;
  }
  // The SQL type of a column (1-based).
  SQLSMALLINT Tipo(int columna) {
    SQLCHAR nombre[256];
    SQLSMALLINT largo = 0, tipo = 0, decimales = 0, nulos = 0;
    SQLULEN tamano = 0;
    SQLDescribeCol(st_, static_cast<SQLUSMALLINT>(columna), nombre, sizeof nombre, &largo, &tipo, &tamano,
                   &decimales, &nulos);
    return tipo;
  }
  // A column of the current row read whole, as bytes (tipoC SQL_C_BINARY) or as
  // text (SQL_C_CHAR); false for NULL. An error leaves its reason in error.
  bool Valor(int columna, SQLSMALLINT tipoC, std::string& valor, std::string& error) {
    valor.clear();
    error.clear();
    char bloque[65536];
    for (;;) {
      SQLLEN ind = 0;
      const SQLRETURN r = SQLGetData(st_, static_cast<SQLUSMALLINT>(columna), tipoC, bloque, sizeof bloque, &ind);
      if (r == SQL_NO_DATA) return true;
      if (!SQL_SUCCEEDED(r)) {
        error = Diagnostico(SQL_HANDLE_STMT, st_);
        return true;
      }
      if (ind == SQL_NULL_DATA) return false;
      const size_t util = tipoC == SQL_C_CHAR ? sizeof bloque - 1 : sizeof bloque;
      size_t n = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > util) ? util : static_cast<size_t>(ind);
      valor.append(bloque, n);
      if (r == SQL_SUCCESS) return true;  // all of it
      // SQL_SUCCESS_WITH_INFO: truncated (01004), more follows.
      if (ind != SQL_NO_TOTAL && static_cast<size_t>(ind) <= util) return true;
    }
  }

 private:
  SQLHSTMT st_ = SQL_NULL_HSTMT;
  int columnas_ = 0;
};

}  // namespace suplente
