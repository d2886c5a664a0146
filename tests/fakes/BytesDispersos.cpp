#include "fakes/BytesDispersos.h"

#include <algorithm>
#include <cstring>

namespace calverin::fakes {

namespace {

// A page of zeros to compare with (memcmp is quick also in a debug build).
const char kCeros[BytesDispersos::kPagina] = {};

bool SonCeros(const char* datos, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min<std::size_t>(n, sizeof kCeros);
    if (std::memcmp(datos, kCeros, k) != 0) return false;
    datos += k;
    n -= k;
  }
  return true;
}

}  // namespace

BytesDispersos::BytesDispersos(const std::string& bytes) { Escribe(0, bytes.data(), bytes.size()); }

void BytesDispersos::Redimensiona(std::int64_t tamano) {
  if (tamano < tamano_) {
    const std::int64_t ultima = tamano / kPagina;  // the page the new end falls in
    paginas_.erase(paginas_.upper_bound(ultima), paginas_.end());
    auto it = paginas_.find(ultima);
    if (it != paginas_.end()) {
      const auto resto = static_cast<std::size_t>(tamano - ultima * kPagina);
      if (it->second.size() > resto) it->second.resize(resto);
      if (it->second.empty()) paginas_.erase(it);
    }
  }
  tamano_ = tamano;
}

void BytesDispersos::Escribe(std::int64_t desde, const char* datos, std::size_t n) {
  std::int64_t posicion = desde;
  std::size_t hecho = 0;
  while (hecho < n) {
    const std::int64_t pagina = posicion / kPagina;
    const auto dentro = static_cast<std::size_t>(posicion - pagina * kPagina);
    const std::size_t k = std::min<std::size_t>(n - hecho, static_cast<std::size_t>(kPagina) - dentro);
    auto it = paginas_.find(pagina);
    if (it == paginas_.end()) {
      // Zeros where only zeros were: nothing to keep.
      if (!SonCeros(datos + hecho, k)) it = paginas_.emplace(pagina, std::string()).first;
    }
    if (it != paginas_.end()) {
      std::string& p = it->second;
      if (p.size() < dentro + k) p.resize(dentro + k, '\0');
      std::memcpy(&p[dentro], datos + hecho, k);
    }
    posicion += static_cast<std::int64_t>(k);
    hecho += k;
  }
  tamano_ = std::max(tamano_, desde + static_cast<std::int64_t>(n));
}

void BytesDispersos::DePagina(std::int64_t pagina, std::int64_t dentro, char* destino, std::size_t n) const {
  const auto it = paginas_.find(pagina);
  std::size_t copiados = 0;
  if (it != paginas_.end() && static_cast<std::size_t>(dentro) < it->second.size()) {
    copiados = std::min(n, it->second.size() - static_cast<std::size_t>(dentro));
    std::memcpy(destino, it->second.data() + dentro, copiados);
  }
  if (copiados < n) std::memset(destino + copiados, 0, n - copiados);
}

void BytesDispersos::Lee(std::int64_t desde, char* destino, std::size_t n) const {
  std::int64_t posicion = desde;
  std::size_t hecho = 0;
  while (hecho < n) {
    const std::int64_t pagina = posicion / kPagina;
    const std::int64_t dentro = posicion - pagina * kPagina;
    const std::size_t k = std::min<std::size_t>(n - hecho, static_cast<std::size_t>(kPagina - dentro));
    DePagina(pagina, dentro, destino + hecho, k);
    posicion += static_cast<std::int64_t>(k);
    hecho += k;
  }
}

std::string BytesDispersos::Texto(std::int64_t desde, std::int64_t n) const {
  if (desde >= tamano_ || n <= 0) return std::string();
  std::string r(static_cast<std::size_t>(std::min(n, tamano_ - desde)), '\0');
  Lee(desde, r.data(), r.size());
  return r;
}

bool BytesDispersos::operator==(const BytesDispersos& otro) const {
  if (tamano_ != otro.tamano_) return false;
  // Only the pages that either keeps can differ; the others are zeros in both.
  std::string a(static_cast<std::size_t>(kPagina), '\0'), b(static_cast<std::size_t>(kPagina), '\0');
  auto compara = [&](std::int64_t pagina) {
    DePagina(pagina, 0, a.data(), a.size());
    otro.DePagina(pagina, 0, b.data(), b.size());
    return a == b;
  };
  for (const auto& [pagina, bytes] : paginas_) {
    if (!compara(pagina)) return false;
  }
  for (const auto& [pagina, bytes] : otro.paginas_) {
    if (!paginas_.count(pagina) && !compara(pagina)) return false;
  }
  return true;
}

bool BytesDispersos::Contiene(const std::string& bytes) const {
  if (bytes.empty()) return true;
  if (SonCeros(bytes.data(), bytes.size())) return false;
  // A match holds a byte other than zero, so it touches a page that is kept:
  // each kept page is looked at with enough of its neighbours around it for a
  // match that crosses into them.
  const auto largo = static_cast<std::int64_t>(bytes.size());
  for (const auto& [pagina, guardados] : paginas_) {
    const std::int64_t inicio = std::max<std::int64_t>(0, pagina * kPagina - (largo - 1));
    if (Texto(inicio, pagina * kPagina + kPagina + (largo - 1) - inicio).find(bytes) != std::string::npos) return true;
  }
  return false;
}

}  // namespace calverin::fakes
