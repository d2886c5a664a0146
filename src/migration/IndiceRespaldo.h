// One reading of the dump for the whole verification. The verification looks
// in the dump for the line that creates each database and, onward from it,
// for the lines that create its tables, stopping at the next database's line.
// Only lines that hold "create database" or "create table " can answer those
// searches or stop them, and only lines of the dump's own: a line that starts
// an INSERT or REPLACE (its values follow its head on the line), and a line
// that goes on with one begun on an earlier line (its next lists of values,
// or the rest of a string that spans lines), are that statement's data,
// whatever their text says. The rows of every table are counted in the same
// reading (ContadorFilas), and the counter, given the bytes up to the start
// of each line that holds "create", tells whether the line starts or goes on
// with a statement; nothing else parses the statements. Every other line is only
// counted. So one pass over the dump keeps the lines that can answer (what a
// search can compare in them) with their numbers, and every later search is
// answered from them exactly as a reading of the dump from its first line,
// passing over the statements' data, would answer it, with the same count of
// lines read.
//
// Memory holds the longest line and the kept lines' fragments, never the
// dump: a dump of any size is read in blocks. In a code page of one byte a
// character no line is turned into text whole: only what follows each of its
// "create"s, and, in a line that creates a database, the names before its
// ";"s, are read as text.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "migration/ContadorFilas.h"
#include "platform/Error.h"

namespace calverin {

class IndiceRespaldo {
 public:
  // bases: the databases that will be looked for (lower case), known before
  // the dump is read. minusculas: bytes of the dump as the verification
  // compares them (the text in the ANSI code page, in lower case). tope: the
  // most lines a search can count (its counter is a 32-bit integer; past it,
  // error 6). digestos: the row counter also takes the digest of each
  // table's values (ContadorFilas::Digestos) and the findings
  // (ContadorFilas::Hallazgos). texto: bytes of the dump as text, as written
  // (the findings' names and examples).
  IndiceRespaldo(std::vector<std::wstring> bases, std::function<std::wstring(const std::string&)> minusculas,
                 std::int64_t tope = std::numeric_limits<std::int32_t>::max(), bool digestos = false,
                 std::function<std::wstring(const std::string&)> texto = nullptr);

  // The dump's next bytes, in order, in blocks of any size.
  void Agrega(const char* datos, std::size_t n);
  // No more bytes: the dump has ended.
  void Termina();
  // Reading the dump failed after the bytes given so far: a search that
  // comes to the next line meets this error.
  void Falla(const ErrorEjecucion& error);

  // After Termina or Falla: the rows of every table in the bytes given (after
  // a failure, the statements that ended before it), and, when asked for,
  // the digests of their values (Filas().ValoresDe, Filas().Digestos) and
  // what the new server will refuse or change (Filas().Hallazgos).
  const ContadorFilas& Filas() const { return contador_; }
  // Before the first byte: the longest statement the restore takes (the
  // findings' FilaLarga), kPaqueteRestauracion unless told.
  void LimitePaquete(std::int64_t bytes) { contador_.LimitePaquete(bytes); }

  // For progress while reading: the lines complete so far, and the database
  // whose section the reading is in (empty before the first).
  std::int64_t LineasLeidas() const { return lineas_; }
  const std::wstring& BaseActual() const { return baseActual_; }

  // The searches, from the position of a reading that has consumed
  // `lineas` lines; `lineas` becomes the count after the search, also when
  // the search ends with an error (the reading's, or 6 for the counter).
  //  BuscaBase: onward to the first line that holds base + ";" and "create
  //  database"; false at the end of the dump.
  //  BuscaTabla: onward to the first line that holds "create database"
  //  (false, that line consumed) or "create table " + tabla + " (" (true);
  //  false at the end of the dump.
  // Lines that start or go on with a statement are read (counted) but never
  // answer.
  // Names are in lower case. A base must be one of the list given; a table
  // name longer than kLargoNombre characters (a server's names have at most
  // 64) is not found after a longer text, the safe answer.
  bool BuscaBase(const std::wstring& base, std::int64_t& lineas) const;
  bool BuscaTabla(const std::wstring& tabla, std::int64_t& lineas) const;

  // The tables the dump creates in the section of base (one of the list
  // given): the "create table " of the lines after its first database line,
  // up to the next database line. For the verification's progress.
  std::int64_t TablasDe(const std::wstring& base) const;

  static constexpr std::size_t kLargoNombre = 64;

 private:
  struct Linea {
    std::int64_t numero;  // from 1
    bool baseDatos;       // holds "create database"
    // The bases of the list whose name + ";" the line holds.
    std::vector<std::size_t> bases;
    // For each "create table " of the line, what follows it: at most
    // kLargoNombre + 2 characters (a longer name is never found after them).
    std::vector<std::wstring> tablas;
  };

  void Region(const char* p, const char* q);
  void LineaEntera(const char* p, std::size_t n);
  bool Seccion(const char* p, std::size_t n) const;
  void Analiza(const char* p, std::size_t n, const char* create);
  void AnalizaTexto(const std::wstring& texto);
  // The bases whose name stands just before the ";" at k, each marked in
  // halladas; letra(j): the line's j-th character in lower case.
  template <typename Letra>
  void BasesAntesDe(std::size_t k, Letra&& letra, std::vector<char>& halladas) const;
  std::wstring Ancho(const char* p, std::size_t n) const;
  void Guarda(Linea linea);
  template <typename Decide>
  bool Recorre(std::int64_t& lineas, Decide&& decide) const;
  // A search that found nothing among the kept lines: the dump's end, or
  // the failure that ended its reading.
  bool AlFinal(std::int64_t& lineas) const;

  // The bases' names read from their last character back, as a tree: node 0
  // is the root; a node lists the bases whose whole name leads to it.
  struct Nodo {
    std::vector<std::pair<wchar_t, std::uint32_t>> hijos;
    std::vector<std::size_t> bases;
  };

  std::vector<std::wstring> bases_;
  std::vector<Nodo> nombres_;
  std::function<std::wstring(const std::string&)> minusculas_;
  std::int64_t tope_;
  bool sencillo_ = false;  // one byte, one character: a line's parts read alone
  std::array<wchar_t, 256> bajas_{};  // when sencillo_: each byte as the text compares it
  ContadorFilas contador_;  // given every byte up to the line being read
  std::vector<Linea> guardadas_;
  std::int64_t lineas_ = 0;   // complete lines so far
  std::string resto_;         // the line the last block ended in, so far (not yet counted for rows)
  bool enLinea_ = false;      // the last block ended inside a line
  bool crPendiente_ = false;  // the last block ended with CR: an LF next is its pair
  bool terminado_ = false;
  std::optional<ErrorEjecucion> fallo_;
  std::wstring baseActual_;
};

// Terminators in [p, q): LF, CR, and a CR LF pair once (both inside).
std::int64_t CuentaFinesDeLinea(const char* p, const char* q);
// Where the first "create" of [p, q) starts, whatever the letters' case; q
// when there is none.
const char* BuscaCreate(const char* p, const char* q);

}  // namespace calverin
