#include "system/RutinasArchivos.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/Cadenas.h"
#include "system/Intervalo.h"
#include "system/ErroresArchivos.h"
#include "system/ListadoArchivos.h"
#include "system/Texto.h"

namespace calverin {

using platform::Sistema;

namespace {

constexpr std::int32_t kTrozo = 30000;

// The whole-file calls of a copy, each raising the run-time's error.
void CreaCarpeta(const std::string& ruta) {
  if (const auto codigo = Sistema().archivos->CreateDirectoryA(ruta)) LanzaErrorDeArchivo(codigo, true);
}

// A new empty file with a name of its own in the folder; its path.
std::string CreaTemporal(const std::string& carpeta) {
  std::string nombre;
  if (const auto codigo = Sistema().archivos->GetTempFileNameA(carpeta, "cal", nombre)) {
    LanzaErrorDeArchivo(codigo, true);
  }
  return nombre;
}

// Puts the file nuevo in place of destino in one move, replacing destino when
// it exists: 70 when nuevo is in use, 75 when destino cannot be replaced (in
// use, read-only, a folder, no rights).
void Reemplaza(const std::string& nuevo, const std::string& destino) {
  if (const auto codigo = Sistema().archivos->MoveFileExA(
          nuevo, destino, platform::kMOVEFILE_REPLACE_EXISTING | platform::kMOVEFILE_WRITE_THROUGH)) {
    LanzaErrorDeArchivo(codigo, true);
  }
}

void Borra(const std::string& ruta) {
  if (const auto codigo = Sistema().archivos->DeleteFileA(ruta)) LanzaErrorDeArchivo(codigo, true);
}

// Which file a path names, by a handle that reads nothing (so no other
// program's sharing stands in the way); false when it names none, or a folder.
bool IdentidadDe(const std::string& ruta, platform::IdentidadArchivo& identidad) {
  auto& fs = *Sistema().archivos;
  platform::Manejador h = platform::kSinManejador;
  if (fs.CreateFileA(ruta, 0, platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE | platform::kFILE_SHARE_DELETE,
                     platform::kOPEN_EXISTING, h) != platform::kERROR_SUCCESS) {
    return false;
  }
  const bool ok = fs.GetFileInformationByHandle(h, identidad) == platform::kERROR_SUCCESS;
  fs.CloseHandle(h);
  return ok && !(identidad.atributos & platform::kFILE_ATTRIBUTE_DIRECTORY);
}

// The folder in which a file's path puts the file: everything up to its last
// backslash (or slash), "C:." for a name on a drive's current folder, "." for
// a bare name.
std::string CarpetaDe(const std::string& ruta) {
  const auto barra = ruta.find_last_of("\\/");
  if (barra != std::string::npos) return ruta.substr(0, barra + 1);
  if (ruta.size() >= 2 && ruta[1] == ':') return ruta.substr(0, 2) + ".";
  return ".";
}

// A large copy's new file goes to the disk while the copy goes on. The copy
// waits until every byte is on the disk before the file takes the
// destination's place; flushed only after its last chunk, the whole file is
// written then, and the copy takes the time of the copying and of the writing
// to the disk one after the other (for a large file under Wine, the flush
// took as long as the copying). Flushed by a thread of its own every
// kVaciarCada bytes, most of the file is on the disk by the time the last
// chunk is written, and the copy's own last flush, the one that decides, has
// little left to do. A flush here that fails is not the copy failing: the
// last flush tells.
constexpr std::int64_t kVaciarCada = 16 * 1024 * 1024;

class VaciadoAlFondo {
 public:
  VaciadoAlFondo() : puerto_(*Sistema().archivos) {}
  ~VaciadoAlFondo() { Termina(); }
  VaciadoAlFondo(const VaciadoAlFondo&) = delete;
  VaciadoAlFondo& operator=(const VaciadoAlFondo&) = delete;

  // bytes more were written to the file of that handle: a flush is asked for
  // when kVaciarCada have been written since the last one was.
  void Escritos(platform::Manejador h, std::int64_t bytes) {
    if ((sinPedir_ += bytes) < kVaciarCada) return;
    sinPedir_ = 0;
    {
      std::lock_guard<std::mutex> cerrojo(m_);
      h_ = h;
      pedido_ = true;
    }
    if (!hilo_.joinable() && !sinHilo_) {
      try {
        hilo_ = std::thread([this] { Trabaja(); });
      } catch (const std::system_error&) {
        sinHilo_ = true;  // no thread to be had: the last flush writes it all
      }
    }
    cv_.notify_one();
  }

  // Waits for the flush in progress, if any, and ends the thread: the file
  // may be flushed, closed or deleted after it.
  void Termina() {
    if (!hilo_.joinable()) return;
    {
      std::lock_guard<std::mutex> cerrojo(m_);
      fin_ = true;
    }
    cv_.notify_one();
    hilo_.join();
  }

 private:
  void Trabaja() {
    std::unique_lock<std::mutex> cerrojo(m_);
    for (;;) {
      cv_.wait(cerrojo, [this] { return pedido_ || fin_; });
      if (fin_) return;
      pedido_ = false;
      const platform::Manejador h = h_;
      cerrojo.unlock();
      // Its answer is not the copy's: the last flush is (see above).
      static_cast<void>(puerto_.FlushFileBuffers(h));
      cerrojo.lock();
    }
  }

  platform::Archivos& puerto_;
  std::int64_t sinPedir_ = 0;  // bytes written since the last flush asked for
  bool sinHilo_ = false;
  std::mutex m_;
  std::condition_variable cv_;
  platform::Manejador h_ = platform::kSinManejador;  // the next flush's file
  bool pedido_ = false;                              // a flush is asked for
  bool fin_ = false;                                 // the thread ends
  std::thread hilo_;
};

// One copy from its first step to its last. Each step catches its own errors
// and says whether the copy goes on. The first error of a copy stops it and is
// the one the user is told of: one message box for the file, however large,
// never one for every chunk that does not fit on a full disk.
class Copia {
 public:
  Copia(const std::wstring& origen, const std::wstring& destino, const std::function<void(std::int64_t)>& alCopiar)
      : origen_(origen), destino_(destino), fs_(Numerados()), alCopiar_(alCopiar) {}

  void Ejecuta() {
    if (Origen([&] {
          f1_ = fs_.ArchivoLibre();
          fs_.Abre(f1_, AAnsi(origen_), ModoArchivo::BinarioLectura);
        }) &&
        Origen([&] { resto_ = fs_.LongitudLarga(f1_); }) && !MismoArchivo() &&
        Destino([&] { AbreTemporal(); })) {
      Copiar();
    }
    Cierra();
  }

 private:
  // Opening, measuring or reading the source: any failure ends the copy before
  // anything reaches the destination, after its message. (The length is
  // 64-bit: a file of 2 GiB or more is copied like any other, never passed
  // over.)
  template <typename F>
  bool Origen(F&& paso) {
    return Intenta(std::forward<F>(paso), [&](const ErrorEjecucion& e) {
      Avisa(e);
      completo_ = false;
    });
  }

  // A step on the destination: any failure (a full disk, a folder that is not
  // there, a file in use or read-only, ...) stops the copy after its message;
  // the new file is then deleted and the destination stays as it was.
  template <typename F>
  bool Destino(F&& paso) {
    return Intenta(std::forward<F>(paso), [&](const ErrorEjecucion& e) {
      Avisa(e);
      completo_ = false;
    });
  }

  // A source and a destination that are one file: the file already holds the
  // source's bytes and is left as it is.
  bool MismoArchivo() { return calverin::MismoArchivo(origen_, destino_); }

  // The new bytes go to a new file beside the destination.
  void AbreTemporal() {
    f2_ = fs_.ArchivoLibre();
    temporal_ = CreaTemporal(CarpetaDe(AAnsi(destino_)));
    fs_.Abre(f2_, temporal_, ModoArchivo::BinarioEscritura);
    abierto_ = true;
  }

  void Copiar() {
    std::vector<std::uint8_t> trozo;
    // The window gets its events every few hundredths of a second, not at
    // every chunk: a yield per chunk made a large copy twice as slow.
    Cesion cesion;
    while (resto_ > 0) {
      cesion.Cede();
      const auto tamano = static_cast<std::int32_t>(std::min<std::int64_t>(resto_, kTrozo));
      trozo.resize(static_cast<std::size_t>(tamano));
      if (!Origen([&] { fs_.LeeBytes(f1_, trozo.data(), static_cast<std::uint32_t>(tamano)); })) return;
      if (!Destino([&] {
            fs_.EscribeBytes(f2_, trozo.data(), static_cast<std::uint32_t>(tamano));
            vaciado_.Escritos(fs_.ManejadorDe(f2_), tamano);
          })) {
        return;
      }
      resto_ -= tamano;
      copiados_ += tamano;
      if (alCopiar_) alCopiar_(copiados_);
    }
  }

  // Closes both files; then the new file takes the destination's place when it
  // holds every byte of the source and they are all on the disk, and is
  // deleted otherwise.
  void Cierra() {
    vaciado_.Termina();
    if (completo_ && abierto_) Destino([&] { fs_.Vacia(f2_); });
    Destino([&] { fs_.Cierra(f1_); });
    Destino([&] { fs_.Cierra(f2_); });
    if (temporal_.empty()) return;
    if (completo_ && abierto_) {
      try {
        Reemplaza(temporal_, AAnsi(destino_));
        return;
      } catch (const ErrorEjecucion& e) {
        Avisa(e);
      }
    }
    try {
      Borra(temporal_);
    } catch (const ErrorEjecucion&) {
      // Nothing more can be done about a file that cannot be deleted.
    }
  }

  // Tells the user of the copy's first error; what fails after it (the
  // closing of files it left open) is its consequence and is not told again.
  void Avisa(const ErrorEjecucion& e) {
    if (avisado_) return;
    avisado_ = true;
    Sistema().ventana->MuestraMensaje(L"Error al copiar " + origen_ + L"\ren " + destino_ +
                                          L"\rNo. de error " + std::to_wstring(e.Numero()) +
                                          L", " + e.Descripcion(),
                                      platform::kMB_ICONERROR, L"ERROR");
  }

  const std::wstring& origen_;
  const std::wstring& destino_;
  ArchivosNumerados& fs_;
  std::int16_t f1_ = 0;
  std::int16_t f2_ = 0;
  const std::function<void(std::int64_t)>& alCopiar_;
  std::int64_t resto_ = 0;  // bytes still to copy (files of 2 GiB and more too)
  std::int64_t copiados_ = 0;  // bytes written to the new file
  std::string temporal_;
  bool abierto_ = false;   // the new file was created and opened
  bool completo_ = true;   // no step has failed
  bool avisado_ = false;   // the user has been told of an error
  VaciadoAlFondo vaciado_;
};

}  // namespace

bool ExisteArchivo(const std::wstring& ruta) {
  if (ruta.empty()) return false;
  try {
    return !PrimerNombre(AAnsi(ruta), false).empty();
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

bool ExisteCarpeta(const std::wstring& ruta) {
  try {
    return !PrimerNombre(AAnsi(ruta), true).empty();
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
        CreaCarpeta(AAnsi(carpeta));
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

void CopiaArchivo(const std::wstring& origen, const std::wstring& destino,
                  const std::function<void(std::int64_t)>& alCopiar) {
  Copia(origen, destino, alCopiar).Ejecuta();
}

bool MismoArchivo(const std::wstring& ruta1, const std::wstring& ruta2) {
  platform::IdentidadArchivo a, b;
  if (!IdentidadDe(AAnsi(ruta1), a) || !IdentidadDe(AAnsi(ruta2), b)) return false;
  return a.volumen == b.volumen && a.indice == b.indice;
}

std::int64_t TamanoArchivo(const std::wstring& ruta) {
  auto& fs = *Sistema().archivos;
  platform::Manejador h = platform::kSinManejador;
  if (fs.CreateFileA(AAnsi(ruta), 0, platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE | platform::kFILE_SHARE_DELETE,
                     platform::kOPEN_EXISTING, h) != platform::kERROR_SUCCESS) {
    return -1;
  }
  platform::IdentidadArchivo identidad;
  std::int64_t tamano = -1;
  const bool ok = fs.GetFileInformationByHandle(h, identidad) == platform::kERROR_SUCCESS &&
                  !(identidad.atributos & platform::kFILE_ATTRIBUTE_DIRECTORY) &&
                  fs.GetFileSizeEx(h, tamano) == platform::kERROR_SUCCESS;
  fs.CloseHandle(h);
  return ok ? tamano : -1;
}

bool ArchivoEnUso(const std::wstring& ruta) {
  auto& fs = *Sistema().archivos;
  platform::Manejador h = platform::kSinManejador;
  const std::uint32_t codigo = fs.CreateFileA(AAnsi(ruta), platform::kGENERIC_READ, 0, platform::kOPEN_EXISTING, h);
  if (codigo == platform::kERROR_SUCCESS) fs.CloseHandle(h);
  return codigo == platform::kERROR_SHARING_VIOLATION;
}

namespace {
// A numbered file open for the life of the object.
class ArchivoAbierto {
 public:
  ArchivoAbierto(const std::wstring& ruta, ModoArchivo modo) : numero_(Numerados().ArchivoLibre()) {
    Numerados().Abre(numero_, ruta, modo);
  }
  ~ArchivoAbierto() {
    if (numero_ == 0) return;
    try {
      Numerados().Cierra(numero_);
    } catch (const ErrorEjecucion&) {
    }
  }
  ArchivoAbierto(const ArchivoAbierto&) = delete;
  ArchivoAbierto& operator=(const ArchivoAbierto&) = delete;
  // Closes it, raising what closing raises (the last bytes are written then).
  void Cierra() {
    const std::int16_t n = numero_;
    numero_ = 0;
    Numerados().Cierra(n);
  }
  std::int16_t Numero() const { return numero_; }

 private:
  std::int16_t numero_;
};
}  // namespace

void EscribeLineas(const std::wstring& ruta, const std::vector<std::wstring>& lineas) {
  ArchivoAbierto f(ruta, ModoArchivo::Salida);
  for (const std::wstring& l : lineas) Numerados().EscribeLinea(f.Numero(), l);
  f.Cierra();
}

std::vector<std::wstring> LeeLineas(const std::wstring& ruta) {
  ArchivoAbierto f(ruta, ModoArchivo::Entrada);
  std::vector<std::wstring> r;
  while (!Numerados().FinArchivo(f.Numero())) r.push_back(Numerados().LeeLineaAncha(f.Numero()));
  f.Cierra();
  return r;
}

void AgregaLinea(const std::wstring& ruta, const std::wstring& linea) {
  auto& fs = *Sistema().archivos;
  platform::Manejador h = platform::kSinManejador;
  if (const auto codigo = fs.CreateFileA(AAnsi(ruta), platform::kFILE_APPEND_DATA,
                                         platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE,
                                         platform::kOPEN_ALWAYS, h)) {
    LanzaErrorDeArchivo(codigo, true);
  }
  const std::string bytes = AAnsi(linea) + "\r\n";
  std::uint32_t escritos = 0;
  std::uint32_t codigo = fs.WriteFile(h, bytes.data(), static_cast<std::uint32_t>(bytes.size()), escritos);
  // A write that took fewer bytes than it was given found no room for them.
  if (!codigo && escritos != bytes.size()) codigo = static_cast<std::uint32_t>(platform::kERROR_DISK_FULL);
  const std::uint32_t alCerrar = fs.CloseHandle(h);
  if (codigo) LanzaErrorDeArchivo(codigo, false);
  if (alCerrar) LanzaErrorDeArchivo(alCerrar, false);
}

namespace {

// Gives the file a protected DACL of exactly these entries.
void FijaDacl(const std::string& ruta, const std::vector<platform::EntradaDacl>& entradas) {
  if (const auto codigo = Sistema().archivos->SetNamedSecurityInfoA(ruta, entradas)) {
    LanzaErrorDeArchivo(codigo, true);
  }
}
}  // namespace

void ReemplazaConLineas(const std::wstring& ruta, const std::vector<std::wstring>& lineas) {
  const std::string destino = AAnsi(ruta);
  const std::string temporal = CreaTemporal(CarpetaDe(destino));
  ArchivosNumerados& fs = Numerados();
  std::int16_t n = 0;
  try {
    n = fs.ArchivoLibre();
    fs.Abre(n, temporal, ModoArchivo::Salida);
    for (const std::wstring& l : lineas) fs.EscribeLinea(n, l);
    fs.Vacia(n);
    const std::int16_t cerrar = n;
    n = 0;
    fs.Cierra(cerrar);
    FijaDacl(temporal, DaclDelPrograma());
    Reemplaza(temporal, destino);
  } catch (const ErrorEjecucion&) {
    try {
      if (n != 0) fs.Cierra(n);
    } catch (const ErrorEjecucion&) {
    }
    try {
      Borra(temporal);
    } catch (const ErrorEjecucion&) {
      // Nothing more can be done about a file that cannot be deleted.
    }
    throw;
  }
}

std::vector<platform::EntradaDacl> DaclDelPrograma() {
  using platform::Cuenta;
  return {{Cuenta::Administradores, platform::kFILE_ALL_ACCESS}, {Cuenta::Sistema, platform::kFILE_ALL_ACCESS}};
}

std::vector<platform::EntradaDacl> DaclDeReporte() {
  std::vector<platform::EntradaDacl> r = DaclDelPrograma();
  r.push_back({platform::Cuenta::Usuarios, platform::kFILE_GENERIC_READ});
  return r;
}

void ProtegeArchivo(const std::wstring& ruta) { FijaDacl(AAnsi(ruta), DaclDelPrograma()); }

void ProtegeReporte(const std::wstring& ruta) { FijaDacl(AAnsi(ruta), DaclDeReporte()); }

void BorraArchivo(const std::wstring& ruta) { Borra(AAnsi(ruta)); }

void RenombraArchivo(const std::wstring& ruta, const std::wstring& nueva) {
  if (const auto codigo = Sistema().archivos->MoveFileExA(AAnsi(ruta), AAnsi(nueva), platform::kMOVEFILE_WRITE_THROUGH)) {
    LanzaErrorDeArchivo(codigo, true);
  }
}

}  // namespace calverin
