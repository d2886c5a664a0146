#include "system/Lotes.h"

#include "platform/Error.h"
#include "system/ArchivosNumerados.h"
#include "system/Texto.h"

namespace calverin {

void EscribeLote(const std::wstring& ruta, const std::vector<std::wstring>& lineas) {
  ArchivosNumerados& fs = Numerados();
  const std::int16_t f = fs.ArchivoLibre();
  fs.Abre(f, ruta, ModoArchivo::Salida);
  try {
    for (const std::wstring& l : lineas) {
      bool completo = true;
      fs.EscribeLinea(f, AOem(l, completo));
    }
  } catch (const ErrorEjecucion&) {
    fs.Cierra(f);
    throw;
  }
  fs.Cierra(f);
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
