// The two ODBC data sources of the application, removed and made again for
// the new driver once it is installed (step 7).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace calverin {

// The driver the data sources are made for.
inline constexpr const wchar_t* kControladorOdbc = L"MySQL ODBC 3.51 Driver";

// What ConfiguraDSN found and made.
struct ResultadoDSN {
  // Whether the ODBC installer lists kControladorOdbc among the installed
  // drivers; nothing when its list could not be read (no answer either way).
  std::optional<bool> controladorInstalado;
  // Each data source that was not created: "name: why".
  std::vector<std::wstring> fallidos;
};

// Looks for the driver among the installed ones, then re-creates
// "myodbc3-test" (database "datos1") and "Zorbeta Reportes" (database
// "zorbetareportes") as user data sources, and says what failed.
ResultadoDSN ConfiguraDSN();

// Removes the user data source of that name, if there is one, and creates it
// again for the MySQL ODBC 3.51 driver on this machine's server. A removal
// that fails is no failure (there was nothing to remove); the addition's
// result is returned: empty when it was made, else why not (the installer's
// error records, or a plain word when it keeps none).
std::wstring CreaDSN(const std::wstring& nombre, const std::wstring& baseDatos);

}  // namespace calverin
