// ODBC and a database server in memory: the driver manager's handles and their
// order of use, the installed drivers, one server with its databases and
// tables (listed in the order they were added, as the tests want them), the
// two SHOW statements and any other statement a test accepts, and switches
// that make a call fail with a given diagnostic.
//
// It answers as the driver manager and the MySQL ODBC 3.51 driver do: a
// wrong driver name is IM002, a server that does not answer 2003 ("Can't
// connect"), an unknown database 1049, a statement the server does not know
// 1064; a handle used out of order is HY010; SQLGetData gives a long value in
// pieces (01004) and then SQL_NO_DATA; a column that is not there is 07009.
// "SELECT * FROM `tabla`" gives the table's columns and rows as a test put
// them (contenidos), each value the bytes the server holds: SQL_C_BINARY
// gives them as they are, SQL_C_CHAR too for a text column and, for a column
// of bytes (SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY), as two
// hexadecimal digits a byte, as the ODBC reference converts binary data to
// text ("Converting Data from SQL to C Data Types", binary to SQL_C_CHAR).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/BaseDatos.h"

namespace calverin::fakes {

class FakeBaseDatos : public platform::BaseDatos {
 public:
  enum class Llamada { AllocHandle, DriverConnect, ExecDirect, Fetch, GetData };

  struct Diagnostico {
    std::string estado;   // SQLSTATE
    std::int32_t nativo;  // the server's error number
    std::string mensaje;
  };

  // --- The world -----------------------------------------------------------------------------
  std::set<std::string> controladores{"MySQL ODBC 3.51 Driver"};
  // Where the server listens ("localhost" also reaches 127.0.0.1), and
  // whether it runs.
  std::string servidor = "127.0.0.1";
  std::string puerto = "3306";
  bool enMarcha = true;
  std::string claveRoot;  // root's password: none
  // What "SELECT VERSION()" and "SHOW VARIABLES LIKE 'datadir'" (Variable_name,
  // Value) give, as a statement of respuestas does not. By default the
  // customers' old server: 4.0.16 for Windows ("-nt", sql/mysqld.cc: the
  // server's name suffix) in its default folder. Its data folder is the one
  // mysqld made absolute and ended with the folder separator
  // (convert_dirname in mysqld.cc's fix_paths: "c:\mysql\data\"); a
  // MariaDB server gives "/var/lib/mysql/", with its slash, alike.
  std::string version = "4.0.16-nt";
  std::string datadir = "c:\\mysql\\data\\";
  // Statements that the server runs without returning rows (compared without
  // regard to case), besides "Show databases" and "Show tables".
  std::set<std::string> otrasSentencias;
  // Statements that return rows (compared as otrasSentencias are, on any
  // database): each row's columns separated by tabs; the statement has as
  // many columns as the first row (a column past them is 07009).
  std::map<std::string, std::vector<std::string>> respuestas;
  // The rows of each table ("base.tabla"), as "SELECT COUNT(*) FROM `tabla`"
  // gives them on a connection to the database (names in any case); a table
  // not named has none. "DROP DATABASE `base`" drops it.
  std::map<std::string, std::int64_t> filas;
  // Accounts ("user@host") that hold every privilege on everything. An
  // accepted "GRANT ALL PRIVILEGES ON *.* TO 'u'@'h' ..." adds one; "SHOW
  // GRANTS FOR 'u'@'h'" lists it, or is refused (1141) for an account
  // without grants.
  std::set<std::string> concedidos;
  // The triggers and stored routines of each database ("base"): on a
  // connection to it "SHOW TRIGGERS" lists its triggers (the name first), and
  // "SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE
  // ROUTINE_SCHEMA = DATABASE()" its routines ("PROCEDURE\tnombre",
  // "FUNCTION\tnombre"). A 4.0 server (controlador351) knows neither: the
  // first is a syntax error (1064), the second a table that is not there
  // (1146), as 4.0 answers a name of a database it does not have.
  std::map<std::string, std::vector<std::string>> disparadores;
  std::map<std::string, std::vector<std::string>> rutinas;
  // The customers' world: a 4.0 server read through MyODBC 3.51. A
  // TIMESTAMP(M) column (tipo "timestamp(8)") shows its first M digits and a
  // FLOAT (tipo "float") 6 significant digits of the value the row holds; the
  // driver rewrites a TIMESTAMP's text that is not 19 characters long for
  // SQL_C_CHAR and SQL_C_BINARY (driver/results.c: "YYYY-MM-DD hh:mm:ss", a
  // zero month as SQL_NULL_DATA, widths 4 and 2 read past the value).
  // Without it the server and driver of today: each value as the row holds it.
  // Either way "`c`+0" gives a TIMESTAMP's 14 digits as a number (0 for the
  // zero one) and a FLOAT's value in full.
  bool controlador351 = false;

  // The columns and rows of tables ("base.tabla"), for "SELECT * FROM
  // `tabla`" or "SELECT `a`, `b`+0 AS `b` FROM `tabla`"; a table listed in its
  // database but not here has one column "id" (SQL_INTEGER) and no rows. A
  // value is its bytes as the server stores them (a TIMESTAMP's 14 digits, in
  // any form; a FLOAT's value as inserted), or NULL. The
  // reading in chunks is answered too: "SELECT list FROM `tabla` [WHERE (`a` >
  // 1) OR (`a` = 1 AND `b` > -2) ...] [ORDER BY `a`, `b`] [LIMIT [o, ]n]"
  // (integers compared as numbers, any other value as its bytes; without
  // ORDER BY the rows in their order here), "SHOW KEYS FROM `tabla`" (the
  // primary key, then the other indexes) and "SHOW COLUMNS FROM `tabla`"
  // (each column's type as the server words it: tipo, or one that fits
  // tipoSql).
  struct Columna {
    std::string nombre;
    std::int16_t tipoSql;
    std::string tipo;  // "int(11) unsigned", "varchar(20)"...
  };
  struct Contenido {
    std::vector<Columna> columnas;
    std::vector<std::vector<std::optional<std::string>>> filas;
    std::vector<std::string> clave;  // the primary key's columns, in order
    std::map<std::string, std::vector<std::string>> indices;  // other unique indexes
    // The Data_length SHOW TABLE STATUS gives (none: its values' bytes; -1:
    // NULL, as for a view).
    std::optional<std::int64_t> datos;
  };
  std::map<std::string, Contenido> contenidos;

  // The server as installed: the databases "mysql" (with its grant tables)
  // and "test" (empty).
  FakeBaseDatos();

  // A database with its tables, in listing order; a database added again
  // keeps its place and takes the new tables.
  void PonBase(const std::string& nombre, const std::vector<std::string>& tablas = {});

  // The call fails with the diagnostic: a DriverConnect to that database, an
  // ExecDirect of that statement, a Fetch of row fila (from 0; the fetch past
  // the last row is the row after it) or a GetData on row fila of that
  // statement. Empty base or sentencia, or fila -1: any. veces: how many
  // times (-1: from now on).
  void Falla(Llamada llamada, Diagnostico diagnostico, const std::string& base = "",
             const std::string& sentencia = "", int fila = -1, int veces = -1);

  // Diagnostics as the driver words them.
  Diagnostico NoConecta() const;
  static Diagnostico ConexionPerdida();

  // --- What happened ----------------------------------------------------------------------------
  std::vector<std::string> cadenas;  // every connection string, in order
  struct Ejecutada {
    std::string base;
    std::string sentencia;
  };
  std::vector<Ejecutada> ejecutadas;  // every SQLExecDirect that reached the server
  int ManejadoresVivos() const { return static_cast<int>(manejadores_.size()); }
  int ConexionesVivas() const;

  // --- The port ------------------------------------------------------------------------------
  std::int16_t SQLAllocHandle(std::int16_t tipo, platform::ManejadorSql padre, platform::ManejadorSql& nuevo) override;
  std::int16_t SQLSetEnvAttr(platform::ManejadorSql entorno, std::int32_t atributo, std::intptr_t valor) override;
  std::int16_t SQLDriverConnect(platform::ManejadorSql conexion, const std::string& cadena) override;
  std::int16_t SQLExecDirect(platform::ManejadorSql sentencia, const std::string& texto) override;
  std::int16_t SQLNumResultCols(platform::ManejadorSql sentencia, std::int16_t& columnas) override;
  std::int16_t SQLDescribeCol(platform::ManejadorSql sentencia, std::uint16_t columna, std::string& nombre,
                              std::int16_t& tipoSql) override;
  std::int16_t SQLFetch(platform::ManejadorSql sentencia) override;
  std::int16_t SQLGetData(platform::ManejadorSql sentencia, std::uint16_t columna, std::int16_t tipoC, char* datos,
                          std::intptr_t tamano, std::intptr_t& indicador) override;
  std::int16_t SQLGetDiagRec(std::int16_t tipo, platform::ManejadorSql manejador, std::int16_t numero,
                             std::string& estado, std::int32_t& nativo, std::string& mensaje) override;
  std::int16_t SQLDisconnect(platform::ManejadorSql conexion) override;
  std::int16_t SQLFreeHandle(std::int16_t tipo, platform::ManejadorSql manejador) override;

 private:
  struct Manejador {
    std::int16_t tipo = 0;
    platform::ManejadorSql padre = 0;
    std::optional<Diagnostico> diagnostico;
    // environment
    bool version3 = false;
    // connection
    bool conectada = false;
    std::string base;
    // statement
    bool ejecutada = false;
    bool conFilas = false;           // the statement returns rows
    std::string texto;
    std::vector<std::string> filas;  // one column, or columnas separated by tabs
    int columnas = 1;
    std::optional<Contenido> tabla;  // or a table's columns and rows
    int fila = -1;                   // the current row; -1 before the first
    std::uint16_t columna = 0;       // the column being given
    std::size_t entregado = 0;       // bytes of the current value already given
    bool agotado = false;            // the whole value has been given
  };
  struct Regla {
    Llamada llamada;
    Diagnostico diagnostico;
    std::string base;
    std::string sentencia;
    int fila;
    int veces;
  };

  Manejador* Busca(platform::ManejadorSql h, std::int16_t tipo);
  std::int16_t Error(Manejador& m, Diagnostico d);
  const Regla* Aplica(Llamada llamada, const std::string& base, const std::string& sentencia, int fila);
  const std::vector<std::string>* Tablas(const std::string& base) const;
  std::string Prefijo() const;

  std::vector<std::pair<std::string, std::vector<std::string>>> bases_;
  std::map<std::string, std::size_t> indiceBases_;  // where each name stands in bases_
  std::map<platform::ManejadorSql, Manejador> manejadores_;
  std::vector<Regla> reglas_;
  platform::ManejadorSql siguiente_ = 0x1000;
};

}  // namespace calverin::fakes
