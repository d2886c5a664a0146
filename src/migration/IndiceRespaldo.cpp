#include "migration/IndiceRespaldo.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace calverin {

namespace {

constexpr char kCreateBase[] = "create database";
constexpr char kCreateTabla[] = "create table ";

// The room kept for the line a block ends in, from one line to the next. The
// lines of an extended INSERT are several MB long and each one crosses blocks:
// a buffer given back after each of them is asked for again, fresh from the
// system (Windows' heap maps large blocks anew each time), and every page of
// it faults in: under Wine that tripled the reading's time. A longer line's
// room is given back when it ends.
constexpr std::size_t kRestoGuardado = 16u << 20;

bool EsFin(char c) { return c == '\n' || c == '\r'; }
char Baja(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Whether [p, p + n) starts with the lower-case ASCII text, whatever the
// letters' case in the bytes.
bool EmpiezaCon(const char* p, std::size_t n, const char* texto, std::size_t largo) {
  if (n < largo) return false;
  for (std::size_t i = 0; i < largo; ++i) {
    if (Baja(p[i]) != texto[i]) return false;
  }
  return true;
}

// The first line end of [p, q); q when there is none.
const char* FinDeLinea(const char* p, const char* q) {
#if defined(__SSE2__)
  const __m128i vLf = _mm_set1_epi8('\n');
  const __m128i vCr = _mm_set1_epi8('\r');
  for (; q - p >= 16; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, vLf), _mm_cmpeq_epi8(a, vCr)));
    if (m != 0) return p + __builtin_ctz(static_cast<unsigned>(m));
  }
#endif
  for (; p != q; ++p) {
    if (EsFin(*p)) return p;
  }
  return q;
}

// Just after the last line end of [p, q); p when there is none.
const char* TrasUltimoFin(const char* p, const char* q) {
#if defined(__SSE2__)
  const __m128i vLf = _mm_set1_epi8('\n');
  const __m128i vCr = _mm_set1_epi8('\r');
  for (; q - p >= 16; q -= 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 16));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, vLf), _mm_cmpeq_epi8(a, vCr)));
    if (m != 0) return q - 16 + (32 - __builtin_clz(static_cast<unsigned>(m)));
  }
#endif
  for (; q != p; --q) {
    if (EsFin(q[-1])) return q;
  }
  return p;
}

bool Empieza(const std::wstring& texto, const std::wstring& inicio) {
  return texto.size() >= inicio.size() && texto.compare(0, inicio.size(), inicio) == 0;
}

// The name in a line that creates a database, for the progress shown while
// reading: what follows "create database" up to the ";", without comments,
// "if not exists" and quotes.
std::wstring NombreDeBase(const std::wstring& linea) {
  std::size_t i = linea.find(L"create database");
  if (i == std::wstring::npos) return std::wstring();
  std::wstring resto = linea.substr(i + 15, 200);
  resto = resto.substr(0, resto.find(L';'));
  std::wstring r;
  for (std::size_t k = 0; k < resto.size(); ++k) {
    if (resto.compare(k, 2, L"/*") == 0) {
      const std::size_t fin = resto.find(L"*/", k + 2);
      if (fin == std::wstring::npos) break;
      k = fin + 1;
      continue;
    }
    if (resto[k] != L'`') r += resto[k];
  }
  const std::size_t ine = r.find(L"if not exists");
  if (ine != std::wstring::npos) r.erase(ine, 13);
  const std::size_t a = r.find_first_not_of(L' ');
  const std::size_t b = r.find_last_not_of(L' ');
  return a == std::wstring::npos ? std::wstring() : r.substr(a, b - a + 1);
}

}  // namespace

std::int64_t CuentaFinesDeLinea(const char* p, const char* q) {
  std::int64_t lf = 0, cr = 0, pares = 0;
#if defined(__SSE2__)
  // Each line end (LF, or CR not before LF) adds one to its byte of the
  // sums, 255 blocks at most before the bytes are added up (no popcount:
  // the i686 build may not have it).
  const __m128i vLf = _mm_set1_epi8('\n');
  const __m128i vCr = _mm_set1_epi8('\r');
  const __m128i cero = _mm_setzero_si128();
  while (q - p >= 17) {
    __m128i sumas = cero;
    for (int k = 0; k < 255 && q - p >= 17; ++k, p += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      const __m128i fin = _mm_or_si128(_mm_cmpeq_epi8(a, vLf),
                                       _mm_andnot_si128(_mm_cmpeq_epi8(b, vLf), _mm_cmpeq_epi8(a, vCr)));
      sumas = _mm_sub_epi8(sumas, fin);
    }
    const __m128i s = _mm_sad_epu8(sumas, cero);
    lf += _mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_srli_si128(s, 8));
  }
#endif
  for (; p != q; ++p) {
    if (*p == '\n') {
      ++lf;
    } else if (*p == '\r') {
      ++cr;
      if (p + 1 != q && p[1] == '\n') ++pares;
    }
  }
  return lf + cr - pares;
}

const char* BuscaCreate(const char* p, const char* q) {
#if defined(__SSE2__)
  // "cr" in any case, 16 places at a time; then the rest of the word.
  const __m128i v20 = _mm_set1_epi8(0x20);
  const __m128i vC = _mm_set1_epi8('c');
  const __m128i vR = _mm_set1_epi8('r');
  while (q - p >= 17 + 5) {
    const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), v20);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1)), v20);
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, vC), _mm_cmpeq_epi8(b, vR))));
    while (m != 0) {
      const int i = __builtin_ctz(m);
      if (EmpiezaCon(p + i, static_cast<std::size_t>(q - p - i), "create", 6)) return p + i;
      m &= m - 1;
    }
    p += 16;
  }
#endif
  for (; q - p >= 6; ++p) {
    if ((*p | 0x20) == 'c' && EmpiezaCon(p, static_cast<std::size_t>(q - p), "create", 6)) return p;
  }
  return q;
}

IndiceRespaldo::IndiceRespaldo(std::vector<std::wstring> bases,
                               std::function<std::wstring(const std::string&)> minusculas, std::int64_t tope,
                               bool digestos, std::function<std::wstring(const std::string&)> comoTexto)
    : bases_(std::move(bases)),
      minusculas_(std::move(minusculas)),
      tope_(tope),
      contador_(minusculas_, digestos, std::move(comoTexto)) {
  // A code page of one byte a character (1252 and the other single-byte
  // ones) lets a part of a line be read by itself, each byte as the
  // character it stands for; one of two-byte characters does not, and its
  // lines are read whole.
  std::string todos;
  for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
  const std::wstring texto = minusculas_(todos);
  sencillo_ = texto.size() == todos.size();
  if (sencillo_) std::copy(texto.begin(), texto.end(), bajas_.begin());
  nombres_.emplace_back();
  for (std::size_t i = 0; i < bases_.size(); ++i) {
    std::uint32_t nodo = 0;
    for (auto c = bases_[i].rbegin(); c != bases_[i].rend(); ++c) {
      const auto& hijos = nombres_[nodo].hijos;
      const auto h = std::find_if(hijos.begin(), hijos.end(), [&](const auto& x) { return x.first == *c; });
      if (h != hijos.end()) {
        nodo = h->second;
        continue;
      }
      const auto nuevo = static_cast<std::uint32_t>(nombres_.size());
      nombres_.emplace_back();
      nombres_[nodo].hijos.emplace_back(*c, nuevo);
      nodo = nuevo;
    }
    nombres_[nodo].bases.push_back(i);
  }
}

void IndiceRespaldo::Agrega(const char* datos, std::size_t n) {
  const char* p = datos;
  const char* q = datos + n;
  if (p == q) return;
  if (crPendiente_) {
    crPendiente_ = false;
    if (*p == '\n') {  // the pair of the CR that ended the last block
      contador_.Agrega(p, 1);
      ++p;
    }
  }
  if (enLinea_) {
    // The line the last block ended in goes on up to its line end.
    const char* fin = FinDeLinea(p, q);
    resto_.append(p, fin);
    if (fin == q) return;
    ++lineas_;
    LineaEntera(resto_.data(), resto_.size());
    resto_.clear();
    if (resto_.capacity() > kRestoGuardado) std::string().swap(resto_);
    enLinea_ = false;
    p = fin + 1;
    if (*fin == '\r') {
      if (p == q) {
        contador_.Agrega(fin, 1);
        crPendiente_ = true;
        return;
      }
      if (*p == '\n') ++p;
    }
    contador_.Agrega(fin, static_cast<std::size_t>(p - fin));
  }
  // Complete lines up to the block's last line end; the rest waits, and the
  // counter waits with it at the start of that line.
  const char* u = TrasUltimoFin(p, q);
  if (u != p && u == q && q[-1] == '\r') crPendiente_ = true;
  Region(p, u);
  if (u != q) {
    resto_.assign(u, q);
    enLinea_ = true;
  }
}

// [p, q): whole lines, the last one with its line end; the counter has every
// byte before p.
void IndiceRespaldo::Region(const char* p, const char* q) {
  const char* contado = p;     // lines counted up to here
  const char* alimentado = p;  // the counter has every byte before this
  const char* s = p;
  for (;;) {
    const char* c = BuscaCreate(s, q);
    if (c == q) break;
    const char* ini = TrasUltimoFin(contado, c);
    const char* fin = FinDeLinea(c, q);
    lineas_ += CuentaFinesDeLinea(contado, ini) + 1;
    contador_.Agrega(alimentado, static_cast<std::size_t>(ini - alimentado));
    alimentado = ini;
    const std::size_t largo = static_cast<std::size_t>(fin - ini);
    if (Seccion(ini, largo)) Analiza(ini, largo, c);
    s = fin + 1;
    if (*fin == '\r' && s != q && *s == '\n') ++s;
    contado = s;
  }
  lineas_ += CuentaFinesDeLinea(contado, q);
  contador_.Agrega(alimentado, static_cast<std::size_t>(q - alimentado));
}

// A line whose bytes before it the counter has: whether it can answer a
// search. A statement's data cannot, be it the rest of one begun on an
// earlier line or a line that starts one (its VALUES hold what they hold).
bool IndiceRespaldo::Seccion(const char* p, std::size_t n) const {
  return !contador_.ContinuaSentencia(p, n) && !contador_.EmpiezaSentencia(p, n);
}

// Line number lineas_, whole in [p, p + n), not yet given to the counter.
void IndiceRespaldo::LineaEntera(const char* p, std::size_t n) {
  const char* c = BuscaCreate(p, p + n);
  if (c != p + n && Seccion(p, n)) Analiza(p, n, c);
  contador_.Agrega(p, n);
}

std::wstring IndiceRespaldo::Ancho(const char* p, std::size_t n) const {
  std::wstring r(n, L'\0');
  for (std::size_t i = 0; i < n; ++i) r[i] = bajas_[static_cast<unsigned char>(p[i])];
  return r;
}

template <typename Letra>
void IndiceRespaldo::BasesAntesDe(std::size_t k, Letra&& letra, std::vector<char>& halladas) const {
  std::uint32_t nodo = 0;
  for (std::size_t j = k;;) {
    for (const std::size_t b : nombres_[nodo].bases) halladas[b] = 1;
    if (j == 0) return;
    const wchar_t c = letra(--j);
    const auto& hijos = nombres_[nodo].hijos;
    const auto h = std::find_if(hijos.begin(), hijos.end(), [&](const auto& x) { return x.first == c; });
    if (h == hijos.end()) return;
    nodo = h->second;
  }
}

// Line number lineas_, bytes [p, p + n), a line of its own; create: its
// first "create".
void IndiceRespaldo::Analiza(const char* p, std::size_t n, const char* create) {
  if (!sencillo_) {
    AnalizaTexto(minusculas_(std::string(p, n)));
    return;
  }
  // Each "create" of the line: whether one is "create database", and where
  // those of "create table " stand.
  const char* q = p + n;
  Linea l{lineas_, false, {}, {}};
  const char* primeraBase = q;
  std::vector<const char*> tablas;
  for (const char* c = create; c != q; c = BuscaCreate(c + 1, q)) {
    const std::size_t resto = static_cast<std::size_t>(q - c);
    if (EmpiezaCon(c, resto, kCreateBase, sizeof kCreateBase - 1)) {
      if (primeraBase == q) primeraBase = c;
    } else if (primeraBase == q && EmpiezaCon(c, resto, kCreateTabla, sizeof kCreateTabla - 1)) {
      tablas.push_back(c + sizeof kCreateTabla - 1);
    }
  }
  l.baseDatos = primeraBase != q;
  if (!l.baseDatos) {
    // A table's name after each "create table " (a database's line ends a
    // table's search before its names are looked at).
    for (const char* t : tablas) {
      l.tablas.push_back(Ancho(t, std::min(static_cast<std::size_t>(q - t), kLargoNombre + 2)));
    }
  } else {
    // The bases named just before one of the line's ";".
    std::vector<char> halladas(bases_.size());
    const auto letra = [&](std::size_t j) { return bajas_[static_cast<unsigned char>(p[j])]; };
    for (const char* c = p; c != q; ++c) {
      c = static_cast<const char*>(std::memchr(c, ';', static_cast<std::size_t>(q - c)));
      if (c == nullptr) break;
      BasesAntesDe(static_cast<std::size_t>(c - p), letra, halladas);
    }
    for (std::size_t i = 0; i < halladas.size(); ++i) {
      if (halladas[i]) l.bases.push_back(i);
    }
    const std::size_t largo = std::min<std::size_t>(static_cast<std::size_t>(q - primeraBase), 15 + 200);
    baseActual_ = NombreDeBase(Ancho(primeraBase, largo));
  }
  Guarda(std::move(l));
}

void IndiceRespaldo::AnalizaTexto(const std::wstring& texto) {
  Linea l{lineas_, texto.find(L"create database") != std::wstring::npos, {}, {}};
  if (l.baseDatos) {
    std::vector<char> halladas(bases_.size());
    const auto letra = [&](std::size_t j) { return texto[j]; };
    for (std::size_t k = texto.find(L';'); k != std::wstring::npos; k = texto.find(L';', k + 1)) {
      BasesAntesDe(k, letra, halladas);
    }
    for (std::size_t i = 0; i < halladas.size(); ++i) {
      if (halladas[i]) l.bases.push_back(i);
    }
    baseActual_ = NombreDeBase(texto);
  }
  const std::wstring patron = L"create table ";
  for (std::size_t i = l.baseDatos ? std::wstring::npos : texto.find(patron); i != std::wstring::npos;
       i = texto.find(patron, i + 1)) {
    const std::size_t desde = i + patron.size();
    l.tablas.push_back(texto.substr(desde, kLargoNombre + 2));
  }
  Guarda(std::move(l));
}

void IndiceRespaldo::Guarda(Linea linea) {
  if (linea.baseDatos || !linea.tablas.empty()) guardadas_.push_back(std::move(linea));
}

void IndiceRespaldo::Termina() {
  if (terminado_ || fallo_) return;
  if (enLinea_) {
    ++lineas_;  // the last line, without a line end
    LineaEntera(resto_.data(), resto_.size());
    std::string().swap(resto_);
    enLinea_ = false;
  }
  contador_.Termina();
  terminado_ = true;
}

void IndiceRespaldo::Falla(const ErrorEjecucion& error) {
  if (terminado_ || fallo_) return;
  // The line cut by the failure is never searched; its rows, as those of
  // every statement, count when they ended before the failure.
  contador_.Agrega(resto_.data(), resto_.size());
  contador_.Termina();
  std::string().swap(resto_);
  enLinea_ = false;
  fallo_ = error;
}

bool IndiceRespaldo::AlFinal(std::int64_t& lineas) const {
  // Every line that could be read has been; a counter that cannot reach
  // them all stops first.
  if (lineas_ > tope_) {
    lineas = tope_;
    LanzaError(6);
  }
  lineas = std::max(lineas, lineas_);
  if (fallo_) throw *fallo_;
  return false;
}

template <typename Decide>
bool IndiceRespaldo::Recorre(std::int64_t& lineas, Decide&& decide) const {
  auto l = std::upper_bound(guardadas_.begin(), guardadas_.end(), lineas,
                            [](std::int64_t n, const Linea& x) { return n < x.numero; });
  for (; l != guardadas_.end(); ++l) {
    if (l->numero > tope_) {
      lineas = tope_;
      LanzaError(6);
    }
    if (const std::optional<bool> r = decide(*l)) {
      lineas = l->numero;
      return *r;
    }
  }
  return AlFinal(lineas);
}

bool IndiceRespaldo::BuscaBase(const std::wstring& base, std::int64_t& lineas) const {
  const std::size_t indice = static_cast<std::size_t>(std::find(bases_.begin(), bases_.end(), base) - bases_.begin());
  return Recorre(lineas, [&](const Linea& l) -> std::optional<bool> {
    if (l.baseDatos && std::find(l.bases.begin(), l.bases.end(), indice) != l.bases.end()) return true;
    return std::nullopt;
  });
}

std::int64_t IndiceRespaldo::TablasDe(const std::wstring& base) const {
  const std::size_t indice = static_cast<std::size_t>(std::find(bases_.begin(), bases_.end(), base) - bases_.begin());
  std::int64_t n = 0;
  bool dentro = false;
  for (const Linea& l : guardadas_) {
    if (l.baseDatos) {
      if (dentro) break;
      dentro = std::find(l.bases.begin(), l.bases.end(), indice) != l.bases.end();
    } else if (dentro) {
      n += static_cast<std::int64_t>(l.tablas.size());
    }
  }
  return n;
}

bool IndiceRespaldo::BuscaTabla(const std::wstring& tabla, std::int64_t& lineas) const {
  const std::wstring buscado = tabla + L" (";
  return Recorre(lineas, [&](const Linea& l) -> std::optional<bool> {
    if (l.baseDatos) return false;  // the next database's line ends the search, consumed
    for (const std::wstring& tras : l.tablas) {
      if (Empieza(tras, buscado)) return true;
    }
    return std::nullopt;
  });
}

}  // namespace calverin
