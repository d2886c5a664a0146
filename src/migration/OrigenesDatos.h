// The two ODBC data sources of the application, removed and made again for
// the new driver once it is installed (step 7).
#pragma once
#include <string>

namespace calverin {

// Re-creates "myodbc3-test" (database "datos1") and "Zorbeta Reportes"
// (database "zorbetareportes") as user data sources.
void ConfiguraDSN();

// Removes the user data source of that name, if there is one, and creates it
// again for the MySQL ODBC 3.51 driver on this machine's server. The
// installer's results are not looked at: a failure passes silently.
void CreaDSN(const std::wstring& nombre, const std::wstring& baseDatos);

}  // namespace calverin
