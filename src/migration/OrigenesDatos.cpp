#include "migration/OrigenesDatos.h"

#include "platform/Plataforma.h"

namespace calverin {

namespace {

const wchar_t kControlador[] = L"MySQL ODBC 3.51 Driver";
const wchar_t kDescripcion[] = L"MySQL ODBC 3.51 TEST DSN";

// One entry of an attribute block: the text and the NUL that follows it.
std::wstring Entrada(const std::wstring& texto) { return texto + L'\0'; }

// The block as the installer takes it: the entries in ANSI, each with its
// NUL, and the NUL that ends the block.
std::string Bloque(const std::wstring& entradas) {
  return platform::Sistema().paginaCodigos->AAnsi(entradas) + '\0';
}

std::wstring EntradasComunes(const std::wstring& nombre) {
  return Entrada(L"DSN=" + nombre) + Entrada(L"Server=localhost") + Entrada(std::wstring(L"Description=") + kDescripcion);
}

}  // namespace

void ConfiguraDSN() {
  CreaDSN(L"myodbc3-test", L"datos1");
  CreaDSN(L"Zorbeta Reportes", L"zorbetareportes");
}

void CreaDSN(const std::wstring& nombre, const std::wstring& baseDatos) {
  auto& sistema = platform::Sistema();
  const std::string controlador = sistema.paginaCodigos->AAnsi(kControlador);

  const std::string quitar = Bloque(EntradasComunes(nombre));
  // A data source that does not exist cannot be removed: nothing to say.
  sistema.instaladorOdbc->SQLConfigDataSource(0, platform::kODBC_REMOVE_DSN, controlador, quitar);

  const std::string agregar = Bloque(EntradasComunes(nombre) + Entrada(L"Database=" + baseDatos) +
                                     Entrada(L"User=root") + Entrada(L"Port=3306") + Entrada(L"Password=") +
                                     Entrada(L"Trusted_Connection=True"));
  // Nor is a failed addition reported (the driver may be missing): the run goes on.
  sistema.instaladorOdbc->SQLConfigDataSource(0, platform::kODBC_ADD_DSN, controlador, agregar);
}

}  // namespace calverin
