#include "fakes/FakeRegistro.h"

#include <algorithm>
#include <functional>
#include <cstring>

namespace calverin::fakes {

using platform::ClaveRegistro;
using platform::kERROR_FILE_NOT_FOUND;
using platform::kERROR_INVALID_HANDLE;
using platform::kERROR_MORE_DATA;
using platform::kERROR_SUCCESS;

namespace {

bool EsRaiz(std::uint64_t clave) { return clave >= 0x80000000u && clave <= 0x80000006u; }

bool EsTexto(std::uint32_t tipo) {
  return tipo == platform::kREG_SZ || tipo == platform::kREG_EXPAND_SZ || tipo == platform::kREG_MULTI_SZ;
}

// Upper case of a name in code page 1252, for comparing names.
std::string Mayusculas(const std::string& s) {
  std::string r = s;
  for (auto& c : r) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') {
      c = static_cast<char>(u - 0x20);
    } else if (u >= 0xE0 && u <= 0xFE && u != 0xF7) {
      c = static_cast<char>(u - 0x20);
    } else if (u == 0x9A || u == 0x9C || u == 0x9E) {  // s, oe, z with caron/ligature
      c = static_cast<char>(u - 0x10);
    } else if (u == 0xFF) {  // y with diaeresis
      c = static_cast<char>(0x9F);
    }
  }
  return r;
}

}  // namespace

struct FakeRegistro::Nodo {
  std::map<std::string, std::unique_ptr<Nodo>> hijos;          // by name in upper case
  std::vector<std::pair<std::string, ValorRegistro>> valores;  // in the order set

  std::vector<std::pair<std::string, ValorRegistro>>::iterator BuscaValor(const std::string& nombre) {
    const std::string buscado = Mayusculas(nombre);
    return std::find_if(valores.begin(), valores.end(),
                        [&](const auto& v) { return Mayusculas(v.first) == buscado; });
  }
};

FakeRegistro::FakeRegistro() : raices_(std::make_unique<Nodo>()) {
  for (std::uint32_t raiz = 0x80000000u; raiz <= 0x80000006u; ++raiz) Crea({std::to_string(raiz)});
}
FakeRegistro::~FakeRegistro() = default;

std::optional<FakeRegistro::Ruta> FakeRegistro::RutaDe(std::uint32_t raiz, const std::string& subclave,
                                                        long& error) {
  if (!EsRaiz(raiz)) {
    error = kERROR_INVALID_HANDLE;
    return std::nullopt;
  }
  if (!subclave.empty() && subclave[0] == '\\') {
    error = kERROR_BAD_PATHNAME;
    return std::nullopt;
  }
  Ruta ruta{std::to_string(raiz)};
  std::size_t inicio = 0;
  while (inicio <= subclave.size()) {
    std::size_t fin = subclave.find('\\', inicio);
    if (fin == std::string::npos) fin = subclave.size();
    if (fin > inicio) ruta.push_back(Mayusculas(subclave.substr(inicio, fin - inicio)));
    inicio = fin + 1;
  }
  return ruta;
}

FakeRegistro::Nodo* FakeRegistro::Busca(const Ruta& ruta) const {
  Nodo* n = raices_.get();
  for (const auto& nombre : ruta) {
    const auto it = n->hijos.find(nombre);
    if (it == n->hijos.end()) return nullptr;
    n = it->second.get();
  }
  return n;
}

FakeRegistro::Nodo* FakeRegistro::Crea(const Ruta& ruta) {
  Nodo* n = raices_.get();
  for (const auto& nombre : ruta) {
    auto& hijo = n->hijos[nombre];
    if (!hijo) hijo = std::make_unique<Nodo>();
    n = hijo.get();
  }
  return n;
}

FakeRegistro::Nodo* FakeRegistro::Resuelve(ClaveRegistro clave, long& error) const {
  if (EsRaiz(clave)) return Busca({std::to_string(clave)});
  const auto it = abiertas_.find(clave);
  if (it == abiertas_.end()) {
    error = kERROR_INVALID_HANDLE;
    return nullptr;
  }
  Nodo* n = Busca(it->second);
  if (!n) error = kERROR_KEY_DELETED;
  return n;
}

bool FakeRegistro::ConsumeFallo(long& fallo, long& codigo) {
  if (fallo == 0) return false;
  codigo = fallo;
  fallo = 0;
  return true;
}

long FakeRegistro::Abre(std::uint32_t raiz, const std::string& subclave, ClaveRegistro& clave, bool crea) {
  clave = 0;
  long error = 0;
  if (ConsumeFallo(crea ? falloCreacion_ : falloApertura_, error)) return error;
  const auto ruta = RutaDe(raiz, subclave, error);
  if (!ruta) return error;
  if (ruta->size() == 1) {  // the root itself: no new handle
    clave = raiz;
    return kERROR_SUCCESS;
  }
  if (crea) {
    Crea(*ruta);
  } else if (!Busca(*ruta)) {
    return kERROR_FILE_NOT_FOUND;
  }
  clave = siguiente_;
  siguiente_ += 4;
  abiertas_[clave] = *ruta;
  return kERROR_SUCCESS;
}

long FakeRegistro::RegOpenKeyA(std::uint32_t raiz, const std::string& subclave, ClaveRegistro& clave) {
  return Abre(raiz, subclave, clave, false);
}

long FakeRegistro::RegCreateKeyA(std::uint32_t raiz, const std::string& subclave, ClaveRegistro& clave) {
  return Abre(raiz, subclave, clave, true);
}

long FakeRegistro::RegQueryValueExA(ClaveRegistro clave, const std::string& nombre, std::uint32_t* tipo,
                                    std::uint8_t* datos, std::uint32_t* tamano) {
  long error = 0;
  if (consultaQueFalla_ > 0 && --consultaQueFalla_ == 0) return falloConsulta_;
  if (datos && !tamano) return kERROR_INVALID_PARAMETER;
  const std::uint32_t espacio = tamano ? *tamano : 0;
  if (tipo) *tipo = platform::kREG_NONE;
  if (!datos && tamano) *tamano = 0;
  Nodo* n = Resuelve(clave, error);
  if (!n) return error;
  const auto v = n->BuscaValor(nombre);
  if (v == n->valores.end()) return kERROR_FILE_NOT_FOUND;

  const ValorRegistro& valor = v->second;
  const auto longitud = static_cast<std::uint32_t>(valor.datos.size());
  if (tipo) *tipo = valor.tipo;
  if (tamano) *tamano = longitud;
  if (!datos) return kERROR_SUCCESS;
  if (longitud > espacio) return kERROR_MORE_DATA;
  if (longitud > 0) std::memcpy(datos, valor.datos.data(), longitud);
  // A text that lacks its NUL gets one when there is room for it.
  if (EsTexto(valor.tipo) && longitud > 0 && longitud < espacio && datos[longitud - 1] != 0) datos[longitud] = 0;
  return kERROR_SUCCESS;
}

long FakeRegistro::RegSetValueExA(ClaveRegistro clave, const std::string& nombre, std::uint32_t tipo,
                                  const std::uint8_t* datos, std::uint32_t tamano) {
  long error = 0;
  if (ConsumeFallo(falloEscritura_, error)) return error;
  if (!datos && tamano > 0) return kERROR_INVALID_PARAMETER;
  Nodo* n = Resuelve(clave, error);
  if (!n) return error;
  tamanoUltimaEscritura_ = tamano;
  // Windows counts the NUL that a text's size left out when it follows the
  // data (it reads the byte after them, as this does).
  std::uint32_t guardado = tamano;
  if (EsTexto(tipo) && tamano > 0 && datos[tamano - 1] != 0 && datos[tamano] == 0) ++guardado;
  ValorRegistro valor{tipo, std::vector<std::uint8_t>(datos, datos + guardado)};
  const auto v = n->BuscaValor(nombre);
  if (v == n->valores.end()) {
    n->valores.emplace_back(nombre, std::move(valor));
  } else {
    v->second = std::move(valor);
  }
  return kERROR_SUCCESS;
}

long FakeRegistro::RegDeleteValueA(ClaveRegistro clave, const std::string& nombre) {
  long error = 0;
  if (ConsumeFallo(falloBorrado_, error)) return error;
  Nodo* n = Resuelve(clave, error);
  if (!n) return error;
  const auto v = n->BuscaValor(nombre);
  if (v == n->valores.end()) return kERROR_FILE_NOT_FOUND;
  n->valores.erase(v);
  return kERROR_SUCCESS;
}

long FakeRegistro::RegCloseKey(ClaveRegistro clave) {
  if (EsRaiz(clave)) return kERROR_SUCCESS;
  if (abiertas_.erase(clave) == 0) {
    ++cierresInvalidos_;
    return kERROR_INVALID_HANDLE;
  }
  return kERROR_SUCCESS;
}

void FakeRegistro::CreaClave(std::uint32_t raiz, const std::string& subclave) {
  long error = 0;
  if (const auto ruta = RutaDe(raiz, subclave, error)) Crea(*ruta);
}

void FakeRegistro::PonValor(std::uint32_t raiz, const std::string& subclave, const std::string& nombre,
                            std::uint32_t tipo, std::vector<std::uint8_t> datos) {
  long error = 0;
  const auto ruta = RutaDe(raiz, subclave, error);
  if (!ruta) return;
  Nodo* n = Crea(*ruta);
  ValorRegistro valor{tipo, std::move(datos)};
  const auto v = n->BuscaValor(nombre);
  if (v == n->valores.end()) {
    n->valores.emplace_back(nombre, std::move(valor));
  } else {
    v->second = std::move(valor);
  }
}

void FakeRegistro::PonTexto(std::uint32_t raiz, const std::string& subclave, const std::string& nombre,
                            const std::string& texto, std::uint32_t tipo) {
  std::vector<std::uint8_t> datos(texto.begin(), texto.end());
  datos.push_back(0);
  PonValor(raiz, subclave, nombre, tipo, std::move(datos));
}

bool FakeRegistro::ExisteClave(std::uint32_t raiz, const std::string& subclave) const {
  long error = 0;
  const auto ruta = RutaDe(raiz, subclave, error);
  return ruta && Busca(*ruta);
}

std::optional<ValorRegistro> FakeRegistro::Valor(std::uint32_t raiz, const std::string& subclave,
                                                 const std::string& nombre) const {
  long error = 0;
  const auto ruta = RutaDe(raiz, subclave, error);
  Nodo* n = ruta ? Busca(*ruta) : nullptr;
  if (!n) return std::nullopt;
  const auto v = n->BuscaValor(nombre);
  if (v == n->valores.end()) return std::nullopt;
  return v->second;
}

std::size_t FakeRegistro::NumeroValores(std::uint32_t raiz, const std::string& subclave) const {
  long error = 0;
  const auto ruta = RutaDe(raiz, subclave, error);
  Nodo* n = ruta ? Busca(*ruta) : nullptr;
  return n ? n->valores.size() : 0;
}

void FakeRegistro::BorraClave(std::uint32_t raiz, const std::string& subclave) {
  long error = 0;
  const auto ruta = RutaDe(raiz, subclave, error);
  if (!ruta || ruta->size() < 2) return;
  Ruta padre(ruta->begin(), ruta->end() - 1);
  if (Nodo* n = Busca(padre)) n->hijos.erase(ruta->back());
}

void FakeRegistro::FallaProximaApertura(long codigo) { falloApertura_ = codigo; }
void FakeRegistro::FallaProximaCreacion(long codigo) { falloCreacion_ = codigo; }
void FakeRegistro::FallaProximaEscritura(long codigo) { falloEscritura_ = codigo; }
void FakeRegistro::FallaProximoBorrado(long codigo) { falloBorrado_ = codigo; }
void FakeRegistro::FallaConsulta(int n, long codigo) {
  consultaQueFalla_ = n;
  falloConsulta_ = codigo;
}

int FakeRegistro::ClavesAbiertas() const { return static_cast<int>(abiertas_.size()); }

bool FakeRegistro::Guarda(const std::string& bytes) const {
  const std::function<bool(const Nodo&)> en = [&](const Nodo& n) {
    for (const auto& [nombre, valor] : n.valores) {
      const std::string datos(valor.datos.begin(), valor.datos.end());
      if (nombre.find(bytes) != std::string::npos || datos.find(bytes) != std::string::npos) return true;
    }
    for (const auto& [nombre, hijo] : n.hijos) {
      if (nombre.find(bytes) != std::string::npos || en(*hijo)) return true;
    }
    return false;
  };
  return en(*raices_);
}

}  // namespace calverin::fakes
