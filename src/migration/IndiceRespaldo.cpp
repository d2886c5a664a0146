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

// Every place in [p, p + n) where the text starts, whatever the case.
template <typename F>
void CadaVez(const char* p, std::size_t n, const char* texto, std::size_t largo, F&& haz) {
  const char* q = p + n;
  for (const char* c = BuscaCreate(p, q); c != q; c = BuscaCreate(c + 1, q)) {
    if (EmpiezaCon(c, static_cast<std::size_t>(q - c), texto, largo)) haz(static_cast<std::size_t>(c - p));
  }
}

const char* FinDeLinea(const char* p, const char* q) {
  for (; p != q; ++p) {
    if (EsFin(*p)) return p;
  }
  return q;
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
                               std::function<std::wstring(const std::string&)> minusculas, std::int64_t tope)
    : bases_(std::move(bases)), minusculas_(std::move(minusculas)), tope_(tope), contador_(minusculas_) {
  // A code page of one byte a character (1252 and the other single-byte
  // ones) lets a part of a line be read by itself; one of two-byte characters
  // does not, and its lines are read whole.
  std::string todos;
  for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
  sencillo_ = minusculas_(todos).size() == todos.size();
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
  const char* u = q;
  while (u != p && !EsFin(u[-1])) --u;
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
    const char* ini = c;
    while (ini != p && !EsFin(ini[-1])) --ini;
    const char* fin = FinDeLinea(c, q);
    lineas_ += CuentaFinesDeLinea(contado, ini) + 1;
    contador_.Agrega(alimentado, static_cast<std::size_t>(ini - alimentado));
    alimentado = ini;
    const std::size_t largo = static_cast<std::size_t>(fin - ini);
    if (!contador_.ContinuaSentencia(ini, largo)) Analiza(ini, largo);
    s = fin + 1;
    if (*fin == '\r' && s != q && *s == '\n') ++s;
    contado = s;
  }
  lineas_ += CuentaFinesDeLinea(contado, q);
  contador_.Agrega(alimentado, static_cast<std::size_t>(q - alimentado));
}

// Line number lineas_, whole in [p, p + n), not yet given to the counter.
void IndiceRespaldo::LineaEntera(const char* p, std::size_t n) {
  if (BuscaCreate(p, p + n) != p + n && !contador_.ContinuaSentencia(p, n)) Analiza(p, n);
  contador_.Agrega(p, n);
}

// Line number lineas_, bytes [p, p + n), a line of its own, which holds a
// "create".
void IndiceRespaldo::Analiza(const char* p, std::size_t n) {
  bool base = false;
  CadaVez(p, n, kCreateBase, sizeof kCreateBase - 1, [&](std::size_t) { base = true; });
  if (base || !sencillo_) {
    AnalizaTexto(minusculas_(std::string(p, n)));
    return;
  }
  // Only tables: each "create table " and what follows it, read alone.
  Linea l{lineas_, false, {}, {}};
  const std::size_t largo = sizeof kCreateTabla - 1;
  CadaVez(p, n, kCreateTabla, largo, [&](std::size_t i) {
    const std::size_t desde = i + largo;
    const std::size_t cuantos = std::min(n - desde, kLargoNombre + 2);
    l.tablas.push_back(minusculas_(std::string(p + desde, cuantos)));
  });
  Guarda(std::move(l));
}

void IndiceRespaldo::AnalizaTexto(const std::wstring& texto) {
  Linea l{lineas_, texto.find(L"create database") != std::wstring::npos, {}, {}};
  if (l.baseDatos) {
    for (std::size_t i = 0; i < bases_.size(); ++i) {
      if (texto.find(bases_[i] + L";") != std::wstring::npos) l.bases.push_back(i);
    }
    baseActual_ = NombreDeBase(texto);
  }
  const std::wstring patron = L"create table ";
  for (std::size_t i = texto.find(patron); i != std::wstring::npos; i = texto.find(patron, i + 1)) {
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
