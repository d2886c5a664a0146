#include "fakes/FakeArchivos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fakes/MayusculasAnsi.h"

namespace calverin::fakes {

namespace {

// Characters that no file name may hold (the wildcards are checked apart).
bool NombreValido(const std::string& parte) {
  for (unsigned char c : parte) {
    if (c < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == ':') return false;
  }
  return true;
}

bool TieneComodines(const std::string& parte) { return parte.find_first_of("*?") != std::string::npos; }

// '*' any run of characters; both texts in upper case. '?' is one character,
// but as Windows NT matches it: FindFirstFileA hands the file system every
// '?' as a DOS_QM, which "matches any single character or, upon encountering
// a period or end of name string, advances the expression to the end of the
// set of contiguous DOS_QMs" (FsRtlIsNameInExpression, and the matching
// algorithm of [MS-FSA] 2.1.4.4). So a run of '?' that meets the end of the
// name or a '.' matches fewer characters, down to none: "datos?" lists
// "datos" too, "x?.txt" lists "x.txt", as Microsoft's KB Q130860 shows
// ("TEM?????.???" finds "TEMP.TXT"). Wine 8 does not do this.
bool Coincide(const char* m, const char* n) {
  for (; *m; ++m) {
    if (*m == '*') {
      while (m[1] == '*') ++m;
      if (!m[1]) return true;
      for (const char* k = n;; ++k) {
        if (Coincide(m + 1, k)) return true;
        if (!*k) return false;
      }
    }
    if (*m == '?') {
      if (!*n || *n == '.') {
        while (m[1] == '?') ++m;  // the rest of the run matches nothing
        continue;
      }
      ++n;
      continue;
    }
    if (*m != *n) return false;
    ++n;
  }
  return *n == '\0';
}

}  // namespace

FakeArchivos::FakeArchivos() { AgregaUnidad("C:"); }

// --- Paths ---------------------------------------------------------------------

std::optional<FakeArchivos::Ruta> FakeArchivos::Resuelve(const std::string& ruta) const {
  std::string s = ruta;
  std::replace(s.begin(), s.end(), '/', '\\');
  if (s.empty()) return std::nullopt;
  Ruta r;
  std::string resto;
  auto partesDe = [](const std::string& texto) {
    std::vector<std::string> partes;
    std::size_t i = 0;
    while (i <= texto.size()) {
      const auto j = std::min(texto.find('\\', i), texto.size());
      if (j > i) partes.push_back(texto.substr(i, j - i));
      i = j + 1;
    }
    return partes;
  };
  auto desdeActual = [&](bool soloRaiz) {
    const auto actual = Resuelve(carpetaActual);
    if (actual) {
      r.raiz = actual->raiz;
      r.raizCompleta = actual->raizCompleta;
      if (!soloRaiz) r.partes = actual->partes;
    } else {
      r.raiz = "C:";
    }
  };
  if (s.compare(0, 2, "\\\\") == 0) {
    auto partes = partesDe(s.substr(2));
    if (partes.size() < 2) {
      r.raiz = "\\\\" + MayusculasAnsi(partes.empty() ? std::string() : partes[0]);
      r.raizCompleta = false;
      partes.clear();
    } else {
      r.raiz = "\\\\" + MayusculasAnsi(partes[0]) + "\\" + MayusculasAnsi(partes[1]);
      partes.erase(partes.begin(), partes.begin() + 2);
    }
    r.partes = partes;
  } else if (s.size() >= 2 && s[1] == ':') {
    const char letra = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (letra < 'A' || letra > 'Z') return std::nullopt;
    resto = s.substr(2);
    const std::string raiz = std::string(1, letra) + ":";
    if (resto.empty() || resto[0] != '\\') {
      const auto actual = Resuelve(carpetaActual);
      if (actual && actual->raiz == raiz) r.partes = actual->partes;
    }
    r.raiz = raiz;
    for (auto& p : partesDe(resto)) r.partes.push_back(p);
  } else if (s[0] == '\\') {
    desdeActual(true);
    r.partes = partesDe(s);
  } else {
    desdeActual(false);
    for (auto& p : partesDe(s)) r.partes.push_back(p);
  }
  std::vector<std::string> limpias;
  for (auto& p : r.partes) {
    if (p == ".") continue;
    if (p == "..") {
      if (!limpias.empty()) limpias.pop_back();
      continue;
    }
    limpias.push_back(p);
  }
  r.partes = limpias;
  r.barraFinal = s.back() == '\\';
  return r;
}

FakeArchivos::Ruta FakeArchivos::ResuelveOFalla(const std::string& ruta) const {
  auto r = Resuelve(ruta);
  if (!r) throw Fallo{platform::kERROR_INVALID_NAME};
  return *r;
}

std::string FakeArchivos::Clave(const Ruta& r, std::size_t partes) {
  std::string clave = r.raiz;
  for (std::size_t i = 0; i < partes && i < r.partes.size(); ++i) clave += "\\" + MayusculasAnsi(r.partes[i]);
  return clave;
}

std::string FakeArchivos::ClaveDe(const std::string& ruta) const {
  auto r = Resuelve(ruta);
  return r ? Clave(*r) : std::string();
}

const FakeArchivos::Entrada* FakeArchivos::Busca(const std::string& clave) const {
  auto it = entradas_.find(clave);
  return it == entradas_.end() ? nullptr : &it->second;
}

FakeArchivos::Entrada* FakeArchivos::Busca(const std::string& clave) {
  auto it = entradas_.find(clave);
  return it == entradas_.end() ? nullptr : &it->second;
}

FakeArchivos::Entrada& FakeArchivos::Padre(const Ruta& r) {
  if (!r.raizCompleta || r.partes.empty()) throw Fallo{platform::kERROR_PATH_NOT_FOUND};
  Entrada* padre = Busca(Clave(r, r.partes.size() - 1));
  if (!padre || !padre->carpeta) throw Fallo{platform::kERROR_PATH_NOT_FOUND};
  return *padre;
}

FakeArchivos::Entrada& FakeArchivos::Crea(const Ruta& r, std::size_t partes, bool carpeta,
                                          std::uint32_t atributos) {
  Entrada e;
  e.nombre = r.partes[partes - 1];
  e.padre = Clave(r, partes - 1);
  e.carpeta = carpeta;
  e.atributos = (carpeta ? kCarpeta : kModificado) | atributos;
  e.indice = siguienteIndice_++;
  return entradas_[Clave(r, partes)] = e;
}

std::vector<const FakeArchivos::Entrada*> FakeArchivos::Hijos(const std::string& clave) const {
  std::vector<std::pair<std::string, const Entrada*>> hijos;
  for (const auto& [k, e] : entradas_) {
    if (e.padre == clave && !k.empty() && k != clave) hijos.emplace_back(MayusculasAnsi(e.nombre), &e);
  }
  std::sort(hijos.begin(), hijos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Entrada*> r;
  for (auto& h : hijos) r.push_back(h.second);
  return r;
}

bool FakeArchivos::AbiertoPorNosotros(const std::string& clave) const {
  return std::any_of(abiertos_.begin(), abiertos_.end(), [&](const auto& a) { return a.second.clave == clave; });
}

namespace {
// What writes: GENERIC_WRITE, or appending alone (FILE_APPEND_DATA).
constexpr std::uint32_t kEscritura = platform::kGENERIC_WRITE | platform::kFILE_APPEND_DATA;
constexpr std::uint32_t kDatos = platform::kGENERIC_READ | kEscritura;
// A handle that may append but not write in place: its writes go to the end.
bool SoloAgrega(std::uint32_t acceso) {
  return (acceso & platform::kFILE_APPEND_DATA) && !(acceso & platform::kGENERIC_WRITE);
}
}  // namespace

bool FakeArchivos::ChocaCon(const std::string& clave, std::uint32_t acceso, std::uint32_t compartir) const {
  // A handle that reads and writes nothing meets no sharing.
  if (!(acceso & kDatos)) return false;
  for (const auto& [h, a] : abiertos_) {
    if (a.clave != clave || !(a.acceso & kDatos)) continue;
    if ((acceso & platform::kGENERIC_READ) && !(a.compartir & platform::kFILE_SHARE_READ)) return true;
    if ((acceso & kEscritura) && !(a.compartir & platform::kFILE_SHARE_WRITE)) return true;
    if ((a.acceso & platform::kGENERIC_READ) && !(compartir & platform::kFILE_SHARE_READ)) return true;
    if ((a.acceso & kEscritura) && !(compartir & platform::kFILE_SHARE_WRITE)) return true;
  }
  return false;
}

template <typename F>
std::uint32_t FakeArchivos::Llamada(F&& f) {
  try {
    f();
    return platform::kERROR_SUCCESS;
  } catch (const Fallo& fallo) {
    return fallo.codigo;
  }
}

FakeArchivos::Abierto* FakeArchivos::DeManejador(Manejador h) {
  auto it = abiertos_.find(h);
  return it == abiertos_.end() ? nullptr : &it->second;
}

FakeArchivos::Manejador FakeArchivos::NuevoManejador() {
  const Manejador h = siguienteManejador_;
  siguienteManejador_ += 4;
  return h;
}

void FakeArchivos::Comprueba(Operacion op, const std::string& clave, std::int64_t posicion,
                             std::int64_t tamano) {
  for (auto it = reglas_.begin(); it != reglas_.end(); ++it) {
    if (it->op != op || it->clave != clave) continue;
    if ((op == Operacion::Leer || op == Operacion::Escribir) && posicion + tamano <= it->desde) continue;
    const std::uint32_t codigo = it->codigo;
    if (it->veces > 0 && --it->veces == 0) reglas_.erase(it);
    throw Fallo{codigo};
  }
}

// --- The world -------------------------------------------------------------------

void FakeArchivos::AgregaUnidad(const std::string& raiz, std::int64_t espacioLibre) {
  auto r = Resuelve(raiz + "\\");
  if (!r) return;
  unidades_[r->raiz].libre = espacioLibre;
  unidades_[r->raiz].serie = 0x5EC0DE00u + static_cast<std::uint32_t>(unidades_.size());
  Entrada e;
  e.nombre = raiz;
  e.carpeta = true;
  e.atributos = kCarpeta;
  entradas_[r->raiz] = e;
}

void FakeArchivos::PonEspacioLibre(const std::string& raiz, std::int64_t bytes) {
  auto r = Resuelve(raiz + "\\");
  if (r) unidades_[r->raiz].libre = bytes;
}

void FakeArchivos::PonCarpeta(const std::string& ruta, std::uint32_t atributos) {
  auto r = Resuelve(ruta);
  if (!r || !unidades_.count(r->raiz)) return;
  for (std::size_t i = 1; i <= r->partes.size(); ++i) {
    Entrada* e = Busca(Clave(*r, i));
    if (!e) e = &Crea(*r, i, true, 0);
    if (i == r->partes.size()) e->atributos = kCarpeta | atributos;
  }
}

void FakeArchivos::PonArchivo(const std::string& ruta, const std::string& contenido, std::uint32_t atributos) {
  auto r = Resuelve(ruta);
  if (!r || r->partes.empty() || !unidades_.count(r->raiz)) return;
  for (std::size_t i = 1; i < r->partes.size(); ++i) {
    if (!Busca(Clave(*r, i))) Crea(*r, i, true, 0);
  }
  Entrada& e = Crea(*r, r->partes.size(), false, atributos);
  e.datos = BytesDispersos(contenido);
}

void FakeArchivos::PonArchivoDisperso(const std::string& ruta, std::int64_t tamano,
                                      const std::map<std::int64_t, std::string>& bloques) {
  PonArchivo(ruta, std::string());
  if (Entrada* e = Busca(ClaveDe(ruta))) {
    for (const auto& [desde, bytes] : bloques) e->datos.Escribe(desde, bytes.data(), bytes.size());
    e->datos.Redimensiona(tamano);
  }
}

void FakeArchivos::PonAtributos(const std::string& ruta, std::uint32_t atributos) {
  if (Entrada* e = Busca(ClaveDe(ruta))) e->atributos = (e->carpeta ? kCarpeta : 0) | atributos;
}

void FakeArchivos::Bloquea(const std::string& ruta, bool bloqueado) {
  if (Entrada* e = Busca(ClaveDe(ruta))) e->bloqueada = bloqueado;
}

void FakeArchivos::PonTamano(const std::string& ruta, std::int64_t tamano) {
  if (Entrada* e = Busca(ClaveDe(ruta))) e->tamano = tamano;
}

void FakeArchivos::Falla(Operacion op, const std::string& ruta, std::uint32_t codigo, std::int64_t desde,
                         int veces) {
  reglas_.push_back({op, ClaveDe(ruta), codigo, desde, veces});
}

bool FakeArchivos::Existe(const std::string& ruta) const { return Busca(ClaveDe(ruta)) != nullptr; }

bool FakeArchivos::EsCarpeta(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e && e->carpeta;
}

std::string FakeArchivos::Contenido(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e ? e->datos.Todo() : std::string();
}

std::int64_t FakeArchivos::Tamano(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e ? e->datos.Tamano() : -1;
}

std::string FakeArchivos::Trozo(const std::string& ruta, std::int64_t desde, std::int64_t n) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e ? e->datos.Texto(desde, n) : std::string();
}

bool FakeArchivos::MismosBytes(const std::string& ruta1, const std::string& ruta2) const {
  const Entrada* a = Busca(ClaveDe(ruta1));
  const Entrada* b = Busca(ClaveDe(ruta2));
  return a && b && !a->carpeta && !b->carpeta && a->datos == b->datos;
}

std::size_t FakeArchivos::PaginasGuardadas(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e ? e->datos.Paginas() : 0;
}

std::uint32_t FakeArchivos::Atributos(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e ? e->atributos : 0;
}

std::vector<std::string> FakeArchivos::Nombres(const std::string& carpeta) const {
  std::vector<std::string> r;
  for (const Entrada* e : Hijos(ClaveDe(carpeta))) r.push_back(e->nombre);
  return r;
}

// --- The listing ---------------------------------------------------------------------

std::uint32_t FakeArchivos::FindFirstFileA(const std::string& patron, Manejador& h, platform::DatosBusqueda& datos) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  listados.push_back(patron);
  std::vector<platform::DatosBusqueda> nombres;
  const auto codigo = Llamada([&] {
    Ruta r = ResuelveOFalla(patron);
    std::string mascara = "*";
    if (!r.barraFinal && !r.partes.empty()) {
      mascara = r.partes.back();
      r.partes.pop_back();
    }
    const std::string carpeta = Clave(r);
    Comprueba(Operacion::Listar, carpeta);
    if (!unidades_.count(r.raiz) || !r.raizCompleta) {
      // A drive that is not there is a path not found; a server or share that
      // is not there, a network path not found.
      throw Fallo{static_cast<std::uint32_t>(r.raiz.compare(0, 2, "\\\\") == 0 ? platform::kERROR_BAD_NETPATH
                                                                             : platform::kERROR_PATH_NOT_FOUND)};
    }
    for (const auto& p : r.partes) {
      if (TieneComodines(p) || !NombreValido(p)) throw Fallo{platform::kERROR_INVALID_NAME};
    }
    if (!NombreValido(mascara)) throw Fallo{platform::kERROR_INVALID_NAME};
    const Entrada* dentro = Busca(carpeta);
    if (!dentro) throw Fallo{platform::kERROR_PATH_NOT_FOUND};
    if (!dentro->carpeta) throw Fallo{platform::kERROR_INVALID_NAME};

    // "*.*" is every name; dots at the end of a pattern are not looked at.
    mascara = MayusculasAnsi(mascara);
    if (mascara == "*.*") mascara = "*";
    while (mascara.size() > 1 && mascara.back() == '.') mascara.pop_back();

    std::vector<platform::DatosBusqueda> candidatos;
    if (!r.partes.empty()) {
      candidatos.push_back({dentro->atributos, "."});
      candidatos.push_back({Busca(dentro->padre)->atributos, ".."});
    }
    for (const Entrada* e : Hijos(carpeta)) candidatos.push_back({e->atributos, e->nombre});
    for (const auto& c : candidatos) {
      if (Coincide(mascara.c_str(), MayusculasAnsi(c.nombre).c_str())) nombres.push_back(c);
    }
    if (nombres.empty()) throw Fallo{platform::kERROR_FILE_NOT_FOUND};
  });
  if (codigo) return codigo;
  datos = nombres.front();
  nombres.erase(nombres.begin());
  std::reverse(nombres.begin(), nombres.end());
  h = NuevoManejador();
  busquedas_[h] = std::move(nombres);
  return platform::kERROR_SUCCESS;
}

std::uint32_t FakeArchivos::FindNextFileA(Manejador h, platform::DatosBusqueda& datos) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  auto it = busquedas_.find(h);
  if (it == busquedas_.end()) return platform::kERROR_INVALID_HANDLE;
  if (it->second.empty()) return platform::kERROR_NO_MORE_FILES;
  datos = it->second.back();
  it->second.pop_back();
  return platform::kERROR_SUCCESS;
}

std::uint32_t FakeArchivos::FindClose(Manejador h) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  return busquedas_.erase(h) ? platform::kERROR_SUCCESS : platform::kERROR_INVALID_HANDLE;
}

std::uint32_t FakeArchivos::GetDriveTypeA(const std::string& raiz) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  const auto r = Resuelve(raiz);
  if (!r || !r->raizCompleta || !unidades_.count(r->raiz)) return platform::kDRIVE_NO_ROOT_DIR;
  return r->raiz.compare(0, 2, "\\\\") == 0 ? platform::kDRIVE_REMOTE : platform::kDRIVE_FIXED;
}

// --- Open files ---------------------------------------------------------------------------

std::uint32_t FakeArchivos::CreateFileA(const std::string& ruta, std::uint32_t acceso, std::uint32_t compartir,
                                        std::uint32_t disposicion, Manejador& h) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  Manejador nuevo = platform::kSinManejador;
  const auto codigo = Llamada([&] {
    const Ruta r = ResuelveOFalla(ruta);
    const std::string clave = Clave(r);
    Comprueba(Operacion::Abrir, clave);
    if (r.partes.empty()) {
      throw Fallo{static_cast<std::uint32_t>(r.raizCompleta && unidades_.count(r.raiz) ? platform::kERROR_ACCESS_DENIED
                                                                                       : platform::kERROR_PATH_NOT_FOUND)};
    }
    for (const auto& p : r.partes) {
      if (TieneComodines(p) || !NombreValido(p)) throw Fallo{platform::kERROR_INVALID_NAME};
    }
    Padre(r);
    Entrada* e = Busca(clave);
    if (e && e->carpeta) throw Fallo{platform::kERROR_ACCESS_DENIED};
    if (e && (acceso & kDatos) && (e->bloqueada || ChocaCon(clave, acceso, compartir))) {
      throw Fallo{platform::kERROR_SHARING_VIOLATION};
    }
    if (!e && disposicion == platform::kOPEN_EXISTING) throw Fallo{platform::kERROR_FILE_NOT_FOUND};
    if (e && (acceso & kEscritura) && (e->atributos & kSoloLectura)) {
      throw Fallo{platform::kERROR_ACCESS_DENIED};
    }
    if (!e) e = &Crea(r, r.partes.size(), false, 0);
    if (disposicion == platform::kCREATE_ALWAYS) {
      auto& unidad = unidades_[r.raiz];
      if (unidad.libre >= 0) unidad.libre += e->datos.Tamano();
      e->datos = BytesDispersos();
      e->tamano.reset();
    }
    nuevo = NuevoManejador();
    abiertos_[nuevo] = Abierto{clave, r.raiz, acceso, compartir, 0};
  });
  if (!codigo) h = nuevo;
  return codigo;
}

std::uint32_t FakeArchivos::ReadFile(Manejador h, void* datos, std::uint32_t tamano, std::uint32_t& leidos) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  leidos = 0;
  Abierto* a = DeManejador(h);
  if (!a) return platform::kERROR_INVALID_HANDLE;
  if (!(a->acceso & platform::kGENERIC_READ)) return platform::kERROR_ACCESS_DENIED;
  return Llamada([&] {
    Comprueba(Operacion::Leer, a->clave, a->posicion, tamano);
    const Entrada& e = *Busca(a->clave);
    const std::int64_t quedan = e.datos.Tamano() - a->posicion;
    const std::size_t n = quedan <= 0 ? 0 : static_cast<std::size_t>(std::min<std::int64_t>(tamano, quedan));
    if (n) e.datos.Lee(a->posicion, static_cast<char*>(datos), n);
    a->posicion += static_cast<std::int64_t>(n);
    leidos = static_cast<std::uint32_t>(n);
    if (n) lecturas.push_back({e.nombre, leidos});
  });
}

std::uint32_t FakeArchivos::WriteFile(Manejador h, const void* datos, std::uint32_t tamano, std::uint32_t& escritos) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  escritos = 0;
  Abierto* a = DeManejador(h);
  if (!a) return platform::kERROR_INVALID_HANDLE;
  if (!(a->acceso & kEscritura)) return platform::kERROR_ACCESS_DENIED;
  return Llamada([&] {
    Entrada& e = *Busca(a->clave);
    if (SoloAgrega(a->acceso)) a->posicion = e.datos.Tamano();
    Comprueba(Operacion::Escribir, a->clave, a->posicion, tamano);
    const std::int64_t fin = a->posicion + static_cast<std::int64_t>(tamano);
    const std::int64_t crece = fin > e.datos.Tamano() ? fin - e.datos.Tamano() : 0;
    auto& unidad = unidades_[a->raiz];
    if (unidad.libre >= 0 && crece > unidad.libre) throw Fallo{platform::kERROR_DISK_FULL};
    if (unidad.libre >= 0) unidad.libre -= crece;
    if (fin > e.datos.Tamano()) e.datos.Redimensiona(fin);
    if (tamano) e.datos.Escribe(a->posicion, static_cast<const char*>(datos), tamano);
    a->posicion = fin;
    e.sinVaciar = true;
    escritos = tamano;
    escrituras.push_back({e.nombre, tamano});
  });
}

std::uint32_t FakeArchivos::GetFileSizeEx(Manejador h, std::int64_t& tamano) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  Abierto* a = DeManejador(h);
  if (!a) return platform::kERROR_INVALID_HANDLE;
  return Llamada([&] {
    Comprueba(Operacion::Longitud, a->clave);
    const Entrada& e = *Busca(a->clave);
    tamano = e.tamano.value_or(e.datos.Tamano());
  });
}

std::uint32_t FakeArchivos::FlushFileBuffers(Manejador h) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  Abierto* a = DeManejador(h);
  if (!a) return platform::kERROR_INVALID_HANDLE;
  if (!(a->acceso & kEscritura)) return platform::kERROR_ACCESS_DENIED;
  return Llamada([&] {
    Entrada& e = *Busca(a->clave);
    Comprueba(Operacion::Vaciar, e.padre);
    e.sinVaciar = false;
    vaciados.push_back({e.nombre, static_cast<std::uint64_t>(e.datos.Tamano())});
  });
}

std::uint32_t FakeArchivos::CloseHandle(Manejador h) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  return abiertos_.erase(h) || busquedas_.erase(h) ? platform::kERROR_SUCCESS : platform::kERROR_INVALID_HANDLE;
}

std::uint32_t FakeArchivos::GetFileInformationByHandle(Manejador h, platform::IdentidadArchivo& identidad) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  Abierto* a = DeManejador(h);
  if (!a) return platform::kERROR_INVALID_HANDLE;
  const Entrada& e = *Busca(a->clave);
  identidad.atributos = e.atributos;
  identidad.volumen = unidades_[a->raiz].serie;
  identidad.indice = e.indice;
  return platform::kERROR_SUCCESS;
}

// --- Folders and whole files ----------------------------------------------------------------

std::uint32_t FakeArchivos::CreateDirectoryA(const std::string& ruta) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  const auto codigo = Llamada([&] {
    const Ruta r = ResuelveOFalla(ruta);
    const std::string clave = Clave(r);
    Comprueba(Operacion::CrearCarpeta, clave);
    if (!r.raizCompleta || !unidades_.count(r.raiz)) throw Fallo{platform::kERROR_PATH_NOT_FOUND};
    if (r.partes.empty()) throw Fallo{platform::kERROR_ACCESS_DENIED};
    for (const auto& p : r.partes) {
      if (TieneComodines(p) || !NombreValido(p)) throw Fallo{platform::kERROR_INVALID_NAME};
    }
    if (Busca(clave)) throw Fallo{platform::kERROR_ALREADY_EXISTS};
    Padre(r);
    Crea(r, r.partes.size(), true, 0);
  });
  carpetas.push_back({ruta, codigo});
  return codigo;
}

std::uint32_t FakeArchivos::GetTempFileNameA(const std::string& carpeta, const std::string& prefijo,
                                             std::string& nombreCompleto) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  return Llamada([&] {
    const Ruta r = ResuelveOFalla(carpeta);
    const std::string clave = Clave(r);
    Comprueba(Operacion::CrearTemporal, clave);
    const Entrada* dentro = Busca(clave);
    if (!r.raizCompleta || !dentro || !dentro->carpeta) throw Fallo{platform::kERROR_DIRECTORY};
    std::string nombre;
    do {
      char texto[16];
      std::snprintf(texto, sizeof texto, "%x.tmp", contadorTemporales_++ & 0xFFFF);
      nombre = prefijo.substr(0, 3) + texto;
    } while (Busca(clave + "\\" + MayusculasAnsi(nombre)));
    const bool barra = !carpeta.empty() && (carpeta.back() == '\\' || carpeta.back() == '/');
    Ruta nueva = r;
    nueva.partes.push_back(nombre);
    Crea(nueva, nueva.partes.size(), false, 0);
    nombreCompleto = carpeta + (barra ? "" : "\\") + nombre;
    temporales.push_back(nombreCompleto);
  });
}

std::uint32_t FakeArchivos::MoveFileExA(const std::string& existente, const std::string& nuevo,
                                        std::uint32_t opciones) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  const auto codigo = Llamada([&] {
    const Ruta rn = ResuelveOFalla(existente);
    const Ruta rd = ResuelveOFalla(nuevo);
    const std::string cn = Clave(rn), cd = Clave(rd);
    Comprueba(Operacion::Reemplazar, cd);
    const Entrada* en = Busca(cn);
    if (!en || rn.partes.empty()) throw Fallo{platform::kERROR_FILE_NOT_FOUND};
    if (en->carpeta) throw Fallo{platform::kERROR_ACCESS_DENIED};
    if (en->bloqueada || AbiertoPorNosotros(cn)) throw Fallo{platform::kERROR_SHARING_VIOLATION};
    if (rd.partes.empty()) throw Fallo{platform::kERROR_ACCESS_DENIED};
    Padre(rd);
    if (rn.raiz != rd.raiz) throw Fallo{platform::kERROR_NOT_SAME_DEVICE};
    if (const Entrada* ed = Busca(cd); ed && cn != cd) {
      if (!(opciones & platform::kMOVEFILE_REPLACE_EXISTING)) throw Fallo{platform::kERROR_ALREADY_EXISTS};
      // Wine refuses a destination in use as access denied, whatever it shares.
      if (ed->carpeta || (ed->atributos & kSoloLectura) || ed->bloqueada || AbiertoPorNosotros(cd)) {
        throw Fallo{platform::kERROR_ACCESS_DENIED};
      }
    }
    if (cn != cd) {
      auto& unidad = unidades_[rd.raiz];
      if (const Entrada* ed = Busca(cd); ed && unidad.libre >= 0) {
        unidad.libre += ed->datos.Tamano();
      }
      if (en->sinVaciar) movidosSinVaciar.push_back(nuevo);
      Entrada movida = *en;
      movida.nombre = rd.partes.back();
      movida.padre = Clave(rd, rd.partes.size() - 1);
      entradas_.erase(cn);
      entradas_[cd] = movida;
    }
  });
  reemplazos.push_back({nuevo, codigo});
  return codigo;
}

std::uint32_t FakeArchivos::DeleteFileA(const std::string& ruta) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  return Llamada([&] {
    const Ruta r = ResuelveOFalla(ruta);
    const std::string clave = Clave(r);
    Comprueba(Operacion::Borrar, clave);
    const Entrada* e = Busca(clave);
    if (!e || r.partes.empty()) throw Fallo{platform::kERROR_FILE_NOT_FOUND};
    if (e->carpeta || (e->atributos & kSoloLectura)) throw Fallo{platform::kERROR_ACCESS_DENIED};
    if (e->bloqueada || AbiertoPorNosotros(clave)) throw Fallo{platform::kERROR_SHARING_VIOLATION};
    auto& unidad = unidades_[r.raiz];
    if (unidad.libre >= 0) unidad.libre += e->datos.Tamano();
    entradas_.erase(clave);
  });
}

std::uint32_t FakeArchivos::SetNamedSecurityInfoA(const std::string& ruta,
                                                  const std::vector<platform::EntradaDacl>& entradas) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  const auto codigo = Llamada([&] {
    const Ruta r = ResuelveOFalla(ruta);
    const std::string clave = Clave(r);
    Comprueba(Operacion::Proteger, clave);
    if (!r.partes.empty()) Padre(r);
    Entrada* e = Busca(clave);
    if (!e) throw Fallo{platform::kERROR_FILE_NOT_FOUND};
    platform::Dacl d;
    d.protegida = true;
    for (const platform::EntradaDacl& x : entradas) {
      if (x.cuenta == platform::Cuenta::Otra) throw Fallo{87};  // ERROR_INVALID_PARAMETER: no SID to name
      d.entradas.push_back({x.cuenta, x.acceso, true, false});
    }
    e->dacl = d;
  });
  protecciones.push_back({ruta, codigo});
  return codigo;
}

std::uint32_t FakeArchivos::GetNamedSecurityInfoA(const std::string& ruta, platform::Dacl& dacl) {
  const std::lock_guard<std::recursive_mutex> guarda(cerrojo_.m);
  platform::Dacl leida;
  const auto codigo = Llamada([&] {
    const Ruta r = ResuelveOFalla(ruta);
    if (!r.partes.empty()) Padre(r);
    const Entrada* e = Busca(Clave(r));
    if (!e) throw Fallo{platform::kERROR_FILE_NOT_FOUND};
    if (e->dacl) {
      leida = *e->dacl;
      return;
    }
    using platform::Cuenta;
    leida.entradas = {{Cuenta::Administradores, platform::kFILE_ALL_ACCESS, true, true},
                      {Cuenta::Sistema, platform::kFILE_ALL_ACCESS, true, true},
                      {Cuenta::Usuarios, 0x001200A9, true, true},
                      {Cuenta::Otra, 0x001301BF, true, true}};
  });
  if (!codigo) dacl = leida;
  return codigo;
}

FakeArchivos::Proteccion FakeArchivos::ProteccionDe(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  if (!e || !e->dacl) return Proteccion::Ninguna;
  using platform::Cuenta;
  const platform::EntradaDacl administradores{Cuenta::Administradores, platform::kFILE_ALL_ACCESS, true, false};
  const platform::EntradaDacl sistema{Cuenta::Sistema, platform::kFILE_ALL_ACCESS, true, false};
  const platform::EntradaDacl usuarios{Cuenta::Usuarios, platform::kFILE_GENERIC_READ, true, false};
  if (!e->dacl->protegida) return Proteccion::Otra;
  if (e->dacl->entradas == std::vector<platform::EntradaDacl>{administradores, sistema}) {
    return Proteccion::SoloAdministradores;
  }
  if (e->dacl->entradas == std::vector<platform::EntradaDacl>{administradores, sistema, usuarios}) {
    return Proteccion::LecturaUsuarios;
  }
  return Proteccion::Otra;
}

bool FakeArchivos::SoloAdministradores(const std::string& ruta) const {
  return ProteccionDe(ruta) == Proteccion::SoloAdministradores;
}

bool FakeArchivos::Guarda(const std::string& bytes) const {
  for (const auto& [llave, e] : entradas_) {
    if (e.nombre.find(bytes) != std::string::npos || e.datos.Contiene(bytes)) return true;
  }
  return false;
}

}  // namespace calverin::fakes
