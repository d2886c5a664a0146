#include "migration/OrigenesDatos.h"

#include <vector>

#include "platform/InstaladorOdbc.h"
#include "system/RutinasOdbc.h"

namespace calverin {

namespace {

const wchar_t kControlador[] = L"MySQL ODBC 3.51 Driver";
const wchar_t kDescripcion[] = L"MySQL ODBC 3.51 TEST DSN";

std::vector<std::wstring> EntradasComunes(const std::wstring& nombre) {
  return {L"DSN=" + nombre, L"Server=localhost", std::wstring(L"Description=") + kDescripcion};
}

}  // namespace

void ConfiguraDSN() {
  CreaDSN(L"myodbc3-test", L"datos1");
  CreaDSN(L"Zorbeta Reportes", L"zorbetareportes");
}

void CreaDSN(const std::wstring& nombre, const std::wstring& baseDatos) {
  // A data source that does not exist cannot be removed: nothing to say.
  ConfiguraOrigenOdbc(0, platform::kODBC_REMOVE_DSN, kControlador, EntradasComunes(nombre));

  std::vector<std::wstring> agregar = EntradasComunes(nombre);
  agregar.insert(agregar.end(), {L"Database=" + baseDatos, L"User=root", L"Port=3306", L"Password=",
                                 L"Trusted_Connection=True"});
  // Nor is a failed addition reported (the driver may be missing): the run goes on.
  ConfiguraOrigenOdbc(0, platform::kODBC_ADD_DSN, kControlador, agregar);
}

}  // namespace calverin
