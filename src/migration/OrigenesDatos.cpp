/*
 * Makes the application's data sources again through the ODBC installer and gathers the reasons
 * for those that fail. ConfiguraDSN records whether the driver is listed, then calls CreaDSN for
 * each source whatever the answer was. An empty reason stands for success throughout.
 */
#include "migration/OrigenesDatos.h"

#include <algorithm>
#include <vector>

#include "platform/InstaladorOdbc.h"
#include "system/Cadenas.h"
#include "system/RutinasOdbc.h"

namespace calverin {

namespace {

const wchar_t kDescripcion[] = L"MySQL ODBC 3.51 TEST DSN";

std::vector<std::wstring> EntradasComunes(const std::wstring& nombre) {
  return {L"DSN=" + nombre, L"Server=localhost", std::wstring(L"Description=") + kDescripcion};
}

}  // namespace

ResultadoDSN ConfiguraDSN() {
  ResultadoDSN r;
  // An unread list leaves controladorInstalado without a value, which differs from false: the list
  // was read and lacks the driver.
  if (const auto instalados = ControladoresOdbc()) {
    // The names are registry value names: their capitals do not matter.
    r.controladorInstalado = std::any_of(instalados->begin(), instalados->end(), [](const std::wstring& n) {
      return Mayusculas(n) == Mayusculas(kControladorOdbc);
    });
  }
  const std::pair<const wchar_t*, const wchar_t*> origenes[] = {{L"myodbc3-test", L"datos1"},
                                                                {L"Zorbeta Reportes", L"zorbetareportes"}};
  for (const auto& [nombre, base] : origenes) {
    const std::wstring motivo = CreaDSN(nombre, base);
    // One source's failure does not stop the next; its entry reads "myodbc3-test: " and the
    // reason.
    if (!motivo.empty()) r.fallidos.push_back(std::wstring(nombre) + L": " + motivo);
  }
  return r;
}

std::wstring CreaDSN(const std::wstring& nombre, const std::wstring& baseDatos) {
  // A data source that does not exist cannot be removed: nothing to say.
  ConfiguraOrigenOdbc(0, platform::kODBC_REMOVE_DSN, kControladorOdbc, EntradasComunes(nombre));

  std::vector<std::wstring> agregar = EntradasComunes(nombre);
  agregar.insert(agregar.end(), {L"Database=" + baseDatos, L"User=root", L"Port=3306", L"Password=",
                                 L"Trusted_Connection=True"});
  if (ConfiguraOrigenOdbc(0, platform::kODBC_ADD_DSN, kControladorOdbc, agregar)) return L"";
  const std::wstring error = ErrorInstaladorOdbc();
  // The fallback keeps a failure from returning an empty text, which ConfiguraDSN would take as
  // created.
  return error.empty() ? L"el instalador de ODBC no la cre\u00f3" : error;
}

}  // namespace calverin
