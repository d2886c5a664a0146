#include "system/ListadoArchivos.h"

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ErroresArchivos.h"
#include "system/Texto.h"

namespace calverin {

using namespace platform;

namespace {

// The listing in progress, on the ports installed when it started.
struct Listado {
  std::uint64_t instalacion = 0;
  Manejador h = kSinManejador;
  bool enCurso = false;
  bool conCarpetas = false;
};

Listado& ListadoEnCurso() {
  static Listado listado;
  if (listado.instalacion != NumeroDeInstalacion()) listado = Listado{NumeroDeInstalacion()};
  return listado;
}

void Termina(Listado& l) {
  if (l.h != kSinManejador) Sistema().archivos->FindClose(l.h);
  l.h = kSinManejador;
  l.enCurso = false;
}

// The root of a path with a drive letter ("C:\") or of a network path
// ("\\servidor\recurso\"); empty for a relative path.
std::string RaizDe(const std::string& ruta) {
  if (ruta.size() >= 2 && ruta[1] == ':') return ruta.substr(0, 2) + "\\";
  if (ruta.compare(0, 2, "\\\\") == 0) {
    auto barra = ruta.find('\\', 2);
    if (barra != std::string::npos) barra = ruta.find('\\', barra + 1);
    return (barra == std::string::npos ? ruta : ruta.substr(0, barra)) + "\\";
  }
  return std::string();
}

bool Aceptable(const DatosBusqueda& d, bool conCarpetas) {
  if (d.atributos & (kFILE_ATTRIBUTE_HIDDEN | kFILE_ATTRIBUTE_SYSTEM)) return false;
  return conCarpetas || !(d.atributos & kFILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string PrimerNombre(const std::string& patron, bool conCarpetas) {
  Listado& l = ListadoEnCurso();
  Termina(l);
  Archivos& fs = *Sistema().archivos;
  std::string p = patron;
  // FindFirstFileA lists nothing for a folder's name with a final backslash:
  // everything in that folder is meant.
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p += '*';
  DatosBusqueda d;
  Manejador h = kSinManejador;
  if (const auto codigo = fs.FindFirstFileA(p, h, d)) {
    if (codigo == kERROR_FILE_NOT_FOUND || codigo == kERROR_NO_MORE_FILES) return std::string();
    if (codigo == kERROR_PATH_NOT_FOUND) {
      // A folder that is not there lists nothing; a drive or share that is
      // not there is an error.
      const std::string raiz = RaizDe(p);
      if (!raiz.empty() && fs.GetDriveTypeA(raiz) == kDRIVE_NO_ROOT_DIR) LanzaError(68);
      return std::string();
    }
    LanzaErrorDeArchivo(codigo, true);
  }
  l.h = h;
  l.enCurso = true;
  l.conCarpetas = conCarpetas;
  if (Aceptable(d, conCarpetas)) return d.nombre;
  return SiguienteNombre();
}

std::string SiguienteNombre() {
  Listado& l = ListadoEnCurso();
  if (!l.enCurso) LanzaError(5);
  DatosBusqueda d;
  while (l.h != kSinManejador && Sistema().archivos->FindNextFileA(l.h, d) == kERROR_SUCCESS) {
    if (Aceptable(d, l.conCarpetas)) return d.nombre;
  }
  Termina(l);
  return std::string();
}

std::wstring PrimerNombre(const std::wstring& patron, bool conCarpetas) {
  return DeAnsi(PrimerNombre(AAnsi(patron), conCarpetas));
}

std::wstring SiguienteNombreAncho() { return DeAnsi(SiguienteNombre()); }

}  // namespace calverin
