#include "system/Lotes.h"

#include <map>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/RutinasArchivos.h"
#include "system/Texto.h"

namespace calverin {

namespace {

// The bytes of each batch file written, by its path as the program names it,
// for the ports installed now (a new installation starts with none, as a new
// start of the program).
std::map<std::wstring, std::string>& Escritos() {
  static std::map<std::wstring, std::string> escritos;
  static std::uint64_t instalacion = 0;
  if (instalacion != platform::NumeroDeInstalacion()) {
    escritos.clear();
    instalacion = platform::NumeroDeInstalacion();
  }
  return escritos;
}

}  // namespace

void EscribeLote(const std::wstring& ruta, const std::vector<std::wstring>& lineas) {
  // What was written before, and may be half written over now, is no script
  // of the program's any more.
  Escritos().erase(ruta);
  std::string bytes;
  ArchivosNumerados& fs = Numerados();
  const std::int16_t f = fs.ArchivoLibre();
  fs.Abre(f, ruta, ModoArchivo::Salida);
  try {
    for (const std::wstring& l : lineas) {
      bool completo = true;
      const std::string linea = AOem(l, completo);
      fs.EscribeLinea(f, linea);
      bytes += linea + "\r\n";
    }
  } catch (const ErrorEjecucion&) {
    fs.Cierra(f);
    throw;
  }
  fs.Cierra(f);
  ProtegeArchivo(ruta);
  Escritos()[ruta] = bytes;
}

LoteReservado::LoteReservado(const std::wstring& ruta) {
  auto& archivos = *platform::Sistema().archivos;
  const auto escrito = Escritos().find(ruta);
  if (escrito == Escritos().end()) return;
  if (archivos.CreateFileA(AAnsi(ruta), platform::kGENERIC_READ, platform::kFILE_SHARE_READ, platform::kOPEN_EXISTING,
                           h_) != platform::kERROR_SUCCESS) {
    h_ = platform::kSinManejador;
    return;
  }
  // One byte more than was written tells a longer file.
  std::string leido(escrito->second.size() + 1, '\0');
  std::size_t total = 0;
  while (total < leido.size()) {
    std::uint32_t n = 0;
    if (archivos.ReadFile(h_, &leido[total], static_cast<std::uint32_t>(leido.size() - total), n) !=
        platform::kERROR_SUCCESS) {
      return;
    }
    if (n == 0) break;
    total += n;
  }
  leido.resize(total);
  intacto_ = leido == escrito->second;
}

LoteReservado::~LoteReservado() {
  if (h_ != platform::kSinManejador) platform::Sistema().archivos->CloseHandle(h_);
}

std::wstring FueraDeLote(const std::wstring& texto) {
  std::wstring fuera;
  for (wchar_t c : texto) {
    if (fuera.find(c) != std::wstring::npos) continue;
    bool completo = true;
    AOem(std::wstring(1, c), completo);
    if (!completo) fuera += c;
  }
  return fuera;
}

std::uint32_t PaginaDeLote() { return PaginaOem(); }

}  // namespace calverin
