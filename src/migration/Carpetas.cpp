#include "migration/Carpetas.h"

#include <cstdint>
#include <vector>

#include "migration/Estimacion.h"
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

}  // namespace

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

namespace {

// A folder to copy, as listed before the first copy: its files (matching the
// pattern) with their sizes, and whether its listing was whole.
struct CarpetaACopiar {
  std::wstring origen;
  std::wstring destino;
  std::vector<std::wstring> nombres;
  std::vector<std::int64_t> tamanos;  // -1: could not be measured
  bool leida = true;
};

// Lists the folder and measures each of its files (64-bit sizes), all before
// anything is copied: the total of the step is known at its first copy.
CarpetaACopiar ListaCarpeta(const std::wstring& origen, const std::wstring& destino, const std::wstring& patron) {
  CarpetaACopiar c{origen, destino, {}, {}, true};
  c.nombres = Lista(origen + patron, false, c.leida);
  for (const auto& nombre : c.nombres) c.tamanos.push_back(TamanoArchivo(origen + nombre));
  return c;
}

// The bytes copied against the bytes to copy, on the status's last line and
// on the bar. Each file, as it ends, puts what was copied of it in the place
// of what was listed (a copy that failed, or a file that is its own
// destination, leaves the total).
class AvanceCarpetas {
 public:
  AvanceCarpetas(std::int64_t total, Progreso& progreso) : progreso_(progreso) { avance_.PonTotal(total); }

  // A file about to be copied: its caption, with the progress under it.
  void Empieza(const std::wstring& rotulo, std::int64_t listado) {
    rotulo_ = rotulo;
    listado_ = listado < 0 ? 0 : listado;
    copiados_ = 0;
    avance_.Anota(hechas_);
    Muestra();
  }
  // Bytes of the file copied so far.
  void Copiados(std::int64_t n) {
    copiados_ = n;
    avance_.Anota(hechas_ + n);
    if (avance_.TocaMostrar()) Muestra();
  }
  void Termina() {
    hechas_ += copiados_;
    avance_.CorrigeTotal(copiados_ - listado_);
    listado_ = copiados_ = 0;
  }
  // A file that is not copied (it is its own destination).
  void Omite(std::int64_t listado) { avance_.CorrigeTotal(-(listado < 0 ? 0 : listado)); }

 private:
  void Muestra() {
    const std::wstring linea = TextoCopiados(avance_);
    progreso_.PonEstado(linea.empty() ? rotulo_ : rotulo_ + L"\r\n" + linea);
    MuestraBarra(progreso_, avance_.Estimado());
  }

  Progreso& progreso_;
  AvanceExacto avance_;
  std::wstring rotulo_;
  std::int64_t hechas_ = 0;   // bytes of the files ended
  std::int64_t listado_ = 0;  // the current file's listed size
  std::int64_t copiados_ = 0; // and what was copied of it
};

// Copies a folder listed before: creates the destination (with every missing
// level), then copies each file, in the listing's order, under its own name.
void CopiaListada(const CarpetaACopiar& c, AvanceCarpetas& avance) {
  auto& ventana = *Sistema().ventana;
  CreaRuta(c.destino);
  for (std::size_t i = 0; i < c.nombres.size(); ++i) {
    const std::wstring de = c.origen + c.nombres[i];
    const std::wstring a = c.destino + c.nombres[i];
    // The old and the new data folder are one: the file is already there.
    if (MismoArchivo(de, a)) {
      avance.Omite(c.tamanos[i]);
      continue;
    }
    avance.Empieza(de + L"\r\nCopi\u00e1ndose como\r\n" + a, c.tamanos[i]);
    ventana.CedeEventos();
    CopiaArchivo(de, a, [&](std::int64_t n) { avance.Copiados(n); });
    avance.Termina();
  }
}

}  // namespace

bool CopiaCarpeta(const std::wstring& origen, const std::wstring& destino, const std::wstring& patron,
                  Progreso& progreso) {
  // The destination is made before the source is listed.
  CreaRuta(destino);
  const CarpetaACopiar c = ListaCarpeta(origen, destino, patron);
  std::int64_t total = 0;
  for (std::int64_t t : c.tamanos) total += t < 0 ? 0 : t;
  AvanceCarpetas avance(total, progreso);
  CopiaListada(c, avance);
  progreso.PonBarra(-1);
  return c.leida;
}

bool RestauraCarpetas(const std::wstring& rutaBin, Progreso& progreso) {
  progreso.MuestraEstado(true);

  const std::wstring vieja = CarpetaDatosVieja(rutaBin);
  // The installer writes DataLocation with a final "\"; one written without
  // it still names the folder that holds "data".
  const std::wstring nueva =
      ConBarraFinal(LeeRegistro(productos::kClaveServidorNuevo, L"DataLocation", platform::kHKEY_LOCAL_MACHINE)) +
      L"data\\";

  // Every folder is listed, and its files measured, before the first copy; a
  // folder that cannot be read is told of then, and copies what it listed.
  AvisoCarpetas aviso;
  std::vector<CarpetaACopiar> carpetas;
  auto lista = [&](const std::wstring& origen, const std::wstring& destino, const std::wstring& patron) {
    carpetas.push_back(ListaCarpeta(origen, destino, patron));
    if (!carpetas.back().leida) aviso.NoSeLeyo(origen);
  };
  bool leida = true;
  const auto bases = Lista(vieja + L"datos?", true, leida);
  if (!leida) aviso.NoSeLeyo(vieja);
  // A folder read whole that is not there: nothing to copy from it, and the
  // caller says so (a folder that could not be read was told of above).
  if (leida && !ExisteCarpeta(ConBarraFinal(vieja))) {
    progreso.MuestraEstado(false);
    return false;
  }
  for (const auto& base : bases) {
    lista(vieja + base + L"\\reportes\\", nueva + base + L"\\reportes\\", L"*.*");
    lista(vieja + base + L"\\imagenes\\", nueva + base + L"\\imagenes\\", L"*.*");
  }
  lista(vieja + L"zorbetareportes\\", nueva + L"zorbetareportes\\", L"*.mdb");
  lista(vieja + L"zorbetareportes\\", nueva + L"zorbetareportes\\", L"*.rpt");

  // The bytes to copy, summed in 64 bits (a file that could not be measured
  // adds nothing: its copy, when it is made, passes the total, and the share
  // stays at 99 % until the step ends).
  std::int64_t total = 0;
  for (const auto& c : carpetas) {
    for (std::int64_t t : c.tamanos) total += t < 0 ? 0 : t;
  }
  AvanceCarpetas avance(total, progreso);
  for (const auto& c : carpetas) CopiaListada(c, avance);

  progreso.PonBarra(-1);
  progreso.MuestraEstado(false);
  return true;
}

}  // namespace calverin
