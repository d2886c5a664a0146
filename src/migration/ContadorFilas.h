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
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "migration/Digesto.h"

namespace calverin {

class ContadorFilas {
 public:
  // minusculas: bytes of a name as the verification compares them (the text
  // in the ANSI code page, in lower case).
  // digestos: also the digest of each table's values.
  explicit ContadorFilas(std::function<std::wstring(const std::string&)> minusculas, bool digestos = false);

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
  void Cierra();

  // The digests.
  struct Definicion {
    bool valida = false;
    std::vector<std::string> columnas;  // as written
    std::vector<FormaNormal> formas;
    std::vector<std::string> tipos;     // each column's definition after its name
  };
  struct Acumulado {
    Digesto digesto;
    bool desconocido = false;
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
