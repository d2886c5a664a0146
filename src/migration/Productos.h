// The database products that the upgrade takes out and puts in, as data: the
// old ones by their uninstall entries, the new ones by their installer
// packages and the captions of the installer windows that the wizard waits
// for, and the registry key where the new server says where it lives.
#pragma once

namespace calverin::productos {

// Uninstall entries: HKEY_LOCAL_MACHINE, kClaveDesinstalar + the product's
// key, value "UninstallString" (32-bit view, where the old installers wrote).
inline constexpr const wchar_t* kClaveDesinstalar = L"software\\microsoft\\windows\\currentversion\\uninstall\\";

struct ProductoViejo {
  const wchar_t* clave;   // the product's key under kClaveDesinstalar
  const wchar_t* nombre;  // how the boxes name it
};

// The old server: its entry also tells the server machine from a terminal.
inline constexpr ProductoViejo kServidorViejo{L"mysql servers and clients 4.0.16",
                                              L"El servidor anterior (MySQL Servers and Clients 4.0.16)"};
inline constexpr ProductoViejo kDriverViejo{L"mysql connector/odbc 3.51",
                                            L"El controlador ODBC anterior (MySQL Connector/ODBC 3.51)"};

// An installer package in the program's folder, and the captions of the
// windows its installer shows one after the other ("" when there is no
// second one). The wizard opens the package and waits for each window to come
// and go.
struct Paquete {
  const wchar_t* archivo;
  const wchar_t* ventana1;
  const wchar_t* ventana2;
};

inline constexpr Paquete kServidorNuevo{L"mysql-essential-5.1.48-win32.msi", L"MySQL Server 5.1 - Setup Wizard",
                                        L"MySQL Server Instance Configuration Wizard"};
inline constexpr Paquete kAdministrador{L"mysql-administrator-1.1.9-win.msi",
                                        L"MySQL Administrator 1.1 - Setup Wizard", L""};
inline constexpr Paquete kDriverNuevo{L"mysql-connector-odbc-3.51.27-win32.msi",
                                      L"MySQL Connector/ODBC 3.51 - Setup Wizard", L""};

// The new server's key under HKEY_LOCAL_MACHINE (32-bit view), with the
// values "Location" (its installation folder) and "DataLocation" (the folder
// that holds "data").
inline constexpr const wchar_t* kClaveServidorNuevo = L"Software\\MySQL AB\\MySQL Server 5.1";

}  // namespace calverin::productos
