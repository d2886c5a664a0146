#include "migration/FilasRespaldo.h"

#include "migration/BasesDD.h"
#include "platform/Error.h"
#include "system/RutinasArchivos.h"

namespace calverin {

namespace {

constexpr const wchar_t* kTitulos = L"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor";

// A count as written (digits only); 62 for anything else.
std::int64_t Numero(const std::wstring& texto) {
  try {
    return CuentaSql(texto);
  } catch (const ErrorEjecucion&) {
    LanzaError(62);
  }
}

}  // namespace

void EscribeFilas(const std::wstring& ruta, const std::vector<FilasTabla>& filas) {
  std::vector<std::wstring> lineas{kTitulos};
  for (const FilasTabla& t : filas) {
    lineas.push_back(t.base + L"\t" + t.tabla + L"\t" + std::to_wstring(t.respaldo) + L"\t" +
                     std::to_wstring(t.servidor));
  }
  EscribeLineas(ruta, lineas);
}

std::vector<FilasTabla> LeeFilas(const std::wstring& ruta) {
  const std::vector<std::wstring> lineas = LeeLineas(ruta);
  std::vector<FilasTabla> r;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const std::wstring& linea = lineas[i];
    if ((i == 0 && linea == kTitulos) || linea.empty()) continue;
    // The counts are the last two fields; the database is the first.
    const std::size_t t3 = linea.rfind(L'\t');
    const std::size_t t2 = t3 == std::wstring::npos || t3 == 0 ? std::wstring::npos : linea.rfind(L'\t', t3 - 1);
    const std::size_t t1 = linea.find(L'\t');
    if (t2 == std::wstring::npos || t1 == 0 || t1 + 1 >= t2) LanzaError(62);
    FilasTabla t;
    t.base = linea.substr(0, t1);
    t.tabla = linea.substr(t1 + 1, t2 - t1 - 1);
    t.respaldo = Numero(linea.substr(t2 + 1, t3 - t2 - 1));
    t.servidor = Numero(linea.substr(t3 + 1));
    r.push_back(std::move(t));
  }
  return r;
}

}  // namespace calverin
