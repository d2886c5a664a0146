// The database component "VX.BasesDD" and the record sets it hands out, our
// own over ODBC: AbrirBdD opens a connection to one database of the local
// server, CierraBdD closes it; a connection runs a statement and returns a
// record set that is read forward, row by row, by column number.
//
// The connection goes to the server as root, without a password, through the
// installed MySQL ODBC driver. Driver, server and port are read from section
// [BaseDatos] of the settings file:
//   Controlador  the ODBC driver's name   (default "MySQL ODBC 3.51 Driver")
//   Servidor     host name or address      (default "127.0.0.1")
//   Puerto       TCP port                  (default "3306")
// An empty or missing key takes its default. No password is read or stored.
//
// Errors are calverin::ErrorEjecucion, with the server's own number for the
// error in Nativo() when the driver gave one:
//   -2147217900  a statement that the server rejects (the server's message)
//   -2147467259  a connection that cannot be made, a statement or a row
//                lost with the connection (SQLSTATE 08...), or a row that
//                cannot be read (the driver's message)
//   429          the component cannot be created (no ODBC environment)
//   3021         no current row (the record set is past its last row)
//   3265         a column that the row does not have
//   3704         a record set that is closed (no rows, or its connection has
//                been closed)
//   3709         a connection that was never opened, or has been closed
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/BaseDatos.h"
#include "platform/Error.h"

namespace calverin {

constexpr std::int32_t kErrorComando = -2147217900;
constexpr std::int32_t kErrorConexion = -2147467259;
constexpr std::int32_t kErrorSinRegistroActual = 3021;
constexpr std::int32_t kErrorElementoNoEncontrado = 3265;
constexpr std::int32_t kErrorObjetoCerrado = 3704;
constexpr std::int32_t kErrorConexionNoValida = 3709;

// The server's own numbers (ErrorEjecucion::Nativo) for what is not there.
constexpr std::int32_t kNativoBaseDesconocida = 1049;   // ER_BAD_DB_ERROR
constexpr std::int32_t kNativoTablaDesconocida = 1146;  // ER_NO_SUCH_TABLE

// Where and how the component connects.
struct ConfiguracionBdD {
  std::wstring controlador = L"MySQL ODBC 3.51 Driver";
  std::wstring servidor = L"127.0.0.1";
  std::wstring puerto = L"3306";
  // A connection that reads whole tables (LeeValoresTabla): the rows come
  // from the server as they are read, not held by the driver, and every value
  // as the bytes the server keeps (see kOpcionesFlujo).
  bool flujo = false;
};

// What a reading connection adds to its connection string:
//  - OPTION=3145728: bits 1048576 (FLAG_NO_CACHE: the driver does not keep
//    the result, it reads it from the server row by row, mysql_use_result)
//    and 2097152 (FLAG_FORWARD_CURSOR: forward-only cursors, which that
//    needs), in MyODBC 3.51 and in Connector/ODBC; MariaDB Connector/ODBC
//    streams with them from 3.1.17 (older ones keep the whole result);
//  - CHARSET=binary: the server sends each text as the bytes it keeps,
//    converted to no character set (a server of 4.0 never converts; a newer
//    one otherwise sends latin1 text in the connection's character set).
constexpr const wchar_t* kOpcionesFlujo = L"OPTION=3145728;CHARSET=binary;";

// The settings of section [BaseDatos] of the settings file, each key trimmed
// and replaced by its default when empty.
ConfiguracionBdD LeeConfiguracionBdD(std::wstring archivoIni);

// The ODBC connection string for one database. Each value that holds a
// character with a meaning in connection strings (";", "{", "}", "=" or
// blanks around it) is written in braces, so that no value can add an
// attribute of its own.
std::wstring CadenaConexion(const ConfiguracionBdD& config, const std::wstring& base);

// Receives the values of a table's rows, one after another, each as the
// bytes the server sent (in pieces), or NULL.
class ReceptorValores {
 public:
  virtual ~ReceptorValores() = default;
  // The result's columns, before its first row; raising here ends the
  // reading with that error.
  virtual void Columnas(const std::vector<std::wstring>& nombres) { (void)nombres; }
  virtual void Bytes(const char* p, std::size_t n) = 0;  // more bytes of the current value
  virtual void FinValor() = 0;                           // the current value is whole
  virtual void Nulo() = 0;                               // the next value is NULL
  virtual void FinFila() = 0;                            // the row is whole
};

// The rows read so far of the table being read (called every
// kFilasPorAviso rows, and once at the end with them all).
using AvisoFilas = std::function<void(std::int64_t filas)>;
constexpr std::int64_t kFilasPorAviso = 1000;

// A name as an identifier in a statement: in backquotes, each backquote
// doubled, so that no name can add to the statement.
std::wstring IdentificadorSql(const std::wstring& nombre);
// A count as the server gives it: digits only; 13 (type mismatch) otherwise.
std::int64_t CuentaSql(const std::wstring& texto);

namespace detalle {
struct Entorno;
struct EstadoConexion;
struct EstadoRegistros;
}  // namespace detalle

class RecordSet;
class Conexion;
class ReceptorValores;

// One field of the current row.
class Campo {
 public:
  // The field's value as text (a NULL reads as the empty text). Read once
  // from the server and kept for the row.
  std::wstring Value() const;

 private:
  friend class RecordSet;
  Campo(std::shared_ptr<detalle::EstadoRegistros> r, std::int16_t indice) : r_(std::move(r)), indice_(indice) {}
  std::shared_ptr<detalle::EstadoRegistros> r_;
  std::int16_t indice_;
};

// A forward-only record set. A record set that was never assigned, that
// comes from a statement without rows, or whose connection has been closed is
// closed: every operation on it raises 3704. Rows are fetched as they are
// needed, so the end is known (and a failure to read the next row shows) at
// the first EOF test or read after a move. After such a failure the record
// set is past its end.
class RecordSet {
 public:
  RecordSet() = default;

  // True when the record set is past its last row. (The name EOF belongs to
  // the C library's macro, hence the spelling.)
  bool Eof();
  // Field indice (from 0) of the current row.
  Campo Fields(std::int16_t indice);
  // On to the next row.
  void MoveNext();

 private:
  friend class Conexion;
  friend std::int64_t LeeValoresTabla(Conexion&, const std::wstring&, ReceptorValores&, const AvisoFilas&);
  explicit RecordSet(std::shared_ptr<detalle::EstadoRegistros> r) : r_(std::move(r)) {}
  std::shared_ptr<detalle::EstadoRegistros> r_;
};

// A connection variable. Copies share the same connection.
class Conexion {
 public:
  Conexion() = default;
  // Runs the statement and returns its rows.
  RecordSet Execute(const std::wstring& sentencia);
  bool Abierta() const;

 private:
  friend class BasesDD;
  friend std::int64_t LeeValoresTabla(Conexion&, const std::wstring&, ReceptorValores&, const AvisoFilas&);
  std::shared_ptr<detalle::EstadoConexion> c_;
};

// The component. Creating it raises 429 when no ODBC environment can be had.
class BasesDD {
 public:
  explicit BasesDD(ConfiguracionBdD config = {});

  // Closes whatever connection the variable holds and opens one to the
  // database. True when it opened. When it does not, the variable holds a
  // closed connection that remembers why: executing on it raises that error.
  bool AbrirBdD(const std::wstring& base, Conexion& conexion);
  // Closes the variable's connection (its record sets close with it).
  void CierraBdD(Conexion& conexion);

 private:
  ConfiguracionBdD config_;
  std::shared_ptr<detalle::Entorno> entorno_;
};

// The rows of the table on the connection's database (SELECT COUNT(*)).
// Raises the statement's error, or 13 for an answer that is not a count.
std::int64_t CuentaFilas(Conexion& cn, const std::wstring& tabla);
// The first column of every row of the statement, in order (the names that
// "Show tables" lists). Raises the first error.
std::vector<std::wstring> PrimeraColumna(Conexion& cn, const std::wstring& sentencia);

// A column as the reading selects it, from its name and its type as SHOW
// COLUMNS gives it: a TIMESTAMP as its whole date and time in digits,
// "DATE_FORMAT(`c`,'%Y%m%d%H%i%s') AS `c`"; a FLOAT that the old server
// prints with 6 significant digits (FlotanteSimple) as its number, "`c`+0 AS
// `c`"; any other as itself, "`c`". The MyODBC 3.51 drivers rewrite the text
// of a TIMESTAMP column that is not 19 characters long (driver/results.c,
// sql_get_data, SQL_C_CHAR): a 4.0 server shows TIMESTAMP(M) as M digits,
// which the driver turns into "YYYY-MM-DD hh:mm:ss", a zero one into NULL and
// widths 4 and 2 into text read past the value. A function's text is no
// TIMESTAMP to the driver, and DATE_FORMAT works from the time the server
// keeps (4.0's Field_timestamp::get_date), not from the display width, which
// its number does follow (Field_timestamp::val_int: a TIMESTAMP(8)+0 is its
// 8 digits, a TIMESTAMP(6)+0 of 2004 loses its leading zero); the zero one is
// "00000000000000" on 4.0, 5.1 and MariaDB alike. A plain FLOAT's number is
// the value the server keeps, where its text has 6 digits.
std::wstring ColumnaDeLectura(const std::wstring& nombre, const std::wstring& tipo);

// Streams every row of the table on the connection (opened with flujo) to
// the receptor, each value whole however long, in pieces of at most 64 KiB.
// A column of bytes (SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY) is read as
// SQL_C_BINARY, its bytes as they are; any other as SQL_C_CHAR, which the
// ODBC reference defines as the value's text (numbers and dates as their
// digits) and the driver gives as the server sent it. Returns the rows read;
// the receptor sees the columns once, then every row, in no fixed order.
//
// The select list comes from "SHOW COLUMNS FROM `tabla`", each column as
// ColumnaDeLectura gives it ("*" when every column is read as itself). A
// table the server says one chunk holds ("SHOW TABLE STATUS LIKE 'tabla'":
// Data_length and 64 bytes for each of its Rows, at most 8 MiB) is read in
// one "SELECT list FROM `tabla`". Any other (larger, or of a size the
// server does not tell, or of a name with other characters than letters,
// digits, "_" and "$") is read in chunks, each a statement of its own, so that
// a driver that keeps a whole result (whatever flujo asks) never holds more
// than one chunk: the primary key from "SHOW KEYS FROM `tabla`" and its
// columns' types from SHOW COLUMNS; with an integer key, "SELECT list FROM
// `tabla` [WHERE (k1 > v1) OR (k1 = v1 AND k2 > v2) ...] ORDER BY k1, k2
// LIMIT n", each chunk after the last key read; otherwise "SELECT list FROM
// `tabla` [ORDER BY the key] LIMIT offset, n". The first chunk is of 100
// rows, each next one of about 8 MiB at the rows' average size so far (1 to
// 100,000 rows).
//
// Raises the statements' errors (SHOW TABLE STATUS, SHOW KEYS and SHOW
// COLUMNS too),
// -2147467259 for a row or value that cannot be read (a link lost on the
// way), and 13 for what cannot be read in chunks (a key value that is not an
// integer's digits, the columns changed between chunks); the receptor then
// holds the rows before it and part of the one being read.
std::int64_t LeeValoresTabla(Conexion& cn, const std::wstring& tabla, ReceptorValores& receptor,
                             const AvisoFilas& aviso = {});

// Walks a record set row by row to its end, for a reader that tells errors and
// goes on. fila does the current row's work and returns false to end the walk
// there. A failure to tell the end, or to move on, goes to avisa and the walk
// goes on; but a row at which neither the end could be told nor the next row
// reached ends it: such a record set has nothing more to give.
void RecorreRegistros(RecordSet& rs, const std::function<bool()>& fila,
                      const std::function<void(const ErrorEjecucion&)>& avisa);

}  // namespace calverin
