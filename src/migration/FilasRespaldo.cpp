#include "migration/FilasRespaldo.h"

#include "platform/Error.h"
#include "system/ArchivosNumerados.h"

namespace calverin {

namespace {

constexpr const wchar_t* kTitulos = L"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor";

// A count as written: digits only.
bool Numero(const std::wstring& texto, std::int64_t& n) {
  if (texto.empty() || texto.size() > 18) return false;
  n = 0;
  for (wchar_t c : texto) {
    if (c < L'0' || c > L'9') return false;
    n = n * 10 + (c - L'0');
  }
  return true;
}

// Closes the file also when what is done with it raises.
class Abierto {
 public:
  Abierto(const std::wstring& ruta, ModoArchivo modo) : numero_(Numerados().ArchivoLibre()) {
    Numerados().Abre(numero_, ruta, modo);
  }
  ~Abierto() {
    try {
      Numerados().Cierra(numero_);
    } catch (const ErrorEjecucion&) {
    }
  }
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

void EscribeFilas(const std::wstring& ruta, const std::vector<FilasTabla>& filas) {
  Abierto f(ruta, ModoArchivo::Salida);
  Numerados().EscribeLinea(f.Numero(), std::wstring(kTitulos));
  for (const FilasTabla& t : filas) {
    Numerados().EscribeLinea(f.Numero(), t.base + L"\t" + t.tabla + L"\t" + std::to_wstring(t.respaldo) + L"\t" +
                                             std::to_wstring(t.servidor));
  }
  f.Cierra();
}

std::vector<FilasTabla> LeeFilas(const std::wstring& ruta) {
  Abierto f(ruta, ModoArchivo::Entrada);
  std::vector<FilasTabla> r;
  bool primera = true;
  std::wstring linea;
  while (!Numerados().FinArchivo(f.Numero())) {
    linea = Numerados().LeeLineaAncha(f.Numero());
    if (primera) {
      primera = false;
      if (linea == kTitulos) continue;
    }
    if (linea.empty()) continue;
    // The counts are the last two fields; the database is the first.
    const std::size_t t3 = linea.rfind(L'\t');
    const std::size_t t2 = t3 == std::wstring::npos || t3 == 0 ? std::wstring::npos : linea.rfind(L'\t', t3 - 1);
    const std::size_t t1 = linea.find(L'\t');
    FilasTabla t;
    if (t2 == std::wstring::npos || t1 >= t2 || t1 == 0 || !Numero(linea.substr(t2 + 1, t3 - t2 - 1), t.respaldo) ||
        !Numero(linea.substr(t3 + 1), t.servidor)) {
      LanzaError(62);
    }
    t.base = linea.substr(0, t1);
    t.tabla = linea.substr(t1 + 1, t2 - t1 - 1);
    if (t.tabla.empty()) LanzaError(62);
    r.push_back(std::move(t));
  }
  f.Cierra();
  return r;
}

}  // namespace calverin
