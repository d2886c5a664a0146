#include "fakes/FakePerfil.h"

#include <cstddef>
#include <vector>

namespace calverin::fakes {

namespace {

// The blanks that the profile functions remove around names and values.
bool EsBlanco(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string Recorta(const std::string& s) {
  std::size_t i = 0;
  std::size_t f = s.size();
  while (i < f && EsBlanco(s[i])) ++i;
  while (f > i && EsBlanco(s[f - 1])) --f;
  return s.substr(i, f - i);
}

std::string RecortaInicio(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && EsBlanco(s[i])) ++i;
  return s.substr(i);
}

char MinusculaAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match without regard to case, ASCII letters only (accented letters
// must match exactly, as in Wine).
bool MismoNombre(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  }
  return true;
}

// A file as the profile functions see it: the sections in order, the first
// one without a name (the lines before any "[section]").
struct Entrada {
  std::string nombre;
  std::optional<std::string> valor;  // none for a line without "="
};
struct Seccion {
  std::string nombre;
  std::vector<Entrada> entradas;
};

std::vector<Seccion> Analiza(const std::string& bytes) {
  std::vector<Seccion> secciones(1);
  std::size_t inicio = 0;
  while (inicio <= bytes.size()) {
    std::size_t fin = bytes.find('\n', inicio);
    if (fin == std::string::npos) fin = bytes.size();
    const std::string linea = Recorta(bytes.substr(inicio, fin - inicio));
    inicio = fin + 1;
    if (linea.empty()) continue;
    if (linea[0] == '[') {
      const std::size_t cierre = linea.rfind(']');
      if (cierre != std::string::npos && cierre > 0) {
        secciones.push_back({Recorta(linea.substr(1, cierre - 1)), {}});
        continue;
      }
    }
    const std::size_t igual = linea.find('=');
    if (igual == std::string::npos) {
      secciones.back().entradas.push_back({linea, std::nullopt});
    } else {
      secciones.back().entradas.push_back({Recorta(linea.substr(0, igual)), Recorta(linea.substr(igual + 1))});
    }
  }
  return secciones;
}

std::string Escribe(const std::vector<Seccion>& secciones) {
  std::string r;
  for (const auto& s : secciones) {
    if (!s.nombre.empty()) r += "[" + s.nombre + "]\r\n";
    for (const auto& e : s.entradas) {
      r += e.nombre;
      if (e.valor) r += "=" + *e.valor;
      r += "\r\n";
    }
  }
  return r;
}

Seccion* BuscaSeccion(std::vector<Seccion>& secciones, const std::string& nombre) {
  for (auto& s : secciones) {
    if (MismoNombre(s.nombre, nombre)) return &s;
  }
  return nullptr;
}

Entrada* BuscaEntrada(Seccion& seccion, const std::string& nombre) {
  for (auto& e : seccion.entradas) {
    if (MismoNombre(e.nombre, nombre)) return &e;
  }
  return nullptr;
}

// Copies a value into the buffer as the profile functions do: one pair of
// matching quotes around it is dropped, and at most tamano - 1 characters are
// placed, NUL-ended. Returns the count placed.
std::uint32_t CopiaValor(std::string valor, std::string& buffer, std::uint32_t tamano) {
  const std::size_t nul = valor.find('\0');
  if (nul != std::string::npos) valor.resize(nul);
  bool entreComillas = false;
  if (valor.size() >= 2 && (valor[0] == '\'' || valor[0] == '"') && valor.back() == valor[0]) {
    entreComillas = true;
    valor.erase(0, 1);
  }
  std::string copia = valor.substr(0, tamano - 1);
  // The closing quote goes only when the whole value fitted.
  if (entreComillas && tamano >= valor.size()) copia.pop_back();
  if (buffer.size() < tamano) buffer.resize(tamano, '\0');
  buffer.replace(0, copia.size(), copia);
  buffer[copia.size()] = '\0';
  return static_cast<std::uint32_t>(copia.size());
}

}  // namespace

std::string FakePerfil::Llave(const std::string& archivo) {
  std::string r = archivo;
  if (r.find('\\') == std::string::npos && r.find('/') == std::string::npos) {
    r = std::string(kCarpetaWindows) + "\\" + r;
  }
  for (auto& c : r) c = (c == '/') ? '\\' : MinusculaAscii(c);
  return r;
}

std::uint32_t FakePerfil::GetPrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                                   const std::string& porDefecto, std::string& buffer,
                                                   std::uint32_t tamano, const std::string& archivo) {
  if (tamano == 0) return 0;
  // The default loses its trailing blanks.
  std::string defecto = porDefecto;
  while (!defecto.empty() && defecto.back() == ' ') defecto.pop_back();

  const auto it = archivos_.find(Llave(archivo));
  if (fallaLectura || it == archivos_.end()) return CopiaValor(defecto, buffer, tamano);
  auto secciones = Analiza(it->second);
  Seccion* s = BuscaSeccion(secciones, Recorta(seccion));
  Entrada* e = s ? BuscaEntrada(*s, Recorta(clave)) : nullptr;
  if (!e || !e->valor) return CopiaValor(defecto, buffer, tamano);
  return CopiaValor(*e->valor, buffer, tamano);
}

bool FakePerfil::WritePrivateProfileStringA(const std::string& seccion, const std::string& clave,
                                            const std::string& valor, const std::string& archivo) {
  if (fallaProximaEscritura) {
    fallaProximaEscritura = false;
    return false;
  }
  if (fallaEscritura) return false;

  const std::string llave = Llave(archivo);
  auto it = archivos_.find(llave);
  if (it == archivos_.end()) it = archivos_.emplace(llave, std::string()).first;

  auto secciones = Analiza(it->second);
  const std::string nuevo = RecortaInicio(valor);
  // Names are looked for without their blanks around; a new one is written
  // without its leading blanks but with its trailing ones (Wine does so).
  Seccion* s = BuscaSeccion(secciones, Recorta(seccion));
  if (!s) {
    secciones.push_back({RecortaInicio(seccion), {}});
    s = &secciones.back();
  }
  Entrada* e = BuscaEntrada(*s, Recorta(clave));
  if (e && e->valor == nuevo) return true;  // nothing changes: the file is not rewritten
  if (e) {
    e->valor = nuevo;
  } else {
    s->entradas.push_back({RecortaInicio(clave), nuevo});
  }
  it->second = Escribe(secciones);
  return true;
}

std::optional<std::string> FakePerfil::Contenido(const std::string& archivo) const {
  const auto it = archivos_.find(Llave(archivo));
  if (it == archivos_.end()) return std::nullopt;
  return it->second;
}

void FakePerfil::PonContenido(const std::string& archivo, std::string bytes) {
  archivos_[Llave(archivo)] = std::move(bytes);
}

void FakePerfil::BorraArchivo(const std::string& archivo) { archivos_.erase(Llave(archivo)); }

bool FakePerfil::Guarda(const std::string& bytes) const {
  for (const auto& [nombre, contenido] : archivos_) {
    if (nombre.find(bytes) != std::string::npos || contenido.find(bytes) != std::string::npos) return true;
  }
  return false;
}

}  // namespace calverin::fakes
