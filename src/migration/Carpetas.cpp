#include "migration/Carpetas.h"

#include <vector>

#include "migration/Productos.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/ListadoArchivos.h"
#include "system/RutinasArchivos.h"
#include "system/RutinasIni.h"

namespace calverin {

using platform::Sistema;

namespace {

// Every name that the listing of the pattern yields, in its order. The names
// are all taken before anything else is done, since any other listing (a
// folder test, or a second run started from a yield) would end this one. A
// listing that fails (a drive that is not there, no rights, a name that is
// not a folder) ends with the names it gave so far and clears leida; a folder
// that is not there lists nothing and is no failure.
std::vector<std::wstring> Lista(const std::wstring& patron, bool conCarpetas, bool& leida) {
  std::vector<std::wstring> nombres;
  leida = true;
  try {
    for (std::wstring n = PrimerNombre(patron, conCarpetas); !n.empty(); n = SiguienteNombreAncho()) {
      nombres.push_back(n);
    }
  } catch (const ErrorEjecucion&) {
    // Nothing more to list there; what was listed is kept.
    leida = false;
  }
  return nombres;
}

// The folder's path ends with "\" (a path without one gets it; an empty one,
// the working folder, stays empty).
std::wstring ConBarraFinal(std::wstring carpeta) {
  if (!carpeta.empty() && carpeta.back() != L'\\' && carpeta.back() != L'/') carpeta += L'\\';
  return carpeta;
}

// Tells the user, once for each folder, that a folder could not be read and
// its files were not restored; a folder inside one already told of is not
// told again (a drive that is not there fails every listing on it).
class AvisoCarpetas {
 public:
  void NoSeLeyo(const std::wstring& carpeta) {
    for (const auto& avisada : avisadas_) {
      if (carpeta.compare(0, avisada.size(), avisada) == 0) return;
    }
    avisadas_.push_back(carpeta);
    Sistema().ventana->MuestraMensaje(L"No se pudo leer la carpeta '" + carpeta +
                                          L"'. Sus reportes e imágenes no se restauraron desde ella.",
                                      platform::kMB_ICONERROR, L"ERROR");
  }

 private:
  std::vector<std::wstring> avisadas_;
};

// Every "\bin" replaced by "\data", in one scan from left to right. Windows
// tells no folder name from the same in other capitals ("Naming Files, Paths,
// and Namespaces": names such as OSCAR, Oscar and oscar are the same), and
// neither does this: "\BIN" and "\Bin" are replaced too. The path is searched
// in capitals (letter by letter, so every position stays where it was) and
// the rest of it is kept as written.
std::wstring CarpetaDatosVieja(const std::wstring& rutaBin) {
  const std::wstring mayusculas = Mayusculas(rutaBin);
  std::wstring r;
  std::size_t desde = 0;
  for (auto i = mayusculas.find(L"\\BIN"); i != std::wstring::npos; i = mayusculas.find(L"\\BIN", desde)) {
    r.append(rutaBin, desde, i - desde);
    r += L"\\data";
    desde = i + 4;
  }
  r.append(rutaBin, desde, std::wstring::npos);
  return r;
}

}  // namespace

bool CopiaCarpeta(const std::wstring& origen, const std::wstring& destino, const std::wstring& patron,
                  Progreso& progreso) {
  auto& ventana = *Sistema().ventana;
  CreaRuta(destino);
  bool leida = true;
  for (const auto& nombre : Lista(origen + patron, false, leida)) {
    const std::wstring de = origen + nombre;
    const std::wstring a = destino + nombre;
    // The old and the new data folder are one: the file is already there.
    if (MismoArchivo(de, a)) continue;
    progreso.PonEstado(de + L"\r\nCopiándose como\r\n" + a);
    ventana.CedeEventos();
    CopiaArchivo(de, a);
  }
  return leida;
}

void RestauraCarpetas(const std::wstring& rutaBin, Progreso& progreso) {
  progreso.MuestraEstado(true);

  const std::wstring vieja = CarpetaDatosVieja(rutaBin);
  // The installer writes DataLocation with a final "\"; one written without
  // it still names the folder that holds "data".
  const std::wstring nueva =
      ConBarraFinal(LeeRegistro(productos::kClaveServidorNuevo, L"DataLocation", platform::kHKEY_LOCAL_MACHINE)) +
      L"data\\";

  AvisoCarpetas aviso;
  auto copia = [&](const std::wstring& origen, const std::wstring& destino, const std::wstring& patron) {
    if (!CopiaCarpeta(origen, destino, patron, progreso)) aviso.NoSeLeyo(origen);
  };
  bool leida = true;
  const auto bases = Lista(vieja + L"datos?", true, leida);
  if (!leida) aviso.NoSeLeyo(vieja);
  for (const auto& base : bases) {
    copia(vieja + base + L"\\reportes\\", nueva + base + L"\\reportes\\", L"*.*");
    copia(vieja + base + L"\\imagenes\\", nueva + base + L"\\imagenes\\", L"*.*");
  }
  copia(vieja + L"zorbetareportes\\", nueva + L"zorbetareportes\\", L"*.mdb");
  copia(vieja + L"zorbetareportes\\", nueva + L"zorbetareportes\\", L"*.rpt");

  progreso.MuestraEstado(false);
}

}  // namespace calverin
