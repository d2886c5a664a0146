#include "fakes/FakeArchivos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fakes/MayusculasAnsi.h"
#include "platform/Error.h"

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
  if (!r) LanzaError(52);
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
  if (!r.raizCompleta || r.partes.empty()) LanzaError(76);
  Entrada* padre = Busca(Clave(r, r.partes.size() - 1));
  if (!padre || !padre->carpeta) LanzaError(76);
  return *padre;
}

FakeArchivos::Entrada& FakeArchivos::Crea(const Ruta& r, std::size_t partes, bool carpeta,
                                          std::uint32_t atributos) {
  Entrada e;
  e.nombre = r.partes[partes - 1];
  e.padre = Clave(r, partes - 1);
  e.carpeta = carpeta;
  e.atributos = (carpeta ? kCarpeta : kModificado) | atributos;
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

void FakeArchivos::Comprueba(Operacion op, const std::string& clave, std::int64_t posicion,
                             std::int64_t tamano) {
  for (auto it = reglas_.begin(); it != reglas_.end(); ++it) {
    if (it->op != op || it->clave != clave) continue;
    if ((op == Operacion::Leer || op == Operacion::Escribir) && posicion + tamano <= it->desde) continue;
    const std::int32_t numero = it->numero;
    if (it->veces > 0 && --it->veces == 0) reglas_.erase(it);
    LanzaError(numero);
  }
}

// --- The world -------------------------------------------------------------------

void FakeArchivos::AgregaUnidad(const std::string& raiz, std::int64_t espacioLibre) {
  auto r = Resuelve(raiz + "\\");
  if (!r) return;
  unidades_[r->raiz].libre = espacioLibre;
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
  e.datos = contenido;
}

void FakeArchivos::PonAtributos(const std::string& ruta, std::uint32_t atributos) {
  if (Entrada* e = Busca(ClaveDe(ruta))) e->atributos = (e->carpeta ? kCarpeta : 0) | atributos;
}

void FakeArchivos::Bloquea(const std::string& ruta, bool bloqueado) {
  if (Entrada* e = Busca(ClaveDe(ruta))) e->bloqueada = bloqueado;
}

void FakeArchivos::Falla(Operacion op, const std::string& ruta, std::int32_t numero, std::int64_t desde,
                         int veces) {
  reglas_.push_back({op, ClaveDe(ruta), numero, desde, veces});
}

bool FakeArchivos::Existe(const std::string& ruta) const { return Busca(ClaveDe(ruta)) != nullptr; }

bool FakeArchivos::EsCarpeta(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e && e->carpeta;
}

std::string FakeArchivos::Contenido(const std::string& ruta) const {
  const Entrada* e = Busca(ClaveDe(ruta));
  return e ? e->datos : std::string();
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

std::string FakeArchivos::PrimerNombre(const std::string& patron, bool conCarpetas) {
  listados.push_back(patron);
  listado_.reset();
  Ruta r = ResuelveOFalla(patron);
  std::string mascara = "*";
  if (!r.barraFinal && !r.partes.empty()) {
    mascara = r.partes.back();
    r.partes.pop_back();
  }
  const std::string carpeta = Clave(r);
  Comprueba(Operacion::Listar, carpeta);
  if (!r.raizCompleta || !unidades_.count(r.raiz)) LanzaError(68);
  for (const auto& p : r.partes) {
    if (TieneComodines(p) || !NombreValido(p)) LanzaError(52);
  }
  if (!NombreValido(mascara)) LanzaError(52);
  const Entrada* dentro = Busca(carpeta);
  if (!dentro) return std::string();  // a folder that is not there lists nothing
  if (!dentro->carpeta) LanzaError(52);

  // "*.*" is every name; dots at the end of a pattern are not looked at.
  mascara = MayusculasAnsi(mascara);
  if (mascara == "*.*") mascara = "*";
  while (mascara.size() > 1 && mascara.back() == '.') mascara.pop_back();

  std::vector<std::pair<std::string, std::uint32_t>> candidatos;
  if (!r.partes.empty()) {
    candidatos.emplace_back(".", dentro->atributos);
    candidatos.emplace_back("..", Busca(dentro->padre)->atributos);
  }
  for (const Entrada* e : Hijos(carpeta)) candidatos.emplace_back(e->nombre, e->atributos);

  std::vector<std::string> nombres;
  for (const auto& [nombre, atributos] : candidatos) {
    if (atributos & (kOculto | kSistema)) continue;
    if ((atributos & kCarpeta) && !conCarpetas) continue;
    if (!Coincide(mascara.c_str(), MayusculasAnsi(nombre).c_str())) continue;
    nombres.push_back(nombre);
  }
  if (nombres.empty()) return std::string();
  std::reverse(nombres.begin(), nombres.end());
  listado_ = nombres;
  return SiguienteNombre();
}

std::string FakeArchivos::SiguienteNombre() {
  if (!listado_) LanzaError(5);
  if (listado_->empty()) {
    listado_.reset();
    return std::string();
  }
  std::string nombre = listado_->back();
  listado_->pop_back();
  return nombre;
}

// --- Numbered files -------------------------------------------------------------------

std::int16_t FakeArchivos::ArchivoLibre() {
  for (std::int16_t n = 1; n <= 255; ++n) {
    if (!abiertos_.count(n)) return n;
  }
  LanzaError(67);
}

void FakeArchivos::Abre(std::int16_t numero, const std::string& ruta, Modo modo) {
  if (numero < 1 || numero > 255) LanzaError(52);
  if (abiertos_.count(numero)) LanzaError(55);
  const Ruta r = ResuelveOFalla(ruta);
  const std::string clave = Clave(r);
  Comprueba(Operacion::Abrir, clave);
  if (r.partes.empty()) LanzaError(r.raizCompleta && unidades_.count(r.raiz) ? 75 : 76);
  for (const auto& p : r.partes) {
    if (TieneComodines(p) || !NombreValido(p)) LanzaError(52);
  }
  Padre(r);
  Entrada* e = Busca(clave);
  if (e && e->carpeta) LanzaError(75);
  if (e && e->bloqueada) LanzaError(70);
  const bool escribe = modo == Modo::Salida || modo == Modo::BinarioEscritura;
  if (!e && !escribe) LanzaError(53);
  if (e && escribe && (e->atributos & kSoloLectura)) LanzaError(75);
  if (!e) e = &Crea(r, r.partes.size(), false, 0);
  if (modo == Modo::Salida) {
    auto& unidad = unidades_[r.raiz];
    if (unidad.libre >= 0) unidad.libre += static_cast<std::int64_t>(e->datos.size());
    e->datos.clear();
  }
  abiertos_[numero] = Abierto{clave, r.raiz, modo, 0};
}

FakeArchivos::Abierto& FakeArchivos::DeNumero(std::int16_t numero) {
  auto it = abiertos_.find(numero);
  if (it == abiertos_.end()) LanzaError(52);
  return it->second;
}

std::int32_t FakeArchivos::Longitud(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  Comprueba(Operacion::Longitud, a.clave);
  const auto tamano = Busca(a.clave)->datos.size();
  if (tamano > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) LanzaError(6);
  return static_cast<std::int32_t>(tamano);
}

void FakeArchivos::Lee(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano) {
  Abierto& a = DeNumero(numero);
  if (a.modo != Modo::BinarioLectura && a.modo != Modo::BinarioEscritura) LanzaError(54);
  Comprueba(Operacion::Leer, a.clave, static_cast<std::int64_t>(a.posicion), tamano);
  const std::string& bytes = Busca(a.clave)->datos;
  if (a.posicion + tamano > bytes.size()) LanzaError(62);
  std::memcpy(datos, bytes.data() + a.posicion, tamano);
  a.posicion += tamano;
  lecturas.push_back({Busca(a.clave)->nombre, tamano});
}

void FakeArchivos::Escribe(Abierto& a, const std::string& bytes) {
  Entrada& e = *Busca(a.clave);
  const std::size_t fin = a.posicion + bytes.size();
  const std::int64_t crece = fin > e.datos.size() ? static_cast<std::int64_t>(fin - e.datos.size()) : 0;
  auto& unidad = unidades_[a.raiz];
  if (unidad.libre >= 0 && crece > unidad.libre) LanzaError(61);
  if (unidad.libre >= 0) unidad.libre -= crece;
  if (fin > e.datos.size()) e.datos.resize(fin);
  e.datos.replace(a.posicion, bytes.size(), bytes);
  a.posicion = fin;
}

void FakeArchivos::Escribe(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano) {
  Abierto& a = DeNumero(numero);
  if (a.modo == Modo::Entrada) LanzaError(54);
  if (a.modo == Modo::BinarioLectura) LanzaError(75);
  Comprueba(Operacion::Escribir, a.clave, static_cast<std::int64_t>(a.posicion), tamano);
  Escribe(a, std::string(reinterpret_cast<const char*>(datos), tamano));
  escrituras.push_back({Busca(a.clave)->nombre, tamano});
}

std::string FakeArchivos::LeeLinea(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  if (a.modo != Modo::Entrada) LanzaError(54);
  const std::string& bytes = Busca(a.clave)->datos;
  if (a.posicion >= bytes.size()) LanzaError(62);
  const auto fin = std::min(bytes.find_first_of("\r\n", a.posicion), bytes.size());
  std::string linea = bytes.substr(a.posicion, fin - a.posicion);
  a.posicion = fin;
  if (fin < bytes.size()) {
    ++a.posicion;
    if (bytes[fin] == '\r' && a.posicion < bytes.size() && bytes[a.posicion] == '\n') ++a.posicion;
  }
  return linea;
}

bool FakeArchivos::FinArchivo(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  return a.posicion >= Busca(a.clave)->datos.size();
}

void FakeArchivos::EscribeLinea(std::int16_t numero, const std::string& linea) {
  Abierto& a = DeNumero(numero);
  if (a.modo != Modo::Salida) LanzaError(54);
  Comprueba(Operacion::Escribir, a.clave, static_cast<std::int64_t>(a.posicion),
            static_cast<std::int64_t>(linea.size() + 2));
  Escribe(a, linea + "\r\n");
}

void FakeArchivos::Cierra(std::int16_t numero) { abiertos_.erase(numero); }

// --- Folders and whole files ----------------------------------------------------------------

void FakeArchivos::CreaCarpeta(const std::string& ruta) {
  std::int32_t error = 0;
  try {
    const Ruta r = ResuelveOFalla(ruta);
    const std::string clave = Clave(r);
    Comprueba(Operacion::CrearCarpeta, clave);
    if (!r.raizCompleta || !unidades_.count(r.raiz)) LanzaError(76);
    if (r.partes.empty()) LanzaError(75);
    for (const auto& p : r.partes) {
      if (TieneComodines(p) || !NombreValido(p)) LanzaError(52);
    }
    if (Busca(clave)) LanzaError(75);
    Padre(r);
    Crea(r, r.partes.size(), true, 0);
  } catch (const ErrorEjecucion& e) {
    error = e.Numero();
  }
  carpetas.push_back({ruta, error});
  if (error) LanzaError(error);
}

std::string FakeArchivos::CreaTemporal(const std::string& carpeta) {
  const Ruta r = ResuelveOFalla(carpeta);
  const std::string clave = Clave(r);
  Comprueba(Operacion::CrearTemporal, clave);
  const Entrada* dentro = Busca(clave);
  if (!r.raizCompleta || !dentro || !dentro->carpeta) LanzaError(76);
  std::string nombre;
  do {
    char texto[16];
    std::snprintf(texto, sizeof texto, "cal%x.tmp", contadorTemporales_++ & 0xFFFF);
    nombre = texto;
  } while (Busca(clave + "\\" + MayusculasAnsi(nombre)));
  const bool barra = !carpeta.empty() && (carpeta.back() == '\\' || carpeta.back() == '/');
  const std::string ruta = carpeta + (barra ? "" : "\\") + nombre;
  Ruta nueva = r;
  nueva.partes.push_back(nombre);
  Crea(nueva, nueva.partes.size(), false, 0);
  temporales.push_back(ruta);
  return ruta;
}

void FakeArchivos::Reemplaza(const std::string& nuevo, const std::string& destino) {
  std::int32_t error = 0;
  try {
    const Ruta rn = ResuelveOFalla(nuevo);
    const Ruta rd = ResuelveOFalla(destino);
    const std::string cn = Clave(rn), cd = Clave(rd);
    Comprueba(Operacion::Reemplazar, cd);
    const Entrada* en = Busca(cn);
    if (!en || rn.partes.empty()) LanzaError(53);
    if (en->carpeta) LanzaError(75);
    if (en->bloqueada || AbiertoPorNosotros(cn)) LanzaError(70);
    if (rd.partes.empty()) LanzaError(75);
    Padre(rd);
    if (rn.raiz != rd.raiz) LanzaError(75);
    if (const Entrada* ed = Busca(cd)) {
      // Wine refuses a destination in use as access denied, whatever it shares.
      if (ed->carpeta || (ed->atributos & kSoloLectura) || ed->bloqueada || AbiertoPorNosotros(cd)) {
        LanzaError(75);
      }
    }
    if (cn != cd) {
      auto& unidad = unidades_[rd.raiz];
      if (const Entrada* ed = Busca(cd); ed && unidad.libre >= 0) {
        unidad.libre += static_cast<std::int64_t>(ed->datos.size());
      }
      Entrada movida = *en;
      movida.nombre = rd.partes.back();
      movida.padre = Clave(rd, rd.partes.size() - 1);
      entradas_.erase(cn);
      entradas_[cd] = movida;
    }
  } catch (const ErrorEjecucion& e) {
    error = e.Numero();
  }
  reemplazos.push_back({destino, error});
  if (error) LanzaError(error);
}

void FakeArchivos::Borra(const std::string& ruta) {
  const Ruta r = ResuelveOFalla(ruta);
  const std::string clave = Clave(r);
  Comprueba(Operacion::Borrar, clave);
  const Entrada* e = Busca(clave);
  if (!e || r.partes.empty()) LanzaError(53);
  if (e->carpeta || (e->atributos & kSoloLectura)) LanzaError(75);
  if (e->bloqueada || AbiertoPorNosotros(clave)) LanzaError(70);
  auto& unidad = unidades_[r.raiz];
  if (unidad.libre >= 0) unidad.libre += static_cast<std::int64_t>(e->datos.size());
  entradas_.erase(clave);
}

bool FakeArchivos::MismoArchivo(const std::string& ruta1, const std::string& ruta2) {
  const std::string c1 = ClaveDe(ruta1), c2 = ClaveDe(ruta2);
  const Entrada* e = Busca(c1);
  return !c1.empty() && c1 == c2 && e && !e->carpeta;
}

bool FakeArchivos::Guarda(const std::string& bytes) const {
  for (const auto& [llave, e] : entradas_) {
    if (e.nombre.find(bytes) != std::string::npos || e.datos.find(bytes) != std::string::npos) return true;
  }
  return false;
}

}  // namespace calverin::fakes
