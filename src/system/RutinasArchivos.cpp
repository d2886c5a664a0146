#include "system/RutinasArchivos.h"

#include <cstdint>
#include <vector>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"

namespace calverin {

using platform::Archivos;
using platform::Sistema;

namespace {

constexpr std::int32_t kTrozo = 30000;

std::string AAnsi(const std::wstring& texto) { return Sistema().paginaCodigos->AAnsi(texto); }

// The folder in which a file's path puts the file: everything up to its last
// backslash (or slash), "C:." for a name on a drive's current folder, "." for
// a bare name.
std::string CarpetaDe(const std::string& ruta) {
  const auto barra = ruta.find_last_of("\\/");
  if (barra != std::string::npos) return ruta.substr(0, barra + 1);
  if (ruta.size() >= 2 && ruta[1] == ':') return ruta.substr(0, 2) + ".";
  return ".";
}

// One copy from its first step to its last. Each step catches its own errors
// and says how the copy goes on.
class Copia {
 public:
  Copia(const std::wstring& origen, const std::wstring& destino)
      : origen_(origen), destino_(destino), fs_(*Sistema().archivos) {}

  void Ejecuta() {
    if (Origen([&] {
          f1_ = fs_.ArchivoLibre();
          fs_.Abre(f1_, AAnsi(origen_), Archivos::Modo::BinarioLectura);
        }) &&
        Origen([&] { resto_ = fs_.Longitud(f1_); }) && !MismoArchivo() &&
        Destino([&] { AbreTemporal(); })) {
      Copiar();
    }
    Cierra();
  }

 private:
  // Opening, measuring or reading the source: any failure ends the copy before
  // anything reaches the destination (an overflow silently).
  template <typename F>
  bool Origen(F&& paso) {
    return Intenta(std::forward<F>(paso), [&](const ErrorEjecucion& e) {
      if (e.Numero() != 6) Avisa(e);
      completo_ = false;
    });
  }

  // A step on the destination: an overflow goes on silently; 70 and 75 stop
  // the copy after their message; any other error goes on after its message
  // with the next step.
  template <typename F>
  bool Destino(F&& paso) {
    bool sigue = true;
    Intenta(std::forward<F>(paso), [&](const ErrorEjecucion& e) {
      if (e.Numero() == 6) return;
      Avisa(e);
      completo_ = false;
      sigue = e.Numero() != 70 && e.Numero() != 75;
    });
    return sigue;
  }

  // A source and a destination that are one file: the file already holds the
  // source's bytes and is left as it is.
  bool MismoArchivo() { return fs_.MismoArchivo(AAnsi(origen_), AAnsi(destino_)); }

  // The new bytes go to a new file beside the destination.
  void AbreTemporal() {
    f2_ = fs_.ArchivoLibre();
    temporal_ = fs_.CreaTemporal(CarpetaDe(AAnsi(destino_)));
    fs_.Abre(f2_, temporal_, Archivos::Modo::BinarioEscritura);
    abierto_ = true;
  }

  void Copiar() {
    std::vector<std::uint8_t> trozo;
    while (resto_ > 0) {
      Sistema().ventana->CedeEventos();
      const std::int32_t tamano = resto_ > kTrozo ? kTrozo : resto_;
      trozo.resize(static_cast<std::size_t>(tamano));
      if (!Origen([&] { fs_.Lee(f1_, trozo.data(), static_cast<std::uint32_t>(tamano)); })) return;
      if (!Destino([&] { fs_.Escribe(f2_, trozo.data(), static_cast<std::uint32_t>(tamano)); })) return;
      resto_ -= tamano;
    }
  }

  // Closes both files; then the new file takes the destination's place when it
  // holds every byte of the source, and is deleted otherwise.
  void Cierra() {
    Destino([&] { fs_.Cierra(f1_); });
    Destino([&] { fs_.Cierra(f2_); });
    if (temporal_.empty()) return;
    if (completo_ && abierto_) {
      try {
        fs_.Reemplaza(temporal_, AAnsi(destino_));
        return;
      } catch (const ErrorEjecucion& e) {
        if (e.Numero() != 6) Avisa(e);
      }
    }
    try {
      fs_.Borra(temporal_);
    } catch (const ErrorEjecucion&) {
      // Nothing more can be done about a file that cannot be deleted.
    }
  }

  void Avisa(const ErrorEjecucion& e) {
    Sistema().ventana->MuestraMensaje(L"Error al copiar " + origen_ + L"\ren " + destino_ +
                                          L"\rNo. de error " + std::to_wstring(e.Numero()) +
                                          L", " + e.Descripcion(),
                                      platform::kMB_ICONERROR, L"ERROR");
  }

  const std::wstring& origen_;
  const std::wstring& destino_;
  Archivos& fs_;
  std::int16_t f1_ = 0;
  std::int16_t f2_ = 0;
  std::int32_t resto_ = 0;
  std::string temporal_;
  bool abierto_ = false;   // the new file was created and opened
  bool completo_ = true;   // no step has failed
};

}  // namespace

bool ExisteArchivo(const std::wstring& ruta) {
  if (ruta.empty()) return false;
  try {
    return !Sistema().archivos->PrimerNombre(AAnsi(ruta), false).empty();
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

bool ExisteCarpeta(const std::wstring& ruta) {
  try {
    return !Sistema().archivos->PrimerNombre(AAnsi(ruta), true).empty();
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

bool CreaRuta(std::wstring ruta) {
  ruta = RecortaEspacios(ruta);
  if (ruta.empty()) {
    Sistema().ventana->MuestraMensaje(L"No se indicó ninguna ruta para crear-comprobar",
                                      platform::kMB_ICONERROR, L"ERROR");
    return false;
  }
  // Three backslashes become two, in one scan that does not look back.
  for (auto i = ruta.find(L"\\\\\\"); i != std::wstring::npos; i = ruta.find(L"\\\\\\", i + 2)) {
    ruta.replace(i, 3, L"\\\\");
  }
  if (ruta.back() != L'\\') ruta += L'\\';

  if (!ExisteCarpeta(ruta)) {
    auto crea = [](const std::wstring& carpeta) {
      try {
        Sistema().archivos->CreaCarpeta(AAnsi(carpeta));
      } catch (const ErrorEjecucion&) {
        // A level that cannot be created (a drive root, a server, a share, a
        // folder already there) is passed over; the final test tells.
      }
    };
    std::wstring parcial;
    std::size_t i = 0;
    if (ruta.compare(0, 2, L"\\\\") == 0) {
      parcial = L"\\\\";
      i = 2;
    }
    for (; i < ruta.size(); ++i) {
      parcial += ruta[i];
      if (ruta[i] == L'\\' && i + 1 < ruta.size()) crea(parcial);
    }
    crea(parcial);
  }
  return ExisteCarpeta(ruta);
}

void CopiaArchivo(const std::wstring& origen, const std::wstring& destino) {
  Copia(origen, destino).Ejecuta();
}

}  // namespace calverin
