/*
 * Reduces a table's rows to a 128-bit digest that does not depend on the order of the rows.
 * FormaDeTipo picks each column's normal form from its SQL type, and NormalizaValor rewrites a
 * value's text to it, so that two spellings of one value hash alike. DigestoTabla takes a value in
 * pieces through Bytes, ends it with FinValor (or Nulo in its place) and the row with FinFila,
 * which adds the row's Murmur128 hash to the sums; DescartaFila drops an unfinished row. The rest
 * writes and reads digests as text and cuts timestamps to their display width.
 */
#include "migration/Digesto.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace calverin {

namespace {

// The multipliers of MurmurHash3's 128-bit x64 variant. These, the rotations and the order of
// steps in Mezcla, Bloques and Fin define the hash: changing one changes every digest, and digests
// taken before and after no longer compare.
constexpr std::uint64_t kC1 = 0x87c37b91114253d5ULL;
constexpr std::uint64_t kC2 = 0x4cf5ad432745937fULL;

// r must be 1 to 63: with 0 the right shift would be by 64 bits, which is undefined.
inline std::uint64_t Rota(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

inline std::uint64_t Mezcla(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// 8 bytes read as a little-endian number, whatever the machine's order.
inline std::uint64_t Lee64(const unsigned char* p) {
  std::uint64_t k = 0;
  for (int i = 7; i >= 0; --i) k = (k << 8) | p[i];
  return k;
}

// The byte that ends each value in the hash. It keeps NULL apart from the empty string, and a text
// left as it came apart from a normal form with the same bytes.
constexpr unsigned char kMarcaNulo = 0;
constexpr unsigned char kMarcaBytes = 1;
constexpr unsigned char kMarcaNormal = 2;

bool EsDigito(char c) { return c >= '0' && c <= '9'; }
char Baja(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Works on the text alone, so a number of any length fits without overflow. "+007" gives "7",
// "-012" gives "-12" and "-0" gives "0"; an empty text, a lone sign or any other character gives
// false and leaves s as it was.
bool NormalEntero(const char* p, std::size_t n, std::string& s) {
  std::size_t i = 0;
  bool negativo = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negativo = p[i++] == '-';
  if (i == n) return false;
  for (std::size_t k = i; k < n; ++k) {
    if (!EsDigito(p[k])) return false;
  }
  while (i + 1 < n && p[i] == '0') ++i;
  s.clear();
  if (negativo && !(n - i == 1 && p[i] == '0')) s += '-';
  s.append(p + i, n - i);
  return true;
}

// Drops the zeros that do not change the value: "-007.50" gives "-7.5", ".5" gives "0.5", "5."
// gives "5" and "-0.00" gives "0". Digits are never rounded.
bool NormalDecimal(const char* p, std::size_t n, std::string& s) {
  std::size_t i = 0;
  bool negativo = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negativo = p[i++] == '-';
  const std::size_t ent = i;
  while (i < n && EsDigito(p[i])) ++i;
  // Without a point the fraction stays an empty range, so the code below needs no separate case
  // for it.
  std::size_t entFin = i, frac = i, fracFin = i;
  if (i < n && p[i] == '.') {
    frac = ++i;
    while (i < n && EsDigito(p[i])) ++i;
    fracFin = i;
  }
  // Refuses anything left after the number, such as the exponent of "1e3", and a text with no
  // digit on either side of the point.
  if (i != n || (entFin == ent && fracFin == frac)) return false;
  std::size_t e = ent;
  while (e < entFin && p[e] == '0') ++e;
  while (fracFin > frac && p[fracFin - 1] == '0') --fracFin;
  s.clear();
  // The sign stays only if some digit other than the stripped zeros is left; otherwise "-0.0" and
  // "0" would differ.
  if (negativo && (e < entFin || fracFin > frac)) s += '-';
  if (e == entFin) {
    s += '0';
  } else {
    s.append(p + e, entFin - e);
  }
  if (fracFin > frac) {
    s += '.';
    s.append(p + frac, fracFin - frac);
  }
  return true;
}

// Reads the number and prints it again with cifras significant digits, so that spellings such as
// "1.50" and "1.5", or "1e2" and "100", meet. With 6 digits "1234567" becomes "1.23457e+06".
template <typename T>
bool NormalFlotante(const char* p, std::size_t n, int cifras, std::string& s) {
  // std::from_chars does not take a leading "+", so it is skipped here; the test after it also
  // catches a text that was only the sign.
  if (n != 0 && p[0] == '+') {
    ++p;
    --n;
  }
  if (n == 0 || p[0] == '+') return false;
  T x{};
  const auto r = std::from_chars(p, p + n, x, std::chars_format::general);
  // The whole text must be read. A number out of T's range, such as 1e50 for a float, also fails
  // here, and FinValor then hashes its bytes.
  if (r.ec != std::errc() || r.ptr != p + n) return false;
  if (x == 0) x = 0;  // "-0" is 0
  char texto[64];
  const auto w = std::to_chars(texto, texto + sizeof texto, x, std::chars_format::general, cifras);
  if (w.ec != std::errc()) return false;
  s.assign(texto, w.ptr);
  return true;
}

// The digits of a date or time, and a leading "-" (a negative TIME).
bool NormalTemporal(const char* p, std::size_t n, bool signo, std::string& s) {
  // Keeps the digits and drops the separators: "2004-01-02 03:04:05" gives "20040102030405". The
  // date itself is not checked. On failure s may already hold part of the digits.
  s.clear();
  std::size_t i = 0;
  if (signo && n != 0 && p[0] == '-') {
    s += '-';
    ++i;
  }
  if (i == n || !EsDigito(p[i])) return false;
  bool digitos = false;
  for (; i < n; ++i) {
    const char c = p[i];
    if (EsDigito(c)) {
      s += c;
      digitos = true;
    } else if (c != '-' && c != ':' && c != ' ' && c != '.' && c != '/' && c != 'T') {
      return false;
    }
  }
  return digitos;
}

// TIMESTAMP: 14 digits. The short display widths of the old server
// (TIMESTAMP(2) "YY", (4) "YYMM", (6) "YYMMDD", (8) "YYYYMMDD", (10)
// "YYMMDDhhmm", (12) "YYMMDDhhmmss") are widened as the server reads them
// back: a two-digit year 00-69 is 20YY, 70-99 19YY, and the missing parts
// are zeros; a zero timestamp of any width (and the number 0) is the zero one.
// A fraction of a second after the whole digits or the number 0 (what `c`+0
// may give on a newer server: "20040102030405.000000") is dropped when it is
// zeros and kept, without its trailing zeros, when it is not.
bool NormalMarcaTiempo(const char* p, std::size_t n, std::string& s) {
  std::string fraccion;
  // An empty value may come with a null pointer, so memchr is not called for it.
  const char* punto = n == 0 ? nullptr : static_cast<const char*>(std::memchr(p, '.', n));
  if (punto != nullptr) {
    const std::size_t enteros = static_cast<std::size_t>(punto - p);
    if (enteros + 1 == n || !std::all_of(punto + 1, p + n, EsDigito)) return false;
    fraccion.assign(punto + 1, p + n);
    while (!fraccion.empty() && fraccion.back() == '0') fraccion.pop_back();
    if (!NormalTemporal(p, enteros, false, s)) return false;
    const bool cero = s.size() <= 14 && s.find_first_not_of('0') == std::string::npos;
    // With a fraction only the full 14 digits or a zero pass; the short widths are not widened
    // here. "2004-01-02 03:04:05.500" gives "20040102030405.5".
    if (s.size() != 14 && !cero) return false;
    s.assign(cero ? std::string(14, '0') : s);
    if (!fraccion.empty()) s += "." + fraccion;
    return true;
  }
  if (!NormalTemporal(p, n, false, s)) return false;
  const std::size_t m = s.size();
  if (m <= 14 && s.find_first_not_of('0') == std::string::npos) {  // (also the number 0)
    s.assign(14, '0');
    return true;
  }
  if (m > 14 || m % 2 != 0) return false;
  // Every width but 8 and 14 starts with a two-digit year, so the century goes in front before the
  // zeros are added behind: "040102" becomes "20040102" and then "20040102000000", and "9912"
  // becomes "19991200000000".
  if (m != 14 && m != 8) s.insert(0, (s[0] < '7') ? "20" : "19");
  s.resize(14, '0');
  return true;
}

}  // namespace

bool operator==(const Digesto& x, const Digesto& y) { return x.a == y.a && x.b == y.b && x.filas == y.filas; }

// Writes a in the first 16 hex digits and b in the last 16, highest digit first. The row count is
// not in the text.
std::wstring TextoDigesto(const Digesto& d) {
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring s(32, L'0');
  for (int i = 0; i < 16; ++i) {
    s[15 - i] = kHex[(d.a >> (4 * i)) & 15];
    s[31 - i] = kHex[(d.b >> (4 * i)) & 15];
  }
  return s;
}

// The reverse of TextoDigesto, taking capitals too. d changes only when all 32 digits are good,
// and d.filas is left alone: the caller must set it before comparing with ==, which looks at it.
bool LeeDigesto(const std::wstring& texto, Digesto& d) {
  if (texto.size() != 32) return false;
  std::uint64_t v[2] = {0, 0};
  for (std::size_t i = 0; i < 32; ++i) {
    const wchar_t c = texto[i];
    unsigned x;
    if (c >= L'0' && c <= L'9') {
      x = static_cast<unsigned>(c - L'0');
    } else if (c >= L'a' && c <= L'f') {
      x = static_cast<unsigned>(c - L'a' + 10);
    } else if (c >= L'A' && c <= L'F') {
      x = static_cast<unsigned>(c - L'A' + 10);
    } else {
      return false;
    }
    v[i / 16] = (v[i / 16] << 4) | x;
  }
  d.a = v[0];
  d.b = v[1];
  return true;
}

namespace {

// The type's first word in lower case; i goes past it.
std::string PalabraDeTipo(const std::string& tipoSql, std::size_t& i) {
  i = 0;
  const std::size_t n = tipoSql.size();
  while (i < n && (tipoSql[i] == ' ' || tipoSql[i] == '\t')) ++i;
  // Digits belong to the word, so "int4" and "float8" come out whole, while "decimal(5,2)" stops
  // at the parenthesis.
  std::string palabra;
  while (i < n && ((Baja(tipoSql[i]) >= 'a' && Baja(tipoSql[i]) <= 'z') || EsDigito(tipoSql[i]))) {
    palabra += Baja(tipoSql[i++]);
  }
  return palabra;
}

// The numbers in parentheses after the type's word, from i: none (no
// parentheses), or how many and the first ("(7,2)": 2 and 7).
struct Medidas {
  int numeros = 0;
  int primera = 0;
};
// Parentheses that hold anything but numbers and commas, as in ENUM('a'), count as none at all.
Medidas MedidasDeTipo(const std::string& tipoSql, std::size_t i) {
  const std::size_t n = tipoSql.size();
  Medidas m;
  while (i < n && tipoSql[i] == ' ') ++i;
  if (i >= n || tipoSql[i] != '(') return m;
  for (++i;; ++i) {
    while (i < n && tipoSql[i] == ' ') ++i;
    // Reading stops once v reaches 1000, so it cannot overflow. Of "12345" it takes 1234, and the
    // "5" left over is neither "," nor ")", which makes the whole list count as none.
    int v = 0;
    const std::size_t desde = i;
    while (i < n && EsDigito(tipoSql[i]) && v < 1000) v = v * 10 + (tipoSql[i++] - '0');
    if (i == desde) return Medidas{};
    if (m.numeros++ == 0) m.primera = v;
    while (i < n && tipoSql[i] == ' ') ++i;
    if (i < n && tipoSql[i] == ',') continue;
    if (i < n && tipoSql[i] == ')') return m;
    return Medidas{};
  }
}

}  // namespace

// Only the type's first word counts, and the numbers after it for FLOAT, so a full column
// definition may be given. Any type not listed, texts and blobs among them, is compared byte by
// byte.
FormaNormal FormaDeTipo(const std::string& tipoSql) {
  std::size_t i = 0;
  const std::string palabra = PalabraDeTipo(tipoSql, i);
  static const char* const kEnteros[] = {"tinyint", "smallint", "mediumint", "int",  "integer", "bigint", "int1",
                                         "int2",    "int3",     "int4",      "int8", "middleint", "serial",
                                         "bool",    "boolean"};
  for (const char* e : kEnteros) {
    if (palabra == e) return FormaNormal::Entero;
  }
  if (palabra == "decimal" || palabra == "numeric" || palabra == "dec" || palabra == "fixed") {
    return FormaNormal::Decimal;
  }
  if (palabra == "double" || palabra == "real" || palabra == "float8") return FormaNormal::Doble;
  if (palabra == "float4") return FormaNormal::Flotante;
  if (palabra == "float") {
    // FLOAT(p) with a precision of more than 24 bits is a DOUBLE; FLOAT(M,D) a FLOAT.
    const Medidas m = MedidasDeTipo(tipoSql, i);
    // "float(30)" is Doble; "float(24)", "float(7,2)" and plain "float" are Flotante.
    return m.numeros == 1 && m.primera > 24 ? FormaNormal::Doble : FormaNormal::Flotante;
  }
  if (palabra == "date" || palabra == "datetime" || palabra == "time" || palabra == "year") {
    return FormaNormal::Temporal;
  }
  if (palabra == "timestamp") return FormaNormal::MarcaTiempo;
  return FormaNormal::Bytes;
}

// Gives 0 for a column that is not a TIMESTAMP, and 14 when the width is absent, unreadable, 0 or
// above 14. An odd width goes up to the next even one: 7 gives 8.
int AnchoMarcaTiempo(const std::string& definicion) {
  std::size_t i = 0;
  if (PalabraDeTipo(definicion, i) != "timestamp") return 0;
  const Medidas m = MedidasDeTipo(definicion, i);
  if (m.numeros != 1 || m.primera <= 0 || m.primera > 14) return 14;
  return m.primera % 2 == 0 ? m.primera : m.primera + 1;
}

// True for a single-precision column without (M,D): "float" and "float(24)" are, "float(25)" and
// "float(7,2)" are not.
bool FlotanteSimple(const std::string& definicion) {
  std::size_t i = 0;
  const std::string palabra = PalabraDeTipo(definicion, i);
  if (palabra == "float4") return true;
  if (palabra != "float") return false;
  const Medidas m = MedidasDeTipo(definicion, i);
  return m.numeros == 0 || (m.numeros == 1 && m.primera <= 24);
}

// Zeroes the digits a short TIMESTAMP does not show, to match what NormalMarcaTiempo makes of the
// short text: width 6 turns 20040102030405 into 20040102000000, the same as "040102" widened.
// ancho is expected even, as AnchoMarcaTiempo returns it, so that ancho + 2 stays within the 14
// digits.
std::string RecortaMarcaTiempo(const std::string& digitos, int ancho) {
  if (digitos.size() != 14 || !std::all_of(digitos.begin(), digitos.end(), EsDigito) || ancho >= 14 || ancho <= 0) {
    return digitos;
  }
  // (the short widths but 8 show a two-digit year: two digits more of the 14)
  const std::size_t visibles = static_cast<std::size_t>(ancho == 8 ? 8 : ancho + 2);
  std::string r = digitos;
  std::fill(r.begin() + static_cast<std::ptrdiff_t>(visibles), r.end(), '0');
  // Digits that show nothing but zeros are the zero timestamp to whoever reads
  // them (a TIMESTAMP(2) of the year 2000 shows "00"), as the dump's are.
  const std::size_t desde = ancho == 8 ? 0 : 2;
  if (std::all_of(r.begin() + static_cast<std::ptrdiff_t>(desde), r.begin() + static_cast<std::ptrdiff_t>(visibles),
                  [](char c) { return c == '0'; })) {
    return std::string(14, '0');
  }
  return r;
}

// False means the text does not fit the form; salida may then hold a partial result and must not
// be used.
bool NormalizaValor(FormaNormal forma, const char* p, std::size_t n, std::string& salida) {
  switch (forma) {
    case FormaNormal::Bytes:
      salida.assign(p, n);
      return true;
    case FormaNormal::Entero:
      return NormalEntero(p, n, salida);
    case FormaNormal::Decimal:
      return NormalDecimal(p, n, salida);
    case FormaNormal::Flotante:
      return NormalFlotante<float>(p, n, 6, salida);
    case FormaNormal::Doble:
      return NormalFlotante<double>(p, n, 15, salida);
    case FormaNormal::Temporal:
      return NormalTemporal(p, n, true, salida);
    case FormaNormal::MarcaTiempo:
      return NormalMarcaTiempo(p, n, salida);
  }
  return false;
}

// Both halves start from the seed. The bytes in cola_ need no clearing, since nCola_ says how many
// of them count.
void Murmur128::Reinicia(std::uint32_t semilla) {
  h1_ = h2_ = semilla;
  total_ = 0;
  nCola_ = 0;
}

void Murmur128::Bloques(const unsigned char* p, std::size_t bloques) {
  std::uint64_t h1 = h1_, h2 = h2_;
  for (std::size_t i = 0; i < bloques; ++i, p += 16) {
    std::uint64_t k1 = Lee64(p), k2 = Lee64(p + 8);
    k1 *= kC1;
    k1 = Rota(k1, 31);
    k1 *= kC2;
    h1 ^= k1;
    h1 = Rota(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= kC2;
    k2 = Rota(k2, 33);
    k2 *= kC1;
    h2 ^= k2;
    h2 = Rota(h2, 31);
    // h2 takes in the h1 just updated, while h1 took the h2 of the block before, so the halves
    // cannot be mixed in another order.
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  h1_ = h1;
  h2_ = h2;
}

// The result is the same however the input is cut. With 10 bytes waiting and 20 given, 6 complete
// a block and the other 14 wait in cola_ for the next call or Fin.
void Murmur128::Agrega(const void* datos, std::size_t n) {
  const unsigned char* p = static_cast<const unsigned char*>(datos);
  total_ += n;
  if (nCola_ != 0) {
    const std::size_t k = std::min<std::size_t>(16 - nCola_, n);
    std::memcpy(cola_ + nCola_, p, k);
    nCola_ += k;
    p += k;
    n -= k;
    // Still short of a block: going on would hash an incomplete one.
    if (nCola_ < 16) return;
    Bloques(cola_, 1);
    nCola_ = 0;
  }
  const std::size_t bloques = n / 16;
  Bloques(p, bloques);
  p += bloques * 16;
  n -= bloques * 16;
  if (n != 0) std::memcpy(cola_, p, n);
  nCola_ = n;
}

// Works on copies, so the state stays as it was and the next hash needs a Reinicia first. The
// cases fall through on purpose, from the last waiting byte down to the first.
void Murmur128::Fin(std::uint64_t& h1out, std::uint64_t& h2out) {
  std::uint64_t h1 = h1_, h2 = h2_;
  std::uint64_t k1 = 0, k2 = 0;
  const unsigned char* t = cola_;
  switch (nCola_) {
    case 15: k2 ^= static_cast<std::uint64_t>(t[14]) << 48; [[fallthrough]];
    case 14: k2 ^= static_cast<std::uint64_t>(t[13]) << 40; [[fallthrough]];
    case 13: k2 ^= static_cast<std::uint64_t>(t[12]) << 32; [[fallthrough]];
    case 12: k2 ^= static_cast<std::uint64_t>(t[11]) << 24; [[fallthrough]];
    case 11: k2 ^= static_cast<std::uint64_t>(t[10]) << 16; [[fallthrough]];
    case 10: k2 ^= static_cast<std::uint64_t>(t[9]) << 8; [[fallthrough]];
    case 9:
      k2 ^= static_cast<std::uint64_t>(t[8]);
      k2 *= kC2;
      k2 = Rota(k2, 33);
      k2 *= kC1;
      h2 ^= k2;
      [[fallthrough]];
    case 8: k1 ^= static_cast<std::uint64_t>(t[7]) << 56; [[fallthrough]];
    case 7: k1 ^= static_cast<std::uint64_t>(t[6]) << 48; [[fallthrough]];
    case 6: k1 ^= static_cast<std::uint64_t>(t[5]) << 40; [[fallthrough]];
    case 5: k1 ^= static_cast<std::uint64_t>(t[4]) << 32; [[fallthrough]];
    case 4: k1 ^= static_cast<std::uint64_t>(t[3]) << 24; [[fallthrough]];
    case 3: k1 ^= static_cast<std::uint64_t>(t[2]) << 16; [[fallthrough]];
    case 2: k1 ^= static_cast<std::uint64_t>(t[1]) << 8; [[fallthrough]];
    case 1:
      k1 ^= static_cast<std::uint64_t>(t[0]);
      k1 *= kC1;
      k1 = Rota(k1, 31);
      k1 *= kC2;
      h1 ^= k1;
      break;
    default:
      break;
  }
  // The length tells apart inputs that differ only in zero bytes at the end: a tail of one zero
  // byte leaves k1 at 0 and h1 unchanged.
  h1 ^= total_;
  h2 ^= total_;
  h1 += h2;
  h2 += h1;
  h1 = Mezcla(h1);
  h2 = Mezcla(h2);
  h1 += h2;
  h2 += h1;
  h1out = h1;
  h2out = h2;
}

DigestoTabla::DigestoTabla(std::vector<FormaNormal> columnas) : columnas_(std::move(columnas)) {
  // directo_ says that the current value's bytes go straight to the hash, instead of waiting in
  // pendiente_ to be normalised.
  directo_ = FormaActual() == FormaNormal::Bytes;
}

void DigestoTabla::Bytes(const char* p, std::size_t n) {
  if (n == 0) return;
  if (directo_) {
    Agrega(p, n);
    largo_ += n;
    return;
  }
  // A value with a normal form has to be whole before it can be rewritten, so its pieces are
  // gathered, up to kLargoNormal bytes.
  if (pendiente_.size() + n <= kLargoNormal) {
    pendiente_.append(p, n);
    return;
  }
  // Too long for any normal form: its bytes.
  directo_ = true;
  // What was waiting goes first, to keep the value's order. From here to its end the value is
  // direct, and FinValor closes it as plain bytes.
  Agrega(pendiente_.data(), pendiente_.size());
  Agrega(p, n);
  largo_ = pendiente_.size() + n;
  pendiente_.clear();
}

void DigestoTabla::Agrega(const void* p, std::size_t n) {
  fila_.Agrega(p, n);
  if (porColumna_) valor_.Agrega(p, n);
}

// The value is whole: with the columns' digests, its hash joins its column's.
void DigestoTabla::Columna() {
  if (!porColumna_) return;
  std::uint64_t h1, h2;
  valor_.Fin(h1, h2);
  // Must be cleared before the next value, or that column's hash would carry this one's bytes. The
  // position in enFila_ is the column's.
  valor_.Reinicia();
  enFila_.push_back({h1, h2});
}

// The length goes after the value because a direct value is hashed before its length is known. It
// marks where values end: without it the rows ("ab", "c") and ("a", "bc") would differ only by
// where the mark falls.
void DigestoTabla::Cierra(std::uint64_t largo, unsigned char marca) {
  unsigned char t[9];
  for (int i = 0; i < 8; ++i) t[i] = static_cast<unsigned char>(largo >> (8 * i));
  t[8] = marca;
  Agrega(t, sizeof t);
  Columna();
  // The column moves on before FormaActual is asked, so that directo_ is set for the next value.
  ++columna_;
  largo_ = 0;
  directo_ = FormaActual() == FormaNormal::Bytes;
}

void DigestoTabla::FinValor() {
  if (directo_) {
    Cierra(largo_, kMarcaBytes);
    return;
  }
  // In an integer column "007" is hashed as "7" with length 1 and kMarcaNormal, while "abc" is
  // hashed as it came, with length 3 and kMarcaBytes.
  if (NormalizaValor(FormaActual(), pendiente_.data(), pendiente_.size(), normal_)) {
    Agrega(normal_.data(), normal_.size());
    pendiente_.clear();
    Cierra(normal_.size(), kMarcaNormal);
    return;
  }
  Agrega(pendiente_.data(), pendiente_.size());
  const std::uint64_t largo = pendiente_.size();
  pendiente_.clear();
  Cierra(largo, kMarcaBytes);
}

// Called in place of Bytes and FinValor: bytes already hashed directly could not be taken back.
// One byte stands for the value, with no length after it.
void DigestoTabla::Nulo() {
  Agrega(&kMarcaNulo, 1);
  Columna();
  pendiente_.clear();
  ++columna_;
  largo_ = 0;
  directo_ = FormaActual() == FormaNormal::Bytes;
}

void DigestoTabla::FinFila() {
  std::uint64_t h1, h2;
  fila_.Fin(h1, h2);
  // Sums, wrapping at 64 bits, make the order of rows irrelevant and still count repeated rows;
  // with XOR two equal rows would cancel out.
  resultado_.a += h1;
  resultado_.b += h2;
  ++resultado_.filas;
  if (filasGuardadas_ != nullptr) filasGuardadas_->push_back({h1, h2});
  if (porColumna_) {
    // The columns' digests grow to the widest row seen; a row with fewer values adds nothing to
    // the columns it lacks.
    if (columnasDigesto_.size() < enFila_.size()) columnasDigesto_.resize(enFila_.size());
    for (std::size_t c = 0; c < enFila_.size(); ++c) {
      columnasDigesto_[c].a += enFila_[c].first;
      columnasDigesto_[c].b += enFila_[c].second;
      ++columnasDigesto_[c].filas;
    }
  }
  DescartaFila();
}

// Forgets only the open row: the sums of the finished ones stay. FinFila uses it as well, to start
// the next row clean.
void DigestoTabla::DescartaFila() {
  fila_.Reinicia();
  valor_.Reinicia();
  enFila_.clear();
  pendiente_.clear();
  columna_ = 0;
  largo_ = 0;
  directo_ = FormaActual() == FormaNormal::Bytes;
}

}  // namespace calverin
