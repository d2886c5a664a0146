#include "migration/ContadorFilas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace calverin {

namespace {

bool EsFin(char c) { return c == '\n' || c == '\r'; }
char Baja(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool EsBlanco(char c) { return c == ' ' || c == '\t'; }
bool EsLetra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The first byte of [p, q) that is one of the K bytes; q when none is.
template <std::size_t K>
const char* BuscaAlguno(const char* p, const char* q, const char (&bytes)[K]) {
#if defined(__SSE2__)
  __m128i v[K];
  for (std::size_t k = 0; k < K; ++k) v[k] = _mm_set1_epi8(bytes[k]);
  while (q - p >= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m = _mm_cmpeq_epi8(a, v[0]);
    for (std::size_t k = 1; k < K; ++k) m = _mm_or_si128(m, _mm_cmpeq_epi8(a, v[k]));
    const int bits = _mm_movemask_epi8(m);
    if (bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
    p += 16;
  }
#endif
  for (; p != q; ++p) {
    for (std::size_t k = 0; k < K; ++k) {
      if (*p == bytes[k]) return p;
    }
  }
  return q;
}

const char* BuscaFin(const char* p, const char* q) {
  static constexpr char kFines[] = {'\n', '\r'};
  return BuscaAlguno(p, q, kFines);
}

// Reads the head of a line: words, names and what stands between them. Each
// test that runs out of bytes notes it (falta) and fails.
struct Lector {
  const char* p;
  std::size_t n;
  bool completa;  // the bytes end where the line ends
  std::size_t i = 0;
  bool falta = false;

  bool Hay() {
    if (i < n) return true;
    falta = true;
    return false;
  }
  void Blancos() {
    while (i < n && EsBlanco(p[i])) ++i;
  }
  // The word, whatever its case, and no letter, digit or "_" after it.
  bool Palabra(const char* w) {
    std::size_t k = 0;
    for (; w[k] != 0; ++k) {
      if (i + k >= n) {  // (on a whole line, a start of the word is not the word)
        if (!completa) falta = true;
        return false;
      }
      if (Baja(p[i + k]) != w[k]) return false;
    }
    if (i + k >= n) {
      if (completa) {
        i += k;
        return true;
      }
      falta = true;
      return false;
    }
    if (EsLetra(p[i + k])) return false;
    i += k;
    return true;
  }
  // A name in backquotes (a doubled backquote stands for one) or bare.
  bool Nombre(std::string& nombre) {
    nombre.clear();
    if (!Hay()) return false;
    if (p[i] == '`') {
      for (std::size_t k = i + 1;; ++k) {
        if (k >= n) {
          falta = true;
          return false;
        }
        if (p[k] != '`') {
          nombre += p[k];
          continue;
        }
        if (k + 1 >= n && !completa) {  // the backquote may be doubled
          falta = true;
          return false;
        }
        if (k + 1 < n && p[k + 1] == '`') {
          nombre += '`';
          ++k;
          continue;
        }
        i = k + 1;
        return !nombre.empty();
      }
    }
    std::size_t k = i;
    while (k < n && !EsBlanco(p[k]) && !EsFin(p[k]) && p[k] != '(' && p[k] != '.' && p[k] != ';' && p[k] != ',' &&
           p[k] != '`' && p[k] != '/')
      ++k;
    if (k >= n && !completa) {  // the name may go on
      falta = true;
      return false;
    }
    nombre.assign(p + i, k - i);
    i = k;
    return !nombre.empty();
  }
  // Blanks and comments ("/* ... */").
  void BlancosYComentarios() {
    for (;;) {
      Blancos();
      if (i + 1 < n && p[i] == '/' && p[i + 1] == '*') {
        std::size_t k = i + 2;
        while (k + 1 < n && !(p[k] == '*' && p[k + 1] == '/')) ++k;
        if (k + 1 >= n) {
          falta = true;
          return;
        }
        i = k + 2;
        continue;
      }
      if (i + 1 >= n && i < n && p[i] == '/') falta = true;
      return;
    }
  }
};

constexpr std::size_t kNada = static_cast<std::size_t>(-1);
constexpr std::size_t kMas = static_cast<std::size_t>(-2);

}  // namespace

ContadorFilas::ContadorFilas(std::function<std::wstring(const std::string&)> minusculas)
    : minusculas_(std::move(minusculas)) {}

// What a line's head is, read without changing the reading.
struct ContadorFilas::LecturaCabecera {
  enum class Tipo { Nada, Mas, Base, Insercion } tipo = Tipo::Nada;
  std::size_t usados = 0;  // Base, Insercion: the bytes of the head read
  std::string base;        // Base: the database named; Insercion: the table's, when named
  bool conBase = false;    // Insercion: the table is named after its database
  std::string tabla;       // Insercion
};

ContadorFilas::LecturaCabecera ContadorFilas::LeeCabecera(const char* p, std::size_t n, bool completa) {
  Lector l{p, n, completa};
  LecturaCabecera r;
  auto sinRespuesta = [&] {
    r.tipo = l.falta && !completa ? LecturaCabecera::Tipo::Mas : LecturaCabecera::Tipo::Nada;
    return r;
  };
  l.Blancos();
  std::string a, b;
  if (l.Palabra("insert")) {
    l.Blancos();
    if (l.Palabra("ignore")) l.Blancos();
    if (!l.Palabra("into")) return sinRespuesta();
  } else if (l.Palabra("replace")) {
    l.Blancos();
    if (l.Palabra("into")) {
      // (the word is optional)
    } else if (l.falta) {
      return sinRespuesta();
    }
  } else if (l.Palabra("use")) {
    l.Blancos();
    if (!l.Nombre(a)) return sinRespuesta();
    l.Blancos();
    if (!l.Hay() || l.p[l.i] != ';') return sinRespuesta();
    r.tipo = LecturaCabecera::Tipo::Base;
    r.base = a;
    r.usados = l.i + 1;
    return r;
  } else if (l.Palabra("create")) {
    l.Blancos();
    if (!l.Palabra("database")) return sinRespuesta();
    l.BlancosYComentarios();
    if (l.Palabra("if")) {
      l.Blancos();
      if (!l.Palabra("not")) return sinRespuesta();
      l.Blancos();
      if (!l.Palabra("exists")) return sinRespuesta();
      l.BlancosYComentarios();
    }
    if (l.falta || !l.Nombre(a)) return sinRespuesta();
    r.tipo = LecturaCabecera::Tipo::Base;
    r.base = a;
    r.usados = l.i;
    return r;
  } else {
    return sinRespuesta();
  }
  l.Blancos();
  if (!l.Nombre(a)) return sinRespuesta();
  if (l.Hay() && l.p[l.i] == '.') {
    ++l.i;
    if (!l.Nombre(b)) return sinRespuesta();
    r.base = a;
    r.conBase = true;
    a = b;
  }
  l.Blancos();
  if (l.Hay() && l.p[l.i] == '(') {  // the columns
    std::size_t k = l.i + 1;
    bool enComillas = false;
    for (;; ++k) {
      if (k >= n) {
        l.falta = true;
        return sinRespuesta();
      }
      if (l.p[k] == '`') enComillas = !enComillas;
      if (!enComillas && l.p[k] == ')') break;
    }
    l.i = k + 1;
    l.Blancos();
  }
  if (!l.Palabra("values") && !l.Palabra("value")) return sinRespuesta();
  r.tipo = LecturaCabecera::Tipo::Insercion;
  r.tabla = a;
  r.usados = l.i;
  return r;
}

std::size_t ContadorFilas::Decide(const char* p, std::size_t n, bool completa) {
  LecturaCabecera r = LeeCabecera(p, n, completa);
  switch (r.tipo) {
    case LecturaCabecera::Tipo::Mas:
      return kMas;
    case LecturaCabecera::Tipo::Nada:
      return kNada;
    case LecturaCabecera::Tipo::Base:
      base_ = std::move(r.base);
      ultimaCabecera_.clear();
      return r.usados;
    case LecturaCabecera::Tipo::Insercion:
      break;
  }
  const std::string& baseTabla = r.conBase ? r.base : base_;
  if (r.tabla != tabla_ || baseTabla != baseTabla_) {
    baseTabla_ = baseTabla;
    tabla_ = std::move(r.tabla);
    destino_ = nullptr;
  }
  ultimaCabecera_.assign(p, r.usados);
  Abre();
  return r.usados;
}

void ContadorFilas::Abre() {
  pendientes_ = 0;
  despuesDeLista_ = false;
  lineaEnBlanco_ = false;
  estado_ = Estado::Entre;
}

const char* ContadorFilas::Cabecera(const char* p, const char* q) {
  if (cabecera_.empty()) {
    // The head of the statement before, byte for byte, and a word ends
    // where it ends: the same statement's head (the database has not changed
    // since), read as it was.
    const std::size_t m = ultimaCabecera_.size();
    if (m != 0 && static_cast<std::size_t>(q - p) > m && !EsLetra(p[m]) &&
        std::memcmp(p, ultimaCabecera_.data(), m) == 0) {
      Abre();
      return p + m;
    }
    const char* lim = p + std::min<std::size_t>(static_cast<std::size_t>(q - p), kCabecera);
    const char* e = BuscaFin(p, lim);
    const bool completa = e != lim || lim - p == static_cast<std::ptrdiff_t>(kCabecera);
    const std::size_t r = Decide(p, static_cast<std::size_t>(e - p), completa);
    if (r == kMas) {
      cabecera_.assign(p, e);
      return e;
    }
    if (estado_ == Estado::Entre) return p + r;
    estado_ = Estado::Resto;
    return e;
  }
  const char* lim = p + std::min<std::size_t>(static_cast<std::size_t>(q - p), kCabecera - cabecera_.size());
  const char* e = BuscaFin(p, lim);
  cabecera_.append(p, e);
  const bool completa = e != lim || cabecera_.size() == kCabecera;
  const std::size_t r = Decide(cabecera_.data(), cabecera_.size(), completa);
  if (r == kMas) return e;
  std::string cabecera;
  cabecera.swap(cabecera_);
  if (estado_ == Estado::Entre) {
    // The rest of the head is the statement's first values.
    const char* c = cabecera.data() + r;
    const char* fin = cabecera.data() + cabecera.size();
    while (c != fin && estado_ != Estado::Inicio && estado_ != Estado::Resto) c = Paso(c, fin);
    if (estado_ == Estado::Inicio) {
      // A statement broken off inside the head: what follows is the same
      // line's, and the line goes unread.
      estado_ = Estado::Resto;
    }
    return e;
  }
  estado_ = Estado::Resto;
  return e;
}

void ContadorFilas::Rompe(bool alInicio) {
  pendientes_ = 0;
  estado_ = alInicio ? Estado::Inicio : Estado::Resto;
}

void ContadorFilas::Cierra() {
  if (pendientes_ > 0) {
    if (destino_ == nullptr) destino_ = &crudas_[{baseTabla_, tabla_}];
    *destino_ += pendientes_;
  }
  pendientes_ = 0;
  estado_ = Estado::Resto;
}

// One move of the reading from p; returns where the next one starts.
const char* ContadorFilas::Paso(const char* p, const char* q) {
  switch (estado_) {
    case Estado::Inicio:
      return Cabecera(p, q);
    case Estado::Resto: {
      const char* e = BuscaFin(p, q);
      if (e == q) return q;
      estado_ = Estado::Inicio;
      return e + 1;
    }
    case Estado::Entre:
      for (; p != q; ++p) {
        const char c = *p;
        if (EsBlanco(c)) continue;
        if (EsFin(c)) {
          lineaEnBlanco_ = true;
          continue;
        }
        if (c == '(' && !despuesDeLista_) {
          estado_ = Estado::Lista;
          profundidad_ = 1;
          return p + 1;
        }
        if (c == ',' && despuesDeLista_) {
          despuesDeLista_ = false;
          lineaEnBlanco_ = false;
          continue;
        }
        if (c == ';' && despuesDeLista_) {
          Cierra();
          return p + 1;
        }
        // Not a statement any more: a line of its own starts here, or the
        // line goes unread.
        const bool alInicio = lineaEnBlanco_;
        Rompe(alInicio);
        return alInicio ? p : p + 1;
      }
      return q;
    case Estado::Lista:
    case Estado::Cadena:
    case Estado::Escape:
      return Valores(p, q);
  }
  return q;
}

// A byte that matters inside a list of values (Lista: one of ( ) ' " or a
// line end) or inside one of its strings (Cadena: the string's quote, a
// backslash or a line end). Returns false when the list has closed or the
// statement broke off.
inline bool ContadorFilas::EnValores(char c) {
  if (estado_ == Estado::Cadena) {
    if (c == '\\') {
      estado_ = Estado::Escape;
    } else if (c == comilla_) {
      // (a doubled quote closes the string and opens it again at once)
      estado_ = Estado::Lista;
    } else {
      Rompe(true);
      return false;
    }
    return true;
  }
  if (c == '(') {
    ++profundidad_;
  } else if (c == ')') {
    if (--profundidad_ == 0) {
      ++pendientes_;
      despuesDeLista_ = true;
      lineaEnBlanco_ = false;
      estado_ = Estado::Entre;
      return false;
    }
  } else if (c == '\'' || c == '"') {
    comilla_ = c;
    estado_ = Estado::Cadena;
  } else {
    Rompe(true);
    return false;
  }
  return true;
}

// Inside a list of values (Lista, Cadena, Escape) from p: reads on while it
// stays inside; returns where the next move starts. Each 32 bytes are
// compared once, and their bytes that matter taken in order from the masks.
const char* ContadorFilas::Valores(const char* p, const char* q) {
#if defined(__SSE2__)
  const __m128i vLf = _mm_set1_epi8('\n'), vCr = _mm_set1_epi8('\r');
  const __m128i vAbre = _mm_set1_epi8('('), vCierra = _mm_set1_epi8(')');
  const __m128i vSimple = _mm_set1_epi8('\''), vDoble = _mm_set1_epi8('"'), vBarra = _mm_set1_epi8('\\');
  while (q - p >= 32) {
    if (estado_ == Estado::Escape) {  // (left by the block before)
      estado_ = Estado::Cadena;
      ++p;
      continue;
    }
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    // The bytes of the 32 that equal c (or c2), as bits.
    const auto mascara = [&](__m128i c, __m128i c2) {
      const __m128i x = _mm_or_si128(_mm_cmpeq_epi8(a, c), _mm_cmpeq_epi8(a, c2));
      const __m128i y = _mm_or_si128(_mm_cmpeq_epi8(b, c), _mm_cmpeq_epi8(b, c2));
      return static_cast<std::uint32_t>(_mm_movemask_epi8(x)) |
             (static_cast<std::uint32_t>(_mm_movemask_epi8(y)) << 16);
    };
    const std::uint32_t fines = mascara(vLf, vCr);
    const std::uint32_t simples = mascara(vSimple, vSimple), dobles = mascara(vDoble, vDoble);
    const std::uint32_t barras = mascara(vBarra, vBarra);
    const std::uint32_t lista = mascara(vAbre, vCierra) | simples | dobles | fines;
    const char* siguiente = p + 32;
    unsigned desde = 0;  // the block's bytes before this one are read
    while (desde < 32) {
      if (estado_ == Estado::Escape) {  // the next byte is the string's, whatever it is
        estado_ = Estado::Cadena;
        ++desde;
        continue;
      }
      const std::uint32_t importan =
          (estado_ == Estado::Lista ? lista : (comilla_ == '\'' ? simples : dobles) | barras | fines) &
          (0xFFFFFFFFu << desde);
      if (importan == 0) break;
      const unsigned i = static_cast<unsigned>(__builtin_ctz(importan));
      desde = i + 1;
      if (EnValores(p[i])) continue;
      p += desde;
      // Between two rows of an extended INSERT: "),(" opens the next one.
      if (estado_ != Estado::Entre || q - p < 2 || p[0] != ',' || p[1] != '(') return p;
      despuesDeLista_ = false;
      estado_ = Estado::Lista;
      profundidad_ = 1;
      siguiente = p + 2;
      break;
    }
    p = siguiente;
  }
#endif
  for (; p != q; ++p) {
    if (estado_ == Estado::Escape) {
      estado_ = Estado::Cadena;
      continue;
    }
    const char c = *p;
    const bool importa = estado_ == Estado::Lista ? (c == '(' || c == ')' || c == '\'' || c == '"' || EsFin(c))
                                                  : (c == comilla_ || c == '\\' || EsFin(c));
    if (importa && !EnValores(c)) return p + 1;
  }
  return q;
}

bool ContadorFilas::ContinuaSentencia(const char* linea, std::size_t n) const {
  switch (estado_) {
    case Estado::Cadena:
    case Estado::Escape:
    case Estado::Lista:
      return true;
    case Estado::Entre:
      // What Paso does with the line's first byte that is not a blank.
      for (std::size_t i = 0; i < n; ++i) {
        const char c = linea[i];
        if (EsBlanco(c)) continue;
        return c == '(' ? !despuesDeLista_ : (c == ',' || c == ';') && despuesDeLista_;
      }
      return true;  // blanks only: the statement goes on after them
    case Estado::Inicio:
    case Estado::Resto:
      break;
  }
  return false;
}

bool ContadorFilas::EmpiezaSentencia(const char* linea, std::size_t n) const {
  // Read as Cabecera reads a line's head: the last statement's head byte for
  // byte, or a head read from the line's first kCabecera bytes.
  const std::size_t m = ultimaCabecera_.size();
  if (m != 0 && n > m && !EsLetra(linea[m]) && std::memcmp(linea, ultimaCabecera_.data(), m) == 0) return true;
  return LeeCabecera(linea, std::min(n, kCabecera), true).tipo == LecturaCabecera::Tipo::Insercion;
}

void ContadorFilas::Agrega(const char* datos, std::size_t n) {
  const char* p = datos;
  const char* q = datos + n;
  while (p != q) p = Paso(p, q);
}

void ContadorFilas::Termina() {
  cabecera_.clear();
  pendientes_ = 0;
  estado_ = Estado::Inicio;
  filas_.clear();
  for (const auto& [nombres, n] : crudas_) {
    filas_[{minusculas_(nombres.first), minusculas_(nombres.second)}] += n;
  }
}

std::int64_t ContadorFilas::Filas(const std::wstring& base, const std::wstring& tabla) const {
  const auto it = filas_.find({base, tabla});
  return it == filas_.end() ? 0 : it->second;
}

}  // namespace calverin
