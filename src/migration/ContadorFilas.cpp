#include "migration/ContadorFilas.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <tuple>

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

ContadorFilas::ContadorFilas(std::function<std::wstring(const std::string&)> minusculas, bool digestos,
                             std::function<std::wstring(const std::string&)> texto)
    : texto_(std::move(texto)), minusculas_(std::move(minusculas)) {
  digestos_ = digestos;
  if (!texto_) {
    texto_ = [](const std::string& bytes) {
      std::wstring r;
      for (const char c : bytes) r += static_cast<wchar_t>(static_cast<unsigned char>(c));
      return r;
    };
  }
}

// What a line's head is, read without changing the reading.
struct ContadorFilas::LecturaCabecera {
  enum class Tipo { Nada, Mas, Base, Insercion, Tabla } tipo = Tipo::Nada;
  std::size_t usados = 0;  // Base, Insercion: the bytes of the head read
  std::string base;        // Base: the database named; Insercion, Tabla: the table's, when named
  bool conBase = false;    // Insercion, Tabla: the table is named after its database
  bool citada = false;     // Tabla: the table's name is in backquotes
  std::string tabla;       // Insercion, Tabla
  // Insercion: where the list of columns opens and closes; npos without one.
  std::size_t columnas = std::string::npos, finColumnas = std::string::npos;
};

ContadorFilas::LecturaCabecera ContadorFilas::LeeCabecera(const char* p, std::size_t n, bool completa, bool tablas) {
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
    const bool base = l.Palabra("database");
    if (!base && tablas) {
      // A table's definition (for the digests: its columns' forms).
      if (l.falta) return sinRespuesta();
      if (l.Palabra("temporary")) l.Blancos();
      if (!l.Palabra("table")) return sinRespuesta();
      l.Blancos();
      if (l.Palabra("if")) {
        l.Blancos();
        if (!l.Palabra("not")) return sinRespuesta();
        l.Blancos();
        if (!l.Palabra("exists")) return sinRespuesta();
        l.Blancos();
      }
      r.citada = l.Hay() && l.p[l.i] == '`';
      if (l.falta || !l.Nombre(a)) return sinRespuesta();
      if (l.Hay() && l.p[l.i] == '.') {
        ++l.i;
        if (!l.Nombre(b)) return sinRespuesta();
        r.base = a;
        r.conBase = true;
        a = b;
      } else if (l.falta && !completa) {
        return sinRespuesta();
      }
      r.tipo = LecturaCabecera::Tipo::Tabla;
      r.tabla = a;
      r.usados = l.i;
      return r;
    }
    if (!base) return sinRespuesta();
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
    r.columnas = l.i;
    r.finColumnas = k;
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
  LecturaCabecera r = LeeCabecera(p, n, completa, digestos_);
  switch (r.tipo) {
    case LecturaCabecera::Tipo::Mas:
      return kMas;
    case LecturaCabecera::Tipo::Nada:
      return kNada;
    case LecturaCabecera::Tipo::Base:
      base_ = std::move(r.base);
      ultimaCabecera_.clear();
      if (capturando_) FinCaptura(false);
      return r.usados;
    case LecturaCabecera::Tipo::Tabla:
      // Its statement is read over its lines, up to its ";" (Captura), from
      // this line's first byte on.
      if (capturando_) FinCaptura(false);
      capTabla_ = {r.conBase ? r.base : base_, r.tabla};
      // (a name after its database's and a period needs no quotes, whatever the word)
      capLibre_ = !r.conBase && !r.citada;
      capturando_ = true;
      captura_.clear();
      escaneado_ = 0;
      capProfundidad_ = 0;
      capComilla_ = 0;
      capEscape_ = false;
      ultimaCabecera_.clear();
      Captura(p, n);
      capturaLista_ = true;
      return kNada;
    case LecturaCabecera::Tipo::Insercion:
      break;
  }
  const std::string& baseTabla = r.conBase ? r.base : base_;
  if (r.tabla != tabla_ || baseTabla != baseTabla_) {
    baseTabla_ = baseTabla;
    tabla_ = std::move(r.tabla);
    destino_ = nullptr;
  }
  if (digestos_) {
    if (r.columnas != std::string::npos) {
      // The names listed, bare or in backquotes, separated by commas.
      std::vector<std::string> nombres;
      Lector c{p + r.columnas + 1, r.finColumnas - r.columnas - 1, true};
      bool leida = true;
      for (;;) {
        c.BlancosYComentarios();
        std::string nombre;
        if (!c.Nombre(nombre)) {
          leida = false;
          break;
        }
        nombres.push_back(nombre);
        c.Blancos();
        if (!c.Hay()) break;
        if (c.p[c.i] != ',') {
          leida = false;
          break;
        }
        ++c.i;
      }
      if (!leida) nombres.assign(1, std::string());  // (no table has such a column)
      PreparaSentencia(nombres.data(), nombres.size());
    } else {
      PreparaSentencia(nullptr, 0);
    }
  }
  ultimaCabecera_.assign(p, r.usados);
  Abre();
  return r.usados;
}

void ContadorFilas::Abre() {
  if (digestos_) {
    if (capturando_) FinCaptura(false);
    sentencia_.Reinicia();
    filasSentencia_.clear();
    sentenciaDesconocida_ = cabeceraDesconocida_;
    hallazgosSentencia_.clear();
    inicioSentencia_ = inicioLinea_;
  }
  pendientes_ = 0;
  despuesDeLista_ = false;
  lineaEnBlanco_ = false;
  estado_ = Estado::Entre;
}

const char* ContadorFilas::Cabecera(const char* p, const char* q) {
  if (cabecera_.empty()) {
    if (digestos_) inicioLinea_ = leidos_ + (p - bloque_);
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
    copia_ = cabecera.data();
    while (c != fin && estado_ != Estado::Inicio && estado_ != Estado::Resto) c = Paso(c, fin);
    copia_ = nullptr;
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

void ContadorFilas::Cierra(const char* puntoYComa) {
  if (pendientes_ > 0) {
    if (destino_ == nullptr) destino_ = &crudas_[{baseTabla_, tabla_}];
    *destino_ += pendientes_;
    if (digestos_ && acumulado_ != nullptr) {
      const std::int64_t fin =
          copia_ != nullptr ? inicioLinea_ + (puntoYComa - copia_) : leidos_ + (puntoYComa - bloque_);
      if (fin + 1 - inicioSentencia_ > limitePaquete_) ++acumulado_->largas;
      ++sentencias_;
      if (digiere_ && !sentenciaDesconocida_) {
        for (HallazgoValor& h : hallazgosSentencia_) {
          const auto igual = [&](const HallazgoValor& x) { return x.columna == h.columna && x.clase == h.clase; };
          const auto a = std::find_if(acumulado_->hallazgos.begin(), acumulado_->hallazgos.end(), igual);
          if (a != acumulado_->hallazgos.end()) {
            a->valores += h.valores;
          } else {
            h.orden = sentencias_;
            acumulado_->hallazgos.push_back(std::move(h));
          }
        }
      }
      hallazgosSentencia_.clear();
      if (digiere_) acumulado_->digesto += sentencia_.Resultado();
      if (digiere_ && guardadasSentencia_ != nullptr && guardadasSentencia_->completas) {
        if (guardadasSentencia_->filas.size() + filasSentencia_.size() > kFilasGuardadas) {
          guardadasSentencia_->completas = false;
          std::vector<DigestoTabla::HashFila>().swap(guardadasSentencia_->filas);
        } else {
          guardadasSentencia_->filas.insert(guardadasSentencia_->filas.end(), filasSentencia_.begin(),
                                            filasSentencia_.end());
        }
      }
      if (sentenciaDesconocida_ || !digiere_) acumulado_->desconocido = true;
    }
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
          if (digiere_) AbreFila();
          return p + 1;
        }
        if (c == ',' && despuesDeLista_) {
          despuesDeLista_ = false;
          lineaEnBlanco_ = false;
          continue;
        }
        if (c == ';' && despuesDeLista_) {
          Cierra(p);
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
      return digiere_ ? ValoresDigesto(p, q) : Valores(p, q);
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

// ---- The digests ----

namespace {

constexpr std::size_t kCapturaMaxima = 1u << 20;  // a CREATE TABLE longer than this is not read
constexpr std::size_t kDesnudoMaximo = 128;       // an unquoted value longer than this (not 0x...) is not read

bool MismoNombre(const std::string& x, const std::string& y) {
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (Baja(x[i]) != Baja(y[i])) return false;
  }
  return true;
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An unquoted number as the dump writes one: sign, digits, point, exponent.
bool EsNumero(const std::string& s) {
  bool digito = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digito = true;
    } else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') {
      return false;
    }
  }
  return digito && s[0] != 'e' && s[0] != 'E';
}

bool EsNulo(const std::string& s) {
  return s.size() == 4 && Baja(s[0]) == 'n' && Baja(s[1]) == 'u' && Baja(s[2]) == 'l' && Baja(s[3]) == 'l';
}

// The bytes that end a run inside a list of values, outside strings.
struct Especiales {
  bool b[256] = {};
  Especiales() {
    for (const char c : {',', '(', ')', '\'', '"', ' ', '\t', '\n', '\r'}) b[static_cast<unsigned char>(c)] = true;
  }
};
const Especiales kEspeciales;

// The columns of a CREATE TABLE statement (its text up to its ";"): each
// definition between the outer parentheses that starts with a name and not
// with PRIMARY, KEY, INDEX, UNIQUE, FULLTEXT, SPATIAL, CONSTRAINT, FOREIGN or
// CHECK; the name, and the form of the type after it. citadas: whether each
// name is in backquotes or double quotes; opciones: the text after the
// columns' closing parenthesis (the table's options).
bool LeeDefinicion(const std::string& s, std::vector<std::string>& nombres, std::vector<FormaNormal>& formas,
                   std::vector<std::string>& tipos, std::vector<char>& citadas, std::string& opciones) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  // The first "(" outside quotes.
  char comilla = 0;
  for (; i < n; ++i) {
    const char c = s[i];
    if (comilla != 0) {
      if (c == comilla) comilla = 0;
      continue;
    }
    if (c == '`' || c == '"' || c == '\'') comilla = c;
    if (c == '(') break;
  }
  if (i >= n) return false;
  ++i;
  std::vector<std::string> partes;
  std::string parte;
  int profundidad = 0;
  bool escape = false;
  comilla = 0;
  bool cerrada = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (escape) {
      escape = false;
    } else if (comilla != 0) {
      if (c == '\\' && comilla != '`') escape = true;
      if (c == comilla) comilla = 0;
    } else if (c == '`' || c == '"' || c == '\'') {
      comilla = c;
    } else if (c == '(') {
      ++profundidad;
    } else if (c == ')') {
      if (profundidad == 0) {
        cerrada = true;
        break;
      }
      --profundidad;
    } else if (c == ',' && profundidad == 0) {
      partes.push_back(parte);
      parte.clear();
      continue;
    }
    parte += c;
  }
  if (!cerrada) return false;
  opciones = s.substr(i + 1);
  partes.push_back(parte);
  static const char* const kNoColumnas[] = {"primary",    "key",     "index", "unique", "fulltext",
                                            "spatial",    "constraint", "foreign", "check"};
  for (const std::string& x : partes) {
    Lector l{x.data(), x.size(), true};
    while (l.i < l.n && (EsBlanco(x[l.i]) || EsFin(x[l.i]))) ++l.i;
    bool columna = true;
    if (l.i < l.n && x[l.i] != '`') {
      for (const char* w : kNoColumnas) {
        const std::size_t antes = l.i;
        if (l.Palabra(w)) {
          columna = false;
          break;
        }
        l.i = antes;
      }
    }
    if (!columna) continue;
    std::string nombre;
    citadas.push_back(l.i < l.n && (x[l.i] == '"' || x[l.i] == '`'));
    if (l.i < l.n && x[l.i] == '"') {  // a name in double quotes
      const std::size_t fin = x.find('"', l.i + 1);
      if (fin == std::string::npos) return false;
      nombre = x.substr(l.i + 1, fin - l.i - 1);
      l.i = fin + 1;
    } else if (!l.Nombre(nombre)) {
      return false;
    }
    while (l.i < l.n && (EsBlanco(x[l.i]) || EsFin(x[l.i]))) ++l.i;
    nombres.push_back(nombre);
    formas.push_back(FormaDeTipo(x.substr(l.i)));
    tipos.push_back(x.substr(l.i));
  }
  return !nombres.empty();
}

// ---- What the new server refuses or changes ----


constexpr unsigned Bit(ClaseHallazgo c) { return 1u << static_cast<unsigned>(c); }

// A number as the dump writes one, quoted or bare: [sign] digits [. digits]
// [e [sign] digits]. Its value is 0.d1d2... x 10^exponente, d1 its first
// significant digit.
struct Numero {
  bool negativo = false;
  bool cero = true;
  long exponente = 0;
  int significativas = 0;  // its significant digits, trailing zeros left out
  int nueves = 0;          // how many of them lead as 9s
};

bool LeeNumero(const char* p, std::size_t n, Numero& r) {
  std::size_t i = 0;
  if (i < n && (p[i] == '-' || p[i] == '+')) r.negativo = p[i++] == '-';
  bool cifra = false, punto = false, nueves = true;
  int vistas = 0;  // significant digits so far, zeros at their end too
  for (; i < n; ++i) {
    const char c = p[i];
    if (c == '.' && !punto) {
      punto = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    cifra = true;
    if (r.cero && c == '0') {
      if (punto) --r.exponente;  // a zero before the first significant digit
      continue;
    }
    r.cero = false;
    ++vistas;
    if (c != '0') r.significativas = vistas;
    if (nueves && c == '9') {
      ++r.nueves;
    } else {
      nueves = false;
    }
    if (!punto) ++r.exponente;
  }
  if (!cifra) return false;
  if (i < n && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
    bool menos = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) menos = p[i++] == '-';
    if (i >= n) return false;
    long e = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) e = std::min(e * 10 + (p[i] - '0'), 1000000L);
    r.exponente += menos ? -e : e;
  }
  if (r.cero) r.exponente = 0;
  return i == n;
}

// A date as the old server shows a DATE or DATETIME, "YYYY-MM-DD" and an
// optional time after a blank, whose month is 1-12 and whose day is past
// that month's end (0 and the zero date are not).
bool DiaInexistente(const char* p, std::size_t n) {
  if (n < 10 || p[4] != '-' || p[7] != '-' || (n > 10 && p[10] != ' ')) return false;
  if (p[8] < '2' || (p[8] == '2' && p[9] <= '8')) return false;  // (every month has 28 days)
  for (const std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (p[k] < '0' || p[k] > '9') return false;
  }
  const auto num = [&](std::size_t k, std::size_t m) {
    int v = 0;
    for (std::size_t j = k; j < k + m; ++j) v = v * 10 + (p[j] - '0');
    return v;
  };
  const int anio = num(0, 4), mes = num(5, 2), dia = num(8, 2);
  if (mes < 1 || mes > 12) return false;
  static const int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // (the server counts the year 0 as a common one: calc_days_in_year)
  const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || (anio % 400 == 0 && anio != 0);
  return dia > kDias[mes - 1] + (mes == 2 && bisiesto ? 1 : 0);
}

// The words the new server (5.1) reserves that the old one (4.0) did not:
// the table "Reserved Words in MySQL 5.1" of the MySQL 5.1 Reference Manual
// (section 8.3, dev.mysql.com/doc/refman/5.1/en/reserved-words.html) less the
// words of the list in the MySQL 4.0 manual ("Treatment of Reserved Words in
// MySQL", section 6.1.7). Where the 4.0 list is not certain of a word (the
// 4.0.x releases added a few: FORCE, XOR, LOCALTIME), the word is kept: the
// old dump program writes names bare, so a 5.1 reserved word written bare
// fails on the new server whatever the old one did. A word after a database's
// name and a period needs no quotes. ROWS is not among them: a keyword, not
// reserved, up to MySQL 8.0.2 ("ROWS (R); became reserved in 8.0.2", MySQL
// 8.0 manual, Keywords and Reserved Words). Lower case, in order.
const char* const kReservadas[] = {
    "accessible", "asensitive", "call", "condition", "continue", "convert", "current_user", "cursor",
    "day_microsecond", "declare", "deterministic", "div", "dual", "each", "elseif", "exit", "false", "fetch",
    "float4", "float8", "force", "hour_microsecond", "inout", "insensitive", "int1", "int2", "int3", "int4",
    "int8", "iterate", "leave", "linear", "localtime", "localtimestamp", "loop",
    "master_ssl_verify_server_cert", "minute_microsecond", "mod", "modifies", "no_write_to_binlog", "out",
    "range", "read_only", "read_write", "reads", "release", "repeat", "return", "schema", "schemas",
    "second_microsecond", "sensitive", "separator", "spatial", "specific", "sql", "sqlexception", "sqlstate",
    "sqlwarning", "trigger", "true", "undo", "utc_date", "utc_time", "utc_timestamp", "varcharacter", "while",
    "xor"};

bool Reservada(const std::string& nombre) {
  char baja[33];
  if (nombre.size() >= sizeof baja) return false;
  for (std::size_t i = 0; i < nombre.size(); ++i) baja[i] = Baja(nombre[i]);
  baja[nombre.size()] = 0;
  return std::binary_search(std::begin(kReservadas), std::end(kReservadas), static_cast<const char*>(baja),
                            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// The engines the new server (5.1) has, and their other names (MySQL 5.1
// Reference Manual, "Storage Engines", SHOW ENGINES): lower case.
bool MotorConocido(const std::string& motor) {
  static const char* const kMotores[] = {"myisam", "innodb",  "innobase", "heap",    "memory",
                                         "merge",  "mrg_myisam", "archive", "csv",  "blackhole",
                                         "example", "federated", "ndb",     "ndbcluster"};
  std::string baja;
  for (const char c : motor) baja += Baja(c);
  return std::find(std::begin(kMotores), std::end(kMotores), baja) != std::end(kMotores);
}

// Each word (letters, digits, "_") of s from desde on that stands outside
// quotes, in lower case, with where it starts and ends: cada(palabra,
// inicio, fin) returns false to stop.
template <typename Cada>
void Palabras(const std::string& s, std::size_t desde, Cada&& cada) {
  char comilla = 0;
  for (std::size_t i = desde; i < s.size(); ++i) {
    const char c = s[i];
    if (comilla != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == comilla) {
        comilla = 0;
      }
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') {
      comilla = c;
      continue;
    }
    if (!EsLetra(c)) continue;
    std::size_t k = i;
    std::string palabra;
    while (k < s.size() && EsLetra(s[k])) palabra += Baja(s[k++]);
    if (!cada(palabra, i, k)) return;
    i = k - 1;
  }
}

// The table's engine among its options (after the columns): "TYPE=x" or
// "ENGINE=x", as written ("TYPE=ISAM"), and its name; false without one.
bool LeeMotor(const std::string& s, std::string& opcion, std::string& motor) {
  bool hallado = false;
  Palabras(s, 0, [&](const std::string& palabra, std::size_t i, std::size_t k) {
    if (palabra != "type" && palabra != "engine") return true;
    std::size_t j = k;
    while (j < s.size() && (EsBlanco(s[j]) || EsFin(s[j]))) ++j;
    if (j >= s.size() || s[j] != '=') return true;
    ++j;
    while (j < s.size() && (EsBlanco(s[j]) || EsFin(s[j]))) ++j;
    std::size_t f = j;
    while (f < s.size() && EsLetra(s[f])) ++f;
    if (f == j) return false;
    opcion = s.substr(i, f - i);
    motor = s.substr(j, f - j);
    hallado = true;
    return false;
  });
  return hallado;
}

}  // namespace

// The rule of a column of this type ("decimal(5,2) unsigned default NULL",
// "enum('a','b') NOT NULL", "int(11) NOT NULL auto_increment").
ContadorFilas::Regla ContadorFilas::ReglaDeTipo(const std::string& t) {
  Regla r;
  const std::size_t n = t.size();
  std::size_t i = 0;
  while (i < n && (EsBlanco(t[i]) || EsFin(t[i]))) ++i;
  std::string tipo;
  while (i < n && EsLetra(t[i])) tipo += Baja(t[i++]);
  const auto blancos = [&] {
    while (i < n && (EsBlanco(t[i]) || EsFin(t[i]))) ++i;
  };
  blancos();
  if (tipo == "double" && n - i >= 9) {  // DOUBLE PRECISION
    std::string w;
    for (std::size_t k = i; k < i + 9; ++k) w += Baja(t[k]);
    if (w == "precision" && (n - i == 9 || !EsLetra(t[i + 9]))) {
      i += 9;
      blancos();
    }
  }
  // The arguments: numbers, or an ENUM's members (whether one is '').
  std::vector<long> numeros;
  bool vacio = false;
  if (i < n && t[i] == '(') {
    ++i;
    while (i < n && t[i] != ')') {
      const char c = t[i];
      if (c == '\'' || c == '"') {
        std::size_t largo = 0;
        for (++i; i < n; ++i) {
          if (t[i] == '\\' && i + 1 < n) {
            ++i;
            ++largo;
          } else if (t[i] == c) {
            if (i + 1 < n && t[i + 1] == c) {
              ++i;
              ++largo;
            } else {
              break;
            }
          } else {
            ++largo;
          }
        }
        if (largo == 0) vacio = true;
        ++i;
      } else if (c >= '0' && c <= '9') {
        long v = 0;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) v = std::min(v * 10 + (t[i] - '0'), 100000L);
        numeros.push_back(v);
      } else {
        ++i;
      }
    }
    ++i;
  }
  // The attributes after it, outside quotes.
  bool sinSigno = false;
  Palabras(t, i, [&](const std::string& w, std::size_t, std::size_t) {
    if (w == "unsigned" || w == "zerofill") sinSigno = true;
    if (w == "auto_increment") r.clases |= Bit(ClaseHallazgo::AutoIncrementoCero);
    return true;
  });
  const bool decimal = tipo == "decimal" || tipo == "numeric" || tipo == "dec" || tipo == "fixed";
  const bool flotante =
      tipo == "float" || tipo == "double" || tipo == "real" || tipo == "float4" || tipo == "float8";
  if (decimal) {
    const long m = numeros.empty() ? 10 : numeros[0];
    const long d = numeros.size() < 2 ? 0 : numeros[1];
    if (m >= d) {
      r.clases |= Bit(ClaseHallazgo::DecimalConSigno);
      r.enteros = static_cast<int>(m - d);
    }
  }
  if (flotante && numeros.size() == 2 && numeros[0] >= numeros[1]) {
    r.clases |= Bit(ClaseHallazgo::FueraDeRango);
    r.m = static_cast<int>(numeros[0]);
    r.d = static_cast<int>(numeros[1]);
  }
  if ((decimal || flotante) && sinSigno) r.clases |= Bit(ClaseHallazgo::NegativoSinSigno);
  if (tipo == "date" || tipo == "datetime") r.clases |= Bit(ClaseHallazgo::FechaInvalida);
  if (tipo == "enum" && !vacio) r.clases |= Bit(ClaseHallazgo::EnumError);
  return r;
}


void ContadorFilas::Captura(const char* p, std::size_t n) {
  if (captura_.size() + n > kCapturaMaxima) {
    FinCaptura(false);
    return;
  }
  captura_.append(p, n);
  for (; escaneado_ < captura_.size(); ++escaneado_) {
    const char c = captura_[escaneado_];
    if (capEscape_) {
      capEscape_ = false;
    } else if (capComilla_ != 0) {
      if (c == '\\' && capComilla_ != '`') capEscape_ = true;
      if (c == capComilla_) capComilla_ = 0;
    } else if (c == '`' || c == '"' || c == '\'') {
      capComilla_ = c;
    } else if (c == '(') {
      ++capProfundidad_;
    } else if (c == ')') {
      --capProfundidad_;
    } else if (c == ';' && capProfundidad_ <= 0) {
      captura_.resize(escaneado_);
      FinCaptura(true);
      return;
    }
  }
}

std::pair<std::wstring, std::wstring> ContadorFilas::Clave(const std::pair<std::string, std::string>& nombres) {
  if (nombres != claveCruda_ || (claveBaja_.first.empty() && claveBaja_.second.empty())) {
    claveCruda_ = nombres;
    claveBaja_ = {minusculas_(nombres.first), minusculas_(nombres.second)};
  }
  return claveBaja_;
}

void ContadorFilas::FinCaptura(bool valida) {
  Definicion d;
  std::vector<char> citadas;
  std::string opciones;
  d.valida = valida && LeeDefinicion(captura_, d.columnas, d.formas, d.tipos, citadas, opciones);
  if (!d.valida) {
    d.columnas.clear();
    d.formas.clear();
    d.tipos.clear();
  } else {
    for (const std::string& t : d.tipos) d.reglas.push_back(ReglaDeTipo(t));
    if (std::none_of(d.reglas.begin(), d.reglas.end(), [](const Regla& r) { return r.clases != 0; })) {
      d.reglas.clear();
    }
  }
  if (valida) HallazgosDeTabla(opciones, citadas, d);
  // A table defined again (names that differ only in case are one table)
  // must be defined alike.
  const auto [previa, nueva] = definiciones_.emplace(Clave(capTabla_), d);
  if (!nueva) {
    Definicion& p = previa->second;
    bool igual = p.valida && d.valida && p.formas == d.formas && p.columnas.size() == d.columnas.size();
    for (std::size_t i = 0; igual && i < d.columnas.size(); ++i) igual = MismoNombre(p.columnas[i], d.columnas[i]);
    if (!igual) p = Definicion{};
    if (p.tipos != d.tipos) p.reglas.clear();  // (which one's rules the rows follow cannot be told)
    if (reglas_ == &p.reglas) {
      // The open statement's table, defined again as its head was read: its
      // values are not looked at.
      reglas_ = nullptr;
      primeraColumna_ = nullptr;
      mira_ = 0;
    }
  }
  capturando_ = false;
  captura_.clear();
  if (captura_.capacity() > 64 * 1024) std::string().swap(captura_);
  escaneado_ = 0;
}

// The table's own findings in its CREATE TABLE (read whole): its name and
// its columns' names written bare and reserved by the new server, and an
// engine the new server lacks.
void ContadorFilas::HallazgosDeTabla(const std::string& opciones, const std::vector<char>& citadas,
                                     const Definicion& d) {
  std::vector<HallazgoTabla> nuevos;
  if (capLibre_ && Reservada(capTabla_.second)) nuevos.push_back({ClaseHallazgo::PalabraReservada, {}, {}});
  for (std::size_t i = 0; d.valida && i < d.columnas.size() && i < citadas.size(); ++i) {
    if (!citadas[i] && Reservada(d.columnas[i])) {
      nuevos.push_back({ClaseHallazgo::PalabraReservada, d.columnas[i], {}});
    }
  }
  std::string opcion, motor;
  if (d.valida && LeeMotor(opciones, opcion, motor) && !MotorConocido(motor)) {
    nuevos.push_back({ClaseHallazgo::MotorDesconocido, {}, opcion});
  }
  if (nuevos.empty()) return;
  std::vector<HallazgoTabla>& t = hallazgosTablas_[Clave(capTabla_)];
  for (HallazgoTabla& h : nuevos) {
    if (std::find(t.begin(), t.end(), h) == t.end()) t.push_back(std::move(h));
  }
}

// The bytes of a string kept for the value's column (ValorBytes).
void ContadorFilas::GuardaValor(const char* p, std::size_t n) {
  if ((mira_ & kMiraPrimera) != 0 && nPrimero_ <= kValorEjemplo) {
    const std::size_t k = std::min(n, kValorEjemplo + 1 - nPrimero_);
    std::memcpy(primero_ + nPrimero_, p, k);
    nPrimero_ += k;
  }
  if ((mira_ & kMiraRegla) != 0) {
    if (nValorRegla_ + n > kValorRegla) {
      valorLargo_ = true;
    } else {
      std::memcpy(valorRegla_ + nValorRegla_, p, n);
      nValorRegla_ += n;
    }
  }
}

// The value whole, kept for the first column's example or looked at by its
// column's rule (RevisaValor).
// The row's first value, kept for an example. Cadena: its bytes are those
// GuardaValor kept; Desnudo: p, n.
void ContadorFilas::GuardaPrimero(Leido leido, const char* p, std::size_t n) {
  switch (leido) {
    case Leido::Cadena: primeroLeido_ = Primero::Cadena; break;
    case Leido::Desnudo:
      nPrimero_ = std::min(n, kValorEjemplo + 1);
      if (nPrimero_ != 0) std::memcpy(primero_, p, nPrimero_);
      primeroLeido_ = Primero::Cadena;
      break;
    case Leido::Nulo: primeroLeido_ = Primero::Nulo; break;
    case Leido::Ilegible: primeroLeido_ = Primero::Ilegible; break;
  }
}

// A value of a column with a rule, whole. Cadena: its bytes are those
// GuardaValor kept; Desnudo: p, n.
void ContadorFilas::MiraValor(Leido leido, const char* p, std::size_t n, std::size_t columna) {
  const Regla& r = (*reglas_)[columna];
  if (leido == Leido::Cadena) {
    p = valorRegla_;
    n = nValorRegla_;
  }
  const bool legible = (leido == Leido::Cadena || leido == Leido::Desnudo) && !valorLargo_;
  valorLargo_ = false;
  if (!legible) {
    nValorRegla_ = 0;
    return;
  }
  constexpr unsigned kNumericas = Bit(ClaseHallazgo::DecimalConSigno) | Bit(ClaseHallazgo::FueraDeRango) |
                                  Bit(ClaseHallazgo::NegativoSinSigno) | Bit(ClaseHallazgo::AutoIncrementoCero);
  // (a DECIMAL alone, as the old server keeps one, fixed-point text: no more
  // integer digits than its bytes)
  const bool corto = r.clases == Bit(ClaseHallazgo::DecimalConSigno) && n <= static_cast<std::size_t>(r.enteros);
  Numero x;
  if ((r.clases & kNumericas) != 0 && !corto && LeeNumero(p, n, x)) {
    if ((r.clases & Bit(ClaseHallazgo::DecimalConSigno)) != 0 && !x.cero && x.exponente > r.enteros) {
      AnotaHallazgo(columna, ClaseHallazgo::DecimalConSigno);
    }
    // Past (10^M-1)/10^D = 0.99...9 (M nines) x 10^(M-D).
    if ((r.clases & Bit(ClaseHallazgo::FueraDeRango)) != 0 && !x.cero &&
        (x.exponente > r.m - r.d ||
         (x.exponente == r.m - r.d && x.nueves >= r.m && x.significativas > r.m))) {
      AnotaHallazgo(columna, ClaseHallazgo::FueraDeRango);
    }
    if ((r.clases & Bit(ClaseHallazgo::NegativoSinSigno)) != 0 && x.negativo && !x.cero) {
      AnotaHallazgo(columna, ClaseHallazgo::NegativoSinSigno);
    }
    if ((r.clases & Bit(ClaseHallazgo::AutoIncrementoCero)) != 0 && x.cero) {
      AnotaHallazgo(columna, ClaseHallazgo::AutoIncrementoCero);
    }
  }
  if ((r.clases & Bit(ClaseHallazgo::FechaInvalida)) != 0 && DiaInexistente(p, n)) {
    AnotaHallazgo(columna, ClaseHallazgo::FechaInvalida);
  }
  if ((r.clases & Bit(ClaseHallazgo::EnumError)) != 0 && leido == Leido::Cadena && n == 0) {
    AnotaHallazgo(columna, ClaseHallazgo::EnumError);
  }
  nValorRegla_ = 0;
}

// A value of the open statement's row is of the kind: one more, and the
// row's example when it is the statement's first of its column and kind.
void ContadorFilas::AnotaHallazgo(std::size_t columna, ClaseHallazgo clase) {
  for (HallazgoValor& h : hallazgosSentencia_) {
    if (h.columna == columna && h.clase == clase) {
      ++h.valores;
      return;
    }
  }
  HallazgoValor h;
  h.columna = columna;
  h.clase = clase;
  h.valores = 1;
  if (primeroLeido_ == Primero::Cadena || primeroLeido_ == Primero::Nulo) {
    h.ejemplo = *primeraColumna_ + " = ";
    if (primeroLeido_ == Primero::Nulo) {
      h.ejemplo += "NULL";
    } else if (nPrimero_ > kValorEjemplo) {
      h.ejemplo += "'" + std::string(primero_, kValorEjemplo) + "...'";
    } else {
      h.ejemplo += "'" + std::string(primero_, nPrimero_) + "'";
    }
  }
  hallazgosSentencia_.push_back(std::move(h));
}

// A statement's head has named its table (baseTabla_, tabla_) and, when
// columnas is not null, the n columns it lists.
void ContadorFilas::PreparaSentencia(const std::string* columnas, std::size_t n) {
  const std::pair<std::string, std::string> clave{baseTabla_, tabla_};
  acumulado_ = &acumulados_[clave];
  digiere_ = false;
  cabeceraDesconocida_ = true;
  reglas_ = nullptr;
  primeraColumna_ = nullptr;
  mira_ = 0;
  guardadasSentencia_ = nullptr;
  sentencia_.GuardaFilas(nullptr);
  const auto d = definiciones_.find(Clave(clave));
  if (d == definiciones_.end() || !d->second.valida) return;
  if (columnas != nullptr) {
    // Only the table's columns, all of them, in their order.
    if (n != d->second.columnas.size()) return;
    for (std::size_t i = 0; i < n; ++i) {
      if (!MismoNombre(columnas[i], d->second.columnas[i])) return;
    }
  }
  if (sentencia_.Columnas() != d->second.formas) sentencia_ = DigestoTabla(d->second.formas);
  digiere_ = true;
  cabeceraDesconocida_ = false;
  if (!d->second.reglas.empty()) {
    reglas_ = &d->second.reglas;
    primeraColumna_ = &d->second.columnas.front();
  }
  guardadasSentencia_ = nullptr;
  if (!guardar_.empty() && guardar_.count(Clave(clave)) != 0) guardadasSentencia_ = &guardadas_[Clave(clave)];
  sentencia_.GuardaFilas(guardadasSentencia_ != nullptr ? &filasSentencia_ : nullptr);
}

const std::vector<DigestoTabla::HashFila>* ContadorFilas::FilasDe(const std::wstring& base,
                                                                  const std::wstring& tabla) const {
  const auto g = guardadas_.find({base, tabla});
  if (g == guardadas_.end()) return nullptr;
  return g->second.completas ? &g->second.filas : nullptr;
}

void ContadorFilas::AbreFila() {
  valor_ = Valor::Antes;
  desnudo_.clear();
  if (reglas_ != nullptr) {
    nValorRegla_ = 0;
    valorLargo_ = false;
    nPrimero_ = 0;
    primeroLeido_ = Primero::Falta;
    mira_ = kMiraPrimera | ((*reglas_)[0].clases != 0 ? kMiraRegla : 0);
  }
}

void ContadorFilas::CadenaBytes(const char* p, std::size_t n) {
  if (!cadenaHex_) {
    ValorBytes(p, n);
    return;
  }
  char bytes[64];
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int v = ValorHex(p[i]);
    if (v < 0) {
      Desconocido();
      continue;
    }
    if (nibble_ < 0) {
      nibble_ = v;
      continue;
    }
    bytes[k++] = static_cast<char>(nibble_ * 16 + v);
    nibble_ = -1;
    if (k == sizeof bytes) {
      sentencia_.Bytes(bytes, k);
      k = 0;
    }
  }
  sentencia_.Bytes(bytes, k);
}

// The byte after a backslash in a string, as the server reads it.
void ContadorFilas::CadenaEscape(char c) {
  if (cadenaHex_) {
    Desconocido();
    return;
  }
  char b;
  switch (c) {
    case '0': b = '\0'; break;
    case 'b': b = '\b'; break;
    case 'n': b = '\n'; break;
    case 'r': b = '\r'; break;
    case 't': b = '\t'; break;
    case 'Z': b = '\x1a'; break;
    case '%':
    case '_': {
      const char dos[2] = {'\\', c};  // kept with its backslash
      ValorBytes(dos, 2);
      return;
    }
    default: b = c; break;  // \\ \' \" and any other byte: the byte itself
  }
  ValorBytes(&b, 1);
}

void ContadorFilas::FinCadena() {
  if (cadenaHex_ && nibble_ >= 0) Desconocido();  // an odd count of digits
  if (reglas_ != nullptr) RevisaValor(cadenaHex_ ? Leido::Ilegible : Leido::Cadena, nullptr, 0);
  cadenaHex_ = false;
  nibble_ = -1;
  sentencia_.FinValor();
  valor_ = Valor::Hecho;
}

// The value before a "," or, alCerrar, the list's ")" is whole.
bool ContadorFilas::FinValor(bool alCerrar) {
  switch (valor_) {
    case Valor::Antes:
      if (alCerrar && sentencia_.ValoresEnFila() == 0) break;  // "()": a row of no values
      Desconocido();  // an empty place
      if (reglas_ != nullptr) RevisaValor(Leido::Ilegible, nullptr, 0);
      sentencia_.FinValor();
      break;
    case Valor::Desnudo:
      if (EsNulo(desnudo_)) {
        if (reglas_ != nullptr) RevisaValor(Leido::Nulo, nullptr, 0);
        sentencia_.Nulo();
      } else {
        if (!EsNumero(desnudo_)) Desconocido();
        if (reglas_ != nullptr) RevisaValor(Leido::Desnudo, desnudo_.data(), desnudo_.size());
        sentencia_.Bytes(desnudo_.data(), desnudo_.size());
        sentencia_.FinValor();
      }
      break;
    case Valor::Hex:
      if (reglas_ != nullptr) RevisaValor(Leido::Ilegible, nullptr, 0);
      if (nibble_ >= 0) Desconocido();
      nibble_ = -1;
      sentencia_.FinValor();
      break;
    case Valor::TrasCadena:
      FinCadena();
      break;
    case Valor::EnCadena:
    case Valor::Hecho:
      break;
  }
  valor_ = Valor::Antes;
  desnudo_.clear();
  return true;
}

// As Valores, also taking each value into the open statement's digest:
// strings in runs between the bytes that matter, the bytes outside strings
// one by one.
const char* ContadorFilas::ValoresDigesto(const char* p, const char* q) {
  static constexpr char kEnSimple[] = {'\'', '\\', '\n', '\r'};
  static constexpr char kEnDoble[] = {'"', '\\', '\n', '\r'};
  while (p != q) {
    switch (estado_) {
      case Estado::Escape:
        estado_ = Estado::Cadena;
        CadenaEscape(*p);
        ++p;
        continue;
      case Estado::Cadena: {
        const char* e = comilla_ == '\'' ? BuscaAlguno(p, q, kEnSimple) : BuscaAlguno(p, q, kEnDoble);
        if (e != p) CadenaBytes(p, static_cast<std::size_t>(e - p));
        if (e == q) return q;
        const char c = *e;
        if (c == '\\') {
          estado_ = Estado::Escape;
        } else if (c == comilla_) {
          estado_ = Estado::Lista;
          valor_ = Valor::TrasCadena;
        } else {
          Rompe(true);  // a line end inside the string
          return e + 1;
        }
        p = e + 1;
        continue;
      }
      case Estado::Lista:
        break;
      default:
        return p;
    }
    const char c = *p;
    if (valor_ == Valor::TrasCadena) {
      if (c == comilla_) {  // a doubled quote: one quote of the string
        CadenaBytes(p, 1);
        valor_ = Valor::EnCadena;
        estado_ = Estado::Cadena;
        ++p;
        continue;
      }
      FinCadena();
    }
    if (!kEspeciales.b[static_cast<unsigned char>(c)]) {
      // A run of an unquoted value.
      const char* e = p + 1;
      while (e != q && !kEspeciales.b[static_cast<unsigned char>(*e)]) ++e;
      if (valor_ == Valor::Antes) {
        valor_ = Valor::Desnudo;
        desnudo_.clear();
      }
      if (valor_ == Valor::Desnudo) {
        const std::size_t antes = desnudo_.size();
        desnudo_.append(p, static_cast<std::size_t>(std::min<std::ptrdiff_t>(e - p, kDesnudoMaximo + 1)));
        if (desnudo_.size() >= 2 && desnudo_[0] == '0' && desnudo_[1] == 'x') {
          // A hex literal: its digits from the third byte on, as they come.
          valor_ = Valor::Hex;
          nibble_ = -1;
          cadenaHex_ = true;
          const std::size_t desde = antes < 2 ? 2 - antes : 0;
          CadenaBytes(p + desde, static_cast<std::size_t>(e - p) - desde);
          cadenaHex_ = false;
          desnudo_.clear();
        } else if (desnudo_.size() > kDesnudoMaximo) {
          Desconocido();
          desnudo_.resize(kDesnudoMaximo);
        }
      } else if (valor_ == Valor::Hex) {
        cadenaHex_ = true;
        CadenaBytes(p, static_cast<std::size_t>(e - p));
        cadenaHex_ = false;
      } else {
        Desconocido();  // something after a whole value
      }
      p = e;
      continue;
    }
    ++p;
    switch (c) {
      case ' ':
      case '\t':
        if (valor_ == Valor::Desnudo || valor_ == Valor::Hex) {
          FinValor(false);
          valor_ = Valor::Hecho;
        }
        continue;
      case ',':
        if (profundidad_ == 1) {
          FinValor(false);
        } else {
          Desconocido();
        }
        continue;
      case '(':
        ++profundidad_;
        Desconocido();  // a function or an expression
        continue;
      case ')':
        if (--profundidad_ != 0) continue;
        FinValor(true);
        sentencia_.FinFila();
        ++pendientes_;
        despuesDeLista_ = true;
        lineaEnBlanco_ = false;
        estado_ = Estado::Entre;
        // Between two rows of an extended INSERT: "),(" opens the next one.
        if (q - p < 2 || p[0] != ',' || p[1] != '(') return p;
        despuesDeLista_ = false;
        estado_ = Estado::Lista;
        profundidad_ = 1;
        AbreFila();
        p += 2;
        continue;
      case '\'':
      case '"':
        if (valor_ == Valor::Desnudo && desnudo_.size() == 1 && (desnudo_[0] == 'x' || desnudo_[0] == 'X')) {
          cadenaHex_ = true;
          nibble_ = -1;
        } else {
          if (valor_ != Valor::Antes) Desconocido();
          cadenaHex_ = false;
          if (valor_ == Valor::Desnudo || valor_ == Valor::Hex) FinValor(false);
        }
        valor_ = Valor::EnCadena;
        comilla_ = c;
        estado_ = Estado::Cadena;
        continue;
      default:  // a line end: the statement broke off
        Rompe(true);
        return p;
    }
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
  if (!digestos_) {
    while (p != q) p = Paso(p, q);
    return;
  }
  bloque_ = datos;
  while (p != q) {
    const Estado antes = estado_;
    const char* r = Paso(p, q);
    // The lines of a CREATE TABLE being read: every byte the reading passes
    // over outside statements (the bytes of its first line's head are in).
    if (capturando_ && (antes == Estado::Inicio || antes == Estado::Resto) && !capturaLista_) {
      Captura(p, static_cast<std::size_t>(r - p));
    }
    capturaLista_ = false;
    p = r;
  }
  leidos_ += static_cast<std::int64_t>(n);
}

void ContadorFilas::Termina() {
  cabecera_.clear();
  pendientes_ = 0;
  estado_ = Estado::Inicio;
  filas_.clear();
  for (const auto& [nombres, n] : crudas_) {
    filas_[{minusculas_(nombres.first), minusculas_(nombres.second)}] += n;
  }
  if (!digestos_) return;
  if (capturando_) FinCaptura(false);
  valores_.clear();
  // The tables as the verification names them: names that differ only in
  // their case are one table, whose forms must agree.
  std::map<std::pair<std::wstring, std::wstring>, bool> definidas;
  for (const auto& [clave, d] : definiciones_) {
    ValoresTabla& v = valores_[clave];
    std::vector<std::wstring> columnas;
    for (const std::string& c : d.columnas) columnas.push_back(minusculas_(c));
    definidas.emplace(clave, d.valida);
    v.conocido = d.valida;
    v.columnas = std::move(columnas);
    v.formas = d.formas;
    v.tipos = d.tipos;
  }
  for (const auto& [nombres, a] : acumulados_) {
    const std::pair<std::wstring, std::wstring> clave{minusculas_(nombres.first), minusculas_(nombres.second)};
    const auto f = filas_.find(clave);
    if (f == filas_.end()) continue;  // no statement of it ended
    ValoresTabla& v = valores_[clave];
    if (definidas.count(clave) == 0) v.conocido = false;
    v.digesto.a += a.digesto.a;
    v.digesto.b += a.digesto.b;
    if (a.desconocido) v.conocido = false;
  }
  for (auto& [clave, v] : valores_) {
    const auto f = filas_.find(clave);
    v.digesto.filas = f == filas_.end() ? 0 : f->second;
  }
  TerminaHallazgos();
}

// The findings by table as the verification names it: the tables' own, the
// long statements, and the columns' values of tables whose values are known,
// a table's names in any case summed, with the dump's first example.
void ContadorFilas::TerminaHallazgos() {
  hallazgos_.clear();
  struct Suma {
    std::int64_t valores = 0;
    std::int64_t orden = 0;
    std::string ejemplo;
  };
  using ClaveValor = std::tuple<std::wstring, std::wstring, int, std::size_t>;
  std::map<ClaveValor, Suma> sumas;
  std::map<std::pair<std::wstring, std::wstring>, std::int64_t> largas;
  for (const auto& [nombres, a] : acumulados_) {
    const std::pair<std::wstring, std::wstring> clave{minusculas_(nombres.first), minusculas_(nombres.second)};
    if (a.largas > 0) largas[clave] += a.largas;
    const auto v = valores_.find(clave);
    if (v == valores_.end() || !v->second.conocido) continue;  // values that cannot be told: no guess
    for (const HallazgoValor& h : a.hallazgos) {
      Suma& s = sumas[{clave.first, clave.second, static_cast<int>(h.clase), h.columna}];
      if (s.valores == 0 || h.orden < s.orden) {
        s.orden = h.orden;
        s.ejemplo = h.ejemplo;
      }
      s.valores += h.valores;
    }
  }
  for (const auto& [clave, t] : hallazgosTablas_) {
    for (const HallazgoTabla& h : t) {
      hallazgos_.push_back({h.clase, clave.first, clave.second, texto_(h.columna), 0, texto_(h.texto)});
    }
  }
  for (const auto& [clave, n] : largas) {
    hallazgos_.push_back({ClaseHallazgo::FilaLarga, clave.first, clave.second, {}, n, {}});
  }
  for (const auto& [clave, s] : sumas) {
    const auto& [base, tabla, clase, columna] = clave;
    const auto d = definiciones_.find({base, tabla});
    const std::string nombre =
        d != definiciones_.end() && columna < d->second.columnas.size() ? d->second.columnas[columna] : std::string();
    hallazgos_.push_back(
        {static_cast<ClaseHallazgo>(clase), base, tabla, texto_(nombre), s.valores, texto_(s.ejemplo)});
  }
  std::stable_sort(hallazgos_.begin(), hallazgos_.end(), [](const Hallazgo& x, const Hallazgo& y) {
    return std::tie(x.base, x.tabla) < std::tie(y.base, y.tabla);
  });
}

const ContadorFilas::ValoresTabla* ContadorFilas::ValoresDe(const std::wstring& base, const std::wstring& tabla) const {
  const auto it = valores_.find({base, tabla});
  return it == valores_.end() ? nullptr : &it->second;
}

std::int64_t ContadorFilas::Filas(const std::wstring& base, const std::wstring& tabla) const {
  const auto it = filas_.find({base, tabla});
  return it == filas_.end() ? 0 : it->second;
}

}  // namespace calverin
