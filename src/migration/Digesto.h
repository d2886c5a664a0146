// The digest of a table's values: what proves, beyond the count of its rows,
// that the dump holds the very values of the old server, and the new server
// those of the dump.
//
// A table's rows are taken as a multiset: each row's values, in order, are
// hashed into a 128-bit row hash (MurmurHash3 x64-128 over the row's values,
// each written as its bytes, then its length in 8 bytes, then a tag byte; a
// NULL is its tag alone, so NULL is never the text "NULL" nor an empty
// string, and no two different rows give the same stream of bytes), and the
// row hashes are summed lane by lane mod 2^64: the order of the rows does not
// matter and a row that comes twice counts twice. The rows are counted beside
// the sum.
//
// Both sides feed the bytes each value stands for: the dump's reading
// unescapes its strings; the server's reading gives the bytes the server
// sends. Where the old and the new server render the same value otherwise (a
// number's digits, a TIMESTAMP's separators), each column's value is first
// put in a normal form chosen from the column's type in the dump's CREATE
// TABLE (FormaDeTipo). A value its normal form cannot read is hashed as its
// bytes, with a tag of its own, so it never equals a value that could be
// read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calverin {

struct Digesto {
  std::uint64_t a = 0, b = 0;  // the sum of the row hashes, lane by lane
  std::int64_t filas = 0;      // the rows summed
};
// The same rows: both lanes and the count.
bool operator==(const Digesto& x, const Digesto& y);
inline bool operator!=(const Digesto& x, const Digesto& y) { return !(x == y); }
// The rows of both (a table's rows given in parts).
inline Digesto& operator+=(Digesto& x, const Digesto& y) {
  x.a += y.a;
  x.b += y.b;
  x.filas += y.filas;
  return x;
}

// 32 lower-case hexadecimal digits, a then b (the rows are not part of it).
std::wstring TextoDigesto(const Digesto& d);
// The inverse of TextoDigesto: exactly 32 hexadecimal digits (either case);
// false otherwise, d untouched. d.filas is left as it is.
bool LeeDigesto(const std::wstring& texto, Digesto& d);

// How a column's values are compared.
enum class FormaNormal {
  Bytes,     // the bytes as they are: text, blobs, ENUM, SET, BIT, and any type not known
  Entero,    // integers: decimal digits without leading zeros nor "+", "-0" as "0"
  Decimal,   // DECIMAL: sign, integer part without leading zeros, fraction without trailing zeros
  Flotante,  // FLOAT: the single-precision value, rendered with 6 significant digits
  Doble,     // DOUBLE: the value rendered with 15 significant digits
  Temporal,  // DATE, DATETIME, TIME, YEAR: the digits alone (and a leading "-")
  MarcaTiempo,  // TIMESTAMP: as Temporal, the short forms of TIMESTAMP(M) widened to 14 digits
};
// The form of a column of this type, as written in a CREATE TABLE ("int(11)
// unsigned", "decimal(10,2)", "timestamp(14)", "varchar(20) binary", ...),
// whatever its case; Bytes for a type it does not know.
FormaNormal FormaDeTipo(const std::string& tipoSql);

// The value in its normal form; false when the form cannot read it (the value
// is then compared as its bytes). Bytes: always the value itself.
bool NormalizaValor(FormaNormal forma, const char* p, std::size_t n, std::string& salida);

// What the old server shows of a column, from its definition as a CREATE
// TABLE or SHOW COLUMNS words it, whatever its case:
//  - AnchoMarcaTiempo: the digits a TIMESTAMP shows ("timestamp(8) NOT NULL":
//    8; an odd width the next even one, none, 0 or more than 14: 14); 0 for
//    any other type;
//  - FlotanteSimple: a FLOAT printed with 6 significant digits, "float" with
//    no (M,D), or FLOAT(p) with p <= 24.
int AnchoMarcaTiempo(const std::string& definicion);
bool FlotanteSimple(const std::string& definicion);
// A timestamp's 14 digits with the parts that a TIMESTAMP of that width does
// not show set to zeros (8: YYYYMMDD; 6: YYMMDD, the same date; 12: to the
// second; 10: to the minute; 4: year and month; 2: the year): what the old
// dump program writes of it, widened again. Any other text as it is.
std::string RecortaMarcaTiempo(const std::string& digitos, int ancho);

// A streaming MurmurHash3 x64-128 (seed given): bytes in pieces of any size
// give the hash of their concatenation.
class Murmur128 {
 public:
  explicit Murmur128(std::uint32_t semilla = 0) { Reinicia(semilla); }
  void Reinicia(std::uint32_t semilla = 0);
  void Agrega(const void* datos, std::size_t n);
  // The hash of the bytes given (the object can take no more bytes after it
  // without a Reinicia).
  void Fin(std::uint64_t& h1, std::uint64_t& h2);

 private:
  void Bloques(const unsigned char* p, std::size_t bloques);
  std::uint64_t h1_ = 0, h2_ = 0;
  std::uint64_t total_ = 0;
  unsigned char cola_[16] = {};
  std::size_t nCola_ = 0;
};

// A table's rows, one value after another, into its digest.
class DigestoTabla {
 public:
  // columnas: the form of each column in order; values past the last column
  // (or every value, when empty) are taken as Bytes.
  explicit DigestoTabla(std::vector<FormaNormal> columnas = {});

  // More bytes of the current value (a value may come in pieces).
  void Bytes(const char* p, std::size_t n);
  // The current value is whole (an empty value: FinValor alone).
  void FinValor();
  // The next value is NULL.
  void Nulo();
  // The row is whole: its hash joins the sum.
  void FinFila();
  // Drops the row begun (its values so far), as a statement cut short.
  void DescartaFila();
  // Back to no rows (the columns stay).
  void Reinicia() {
    DescartaFila();
    resultado_ = Digesto{};
  }

  const Digesto& Resultado() const { return resultado_; }

  // Also the digest of each column alone (its values, in the same form, as a
  // multiset over the rows): what tells which column differs when the
  // table's digest does. Off unless asked for (it hashes every value twice).
  void PorColumna(bool si) { porColumna_ = si; }
  // Each column's digest, in order (as many as the longest row had values).
  const std::vector<Digesto>& DigestosColumnas() const { return columnasDigesto_; }

  // Each row's hash, as it joins the sum, also goes to *filas (nullptr: no
  // more): what finds a row of one side that the other lacks.
  using HashFila = std::pair<std::uint64_t, std::uint64_t>;
  void GuardaFilas(std::vector<HashFila>* filas) { filasGuardadas_ = filas; }
  // The values of the row begun so far.
  std::size_t ValoresEnFila() const { return columna_; }
  const std::vector<FormaNormal>& Columnas() const { return columnas_; }

  // The longest value a normal form other than Bytes reads; a longer one is
  // compared as its bytes.
  static constexpr std::size_t kLargoNormal = 256;

 private:
  FormaNormal FormaActual() const {
    return columna_ < columnas_.size() ? columnas_[columna_] : FormaNormal::Bytes;
  }
  void Cierra(std::uint64_t largo, unsigned char marca);
  void Agrega(const void* p, std::size_t n);
  void Columna();

  std::vector<FormaNormal> columnas_;
  Murmur128 fila_;
  std::size_t columna_ = 0;     // the value being read
  std::uint64_t largo_ = 0;     // its bytes so far
  bool directo_ = true;         // its bytes go straight to the hash (Bytes, or too long)
  std::string pendiente_;       // its bytes kept for its normal form
  std::string normal_;
  Digesto resultado_;
  bool porColumna_ = false;
  Murmur128 valor_;  // the current value alone
  std::vector<std::pair<std::uint64_t, std::uint64_t>> enFila_;  // the row's values' hashes so far
  std::vector<Digesto> columnasDigesto_;
  std::vector<HashFila>* filasGuardadas_ = nullptr;
};

}  // namespace calverin
