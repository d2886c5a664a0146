// The rows of each table in the dump, counted in the same reading that looks
// for the "create" lines: the rows of every INSERT statement, one for each
// parenthesised list of values (one-row and extended INSERTs alike), counted
// only when the statement ends with its ";", since the server restores
// nothing of a statement that was cut short.
//
// The values are read as the server reads them: strings in single or double
// quotes, with backslash escapes and doubled quotes, may hold parentheses,
// commas and semicolons. A statement is read as the dump program writes it:
// it starts a line ("INSERT [IGNORE] INTO" or "REPLACE [INTO]", the table's
// name, bare or in backquotes, optionally after its database's, an optional
// list of columns, "VALUES"), its lists of values may be spread over lines,
// but a line break inside one list, or anything but "," between lists, means
// the statement was broken off: its rows do not count. The database of a
// table named alone is the one of the last "USE" or "CREATE DATABASE" line.
//
// Asked for (digestos), the same reading also takes the digest of every
// table's values (Digesto.h): each row's values unescaped to the bytes the
// server reads them as (\0 \' \" \b \n \r \t \Z \\, \% and \_ with their
// backslash, any other escaped byte as itself, doubled quotes, unquoted
// numbers as their text, NULL, hex literals 0x... and X'...'), with the
// normal form of each column taken from the table's CREATE TABLE statement in
// the dump (read whole, over its lines, up to its ";"). A row counts in the
// digest exactly when it counts in the rows. A table's digest cannot be told
// (conocido false) when the dump has no readable CREATE TABLE for it before
// its rows, an INSERT names columns other than all of the table's in their
// order, or a value is none of the forms above (a function, a b'...' literal,
// an introducer); its rows are counted all the same.
//
// Memory holds the start of the current line (a few KB at most), the last
// statement's head, the CREATE TABLE being read, the counts and the columns'
// forms, never the dump nor a whole value.
//
// With the digests, the same reading also finds what the new server will
// refuse or change (Hallazgos.h): from each column's definition in the
// table's CREATE TABLE, the values its rule names (a decimal using the sign's
// place, a float past its (M,D), a negative in an unsigned column, a day past
// its month's end, ENUM's error value, 0 in an AUTO_INCREMENT column), counted
// in the rows that count and only in tables whose values can be told; from
// the CREATE TABLE itself, the names the new server reserves written bare and
// the engines it lacks; and the statements longer than the restore's packet.
// Only a column with a rule has its values looked at, and it keeps one
// example row per column and kind.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "migration/Digesto.h"
#include "migration/Hallazgos.h"

namespace calverin {

class ContadorFilas {
 public:
  // minusculas: bytes of a name as the verification compares them (the text
  // in the ANSI code page, in lower case).
  // digestos: also the digest of each table's values, and the findings.
  // texto: bytes of the dump as text, as written (the findings' names and
  // examples); without it, each byte is the character of its value.
  explicit ContadorFilas(std::function<std::wstring(const std::string&)> minusculas, bool digestos = false,
                         std::function<std::wstring(const std::string&)> texto = nullptr);

  // The dump's next bytes, in order, in blocks of any size.
  void Agrega(const char* datos, std::size_t n);
  // No more bytes: a statement still open is dropped.
  void Termina();

  // Asked at the start of a line (every byte before it given, none of its
  // own): whether the line goes on with an INSERT begun on an earlier line,
  // so that it lies inside the statement's values: the rest of a string that
  // a backslash carried over the line end, or the next lists of values (a
  // line whose first byte after blanks is the "(", "," or ";" the statement
  // waits for). A line that breaks the statement off, and any line after a
  // statement's ";", starts on its own. linea: the line's bytes, without its
  // line end.
  bool ContinuaSentencia(const char* linea, std::size_t n) const;
  // Asked at the start of a line that does not go on with a statement:
  // whether the line starts one, an INSERT or REPLACE whose head the counter
  // reads (up to its VALUES), so that the rest of the line is its values.
  bool EmpiezaSentencia(const char* linea, std::size_t n) const;

  // After Termina: the rows of the table (names in lower case) in the dump.
  std::int64_t Filas(const std::wstring& base, const std::wstring& tabla) const;
  // After Termina: every table with rows in the dump, (base, tabla) in lower
  // case, and its rows (at least one).
  using Cuentas = std::map<std::pair<std::wstring, std::wstring>, std::int64_t>;
  const Cuentas& Todas() const { return filas_; }

  // A table's values in the dump, when the digests were asked for.
  struct ValoresTabla {
    Digesto digesto;        // its rows' values; digesto.filas: its rows, as Filas()
    bool conocido = false;  // false: the dump's values of the table cannot be told
    // The columns of its CREATE TABLE in the dump (names in lower case), and
    // the form each one's values are compared in: the server's digest of the
    // table is taken with DigestoTabla(formas).
    std::vector<std::wstring> columnas;
    std::vector<FormaNormal> formas;
    // Each column's definition after its name, as written ("timestamp(8) NOT
    // NULL", "decimal(5,2) default NULL").
    std::vector<std::string> tipos;
  };
  using TablasValores = std::map<std::pair<std::wstring, std::wstring>, ValoresTabla>;
  // After Termina: every table with rows or a CREATE TABLE in the dump, (base,
  // tabla) in lower case. Empty when the digests were not asked for.
  const TablasValores& Digestos() const { return valores_; }
  // After Termina: the table's values; nullptr when the dump has neither
  // rows of it nor its CREATE TABLE (or the digests were not asked for).
  const ValoresTabla* ValoresDe(const std::wstring& base, const std::wstring& tabla) const;

  // After Termina, with the digests: what the new server will refuse or
  // change, by table (base, tabla in lower case), kind and column; the
  // columns' values only for tables whose values are known (conocido).
  const std::vector<Hallazgo>& Hallazgos() const { return hallazgos_; }
  // Before the first byte: a statement longer than this (from its first byte
  // to its ";") is a FilaLarga.
  void LimitePaquete(std::int64_t bytes) { limitePaquete_ = bytes; }

  // Before the first byte, with the digests: the tables (base, tabla in
  // lower case) whose rows' hashes are kept, each row of a statement that
  // ended, for FilasDe; at most kFilasGuardadas a table (past them the
  // table's are dropped, and FilasDe gives nullptr).
  void GuardaFilas(std::set<std::pair<std::wstring, std::wstring>> tablas) { guardar_ = std::move(tablas); }
  const std::vector<DigestoTabla::HashFila>* FilasDe(const std::wstring& base, const std::wstring& tabla) const;
  static constexpr std::size_t kFilasGuardadas = 2000000;

  // The longest start of a line kept to read a statement's head; a head
  // longer than this (a list of thousands of columns) is not read.
  static constexpr std::size_t kCabecera = 64 * 1024;

 private:
  enum class Estado {
    Inicio,       // at the start of a line, or inside its first bytes (cabecera_)
    Resto,        // skipping to the end of the line
    Entre,        // in a statement's VALUES, outside any list
    Lista,        // inside a list of values, outside strings
    Cadena,       // inside a string
    Escape,       // after a backslash in a string
  };

  struct LecturaCabecera;
  // tablas: also the head of a CREATE TABLE.
  static LecturaCabecera LeeCabecera(const char* p, std::size_t n, bool completa, bool tablas = false);

  const char* Paso(const char* p, const char* q);
  const char* Cabecera(const char* p, const char* q);
  const char* Valores(const char* p, const char* q);
  bool EnValores(char c);
  // Reads a line's head; returns how many of its bytes it used, or npos when
  // it needs more of the line. completa: the head holds the whole line, or
  // all the line that will be kept.
  std::size_t Decide(const char* p, std::size_t n, bool completa);
  void Abre();
  void Rompe(bool alInicio);
  void Cierra(const char* puntoYComa);

  // The digests.
  // What a column's values are looked for (Hallazgos.h), from its type.
  struct Regla {
    unsigned clases = 0;  // bits: 1 << ClaseHallazgo
    int enteros = 0;      // DecimalConSigno: the integer digits the new server allows (M-D)
    int m = 0, d = 0;     // FueraDeRango: FLOAT(M,D)
  };
  static Regla ReglaDeTipo(const std::string& tipo);
  struct Definicion {
    bool valida = false;
    std::vector<std::string> columnas;  // as written
    std::vector<FormaNormal> formas;
    std::vector<std::string> tipos;     // each column's definition after its name
    std::vector<Regla> reglas;          // each column's; empty when none has one
  };
  // A kind of value found in a column: how many, and the first row's example.
  struct HallazgoValor {
    std::size_t columna = 0;
    ClaseHallazgo clase = ClaseHallazgo::DecimalConSigno;
    std::int64_t valores = 0;
    std::int64_t orden = 0;  // the statement of the example, in the dump's order
    std::string ejemplo;     // "id = '7'" as written; empty when none can be told
  };
  struct Acumulado {
    Digesto digesto;
    bool desconocido = false;
    std::vector<HallazgoValor> hallazgos;
    std::int64_t largas = 0;  // statements longer than the restore's packet
  };
  // A finding of the table's CREATE TABLE: a name, an engine.
  struct HallazgoTabla {
    ClaseHallazgo clase;
    std::string columna;  // as written; empty for the table's own
    std::string texto;    // MotorDesconocido: the option as written
    bool operator==(const HallazgoTabla& o) const { return clase == o.clase && columna == o.columna; }
  };
  enum class Valor {
    Antes,       // before a value: after "(" or ","
    Desnudo,     // in an unquoted value (desnudo_)
    Hex,         // in an unquoted 0x... literal, decoded as it goes
    EnCadena,    // in a quoted value (Cadena, Escape)
    TrasCadena,  // just after a quote that ends a string or starts a doubled one
    Hecho,       // the value is whole: "," or ")" next
  };
  const char* ValoresDigesto(const char* p, const char* q);
  void Captura(const char* p, std::size_t n);
  void FinCaptura(bool valida);
  void PreparaSentencia(const std::string* columnas, std::size_t n);
  void AbreFila();
  void CadenaBytes(const char* p, std::size_t n);
  void CadenaEscape(char c);
  void FinCadena();
  bool FinValor(bool alCerrar);
  void Desconocido() { sentenciaDesconocida_ = true; }
  // The findings: the bytes of the value being read (unescaped), and its end.
  void ValorBytes(const char* p, std::size_t n);
  enum class Leido { Cadena, Desnudo, Nulo, Ilegible };
  void RevisaValor(Leido leido, const char* p, std::size_t n);
  void AnotaHallazgo(std::size_t columna, ClaseHallazgo clase);
  void HallazgosDeTabla(const std::string& opciones, const std::vector<char>& citadas, const Definicion& d);
  void TerminaHallazgos();

  bool digestos_ = false;
  bool digiere_ = false;   // the open statement's values go to sentencia_
  bool sentenciaDesconocida_ = false;  // the open statement's values cannot be told
  bool cabeceraDesconocida_ = false;  // the statement's head alone makes its values unknown
  DigestoTabla sentencia_;  // the open statement's rows
  std::set<std::pair<std::wstring, std::wstring>> guardar_;
  struct Guardadas {
    bool completas = true;
    std::vector<DigestoTabla::HashFila> filas;
  };
  std::map<std::pair<std::wstring, std::wstring>, Guardadas> guardadas_;
  Guardadas* guardadasSentencia_ = nullptr;  // the open statement's table's, when kept
  std::vector<DigestoTabla::HashFila> filasSentencia_;  // the open statement's rows' hashes
  Acumulado* acumulado_ = nullptr;  // the open statement's table
  Valor valor_ = Valor::Antes;
  std::string desnudo_;
  bool cadenaHex_ = false;  // the string is an X'...' literal
  int nibble_ = -1;         // a hex literal's digit waiting for its pair
  bool capturando_ = false;  // reading a CREATE TABLE statement
  bool capturaLista_ = false;  // this move's bytes are already in captura_
  std::string captura_;
  std::size_t escaneado_ = 0;
  int capProfundidad_ = 0;
  char capComilla_ = 0;
  bool capEscape_ = false;
  std::pair<std::string, std::string> capTabla_;
  // The tables' definitions, by their names as the verification compares
  // them (a table's name in its INSERTs may differ in case from its CREATE
  // TABLE's, as the server takes it).
  std::map<std::pair<std::wstring, std::wstring>, Definicion> definiciones_;
  std::pair<std::wstring, std::wstring> Clave(const std::pair<std::string, std::string>& nombres);
  std::pair<std::string, std::string> claveCruda_;  // the last names turned into a key, and their key
  std::pair<std::wstring, std::wstring> claveBaja_;
  std::map<std::pair<std::string, std::string>, Acumulado> acumulados_;
  TablasValores valores_;

  // The findings.
  std::function<std::wstring(const std::string&)> texto_;
  std::int64_t limitePaquete_ = kPaqueteRestauracion;
  const std::vector<Regla>* reglas_ = nullptr;  // the open statement's table's, when it has any
  const std::string* primeraColumna_ = nullptr;  // its first column's name, as written
  std::string valorRegla_;  // the value being read, when its column has a rule (at most kValorRegla bytes)
  bool valorLargo_ = false;  // ... and it was longer
  std::string primero_;     // the row's first value, for an example (at most kValorEjemplo bytes)
  enum class Primero { Falta, Cadena, Nulo, Ilegible } primeroLeido_ = Primero::Falta;
  std::vector<HallazgoValor> hallazgosSentencia_;  // the open statement's
  std::int64_t sentencias_ = 0;  // statements closed, for the examples' order
  std::map<std::pair<std::wstring, std::wstring>, std::vector<HallazgoTabla>> hallazgosTablas_;
  bool capLibre_ = false;  // the CREATE TABLE being read names its table bare and alone
  // Where the reading is, in bytes from the dump's first: the block given,
  // the line whose head is read, the open statement's first byte.
  std::int64_t leidos_ = 0;
  const char* bloque_ = nullptr;
  const char* copia_ = nullptr;  // the head's own copy being read, when it is
  std::int64_t inicioLinea_ = 0;
  std::int64_t inicioSentencia_ = 0;
  std::vector<Hallazgo> hallazgos_;

  std::function<std::wstring(const std::string&)> minusculas_;
  Estado estado_ = Estado::Inicio;
  std::string cabecera_;
  std::string base_;        // the current database, as written
  std::string baseTabla_;   // the statement's database, as written
  std::string tabla_;       // the statement's table, as written
  std::string ultimaCabecera_;  // the last statement's head, up to its VALUES
  int profundidad_ = 0;     // parentheses open in the current list
  char comilla_ = 0;        // the quote that opened the string
  bool despuesDeLista_ = false;  // Entre: a list has closed since the last ","
  bool lineaEnBlanco_ = true;    // Entre: nothing but blanks since the last line break
  std::int64_t pendientes_ = 0;  // rows of the open statement
  std::int64_t* destino_ = nullptr;  // the count of the open statement's table
  std::map<std::pair<std::string, std::string>, std::int64_t> crudas_;  // names as written
  Cuentas filas_;
};

}  // namespace calverin
