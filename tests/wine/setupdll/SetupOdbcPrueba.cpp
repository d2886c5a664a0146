// A driver setup of the tests' own: the DLL that the ODBC installer hands a
// data source request to (ConfigDSN), registered as the "Setup" of a driver.
//
// Every call is appended to the file that the variable
// CALVERIN_SETUP_ODBC_REGISTRO names, when it names one:
//   request (2 bytes, little-endian), whether the parent window was NULL
//   (1 byte: 1 or 0), the driver name's length (4 bytes) and bytes, and the
//   attribute block's length (4 bytes) and bytes, from its first byte to the
//   NUL that ends it, as received.
//
// It keeps user data sources as a real setup does, under
// HKEY_CURRENT_USER\Software\ODBC\ODBC.INI: a key per data source holding
// the block's keywords as text values (all but DSN), and the name in
// "ODBC Data Sources" with the driver's name. An addition writes its
// attributes over those of a data source of that name, if there is one: only
// a removal clears the former ones. A removal of a data source that does not
// exist fails, as does a block without DSN=; other requests fail.
#include <windows.h>

#include <odbcinst.h>

namespace {

const char kOdbcIni[] = "Software\\ODBC\\ODBC.INI";
const char kLista[] = "Software\\ODBC\\ODBC.INI\\ODBC Data Sources";

// Bytes of a block up to and including the NUL of its empty last entry.
DWORD LargoBloque(const char* bloque) {
  if (!bloque) return 0;
  const char* p = bloque;
  while (*p) p += lstrlenA(p) + 1;
  return static_cast<DWORD>(p - bloque) + 1;
}

void Escribe(HANDLE f, const void* datos, DWORD n) {
  DWORD escritos = 0;
  if (n) WriteFile(f, datos, n, &escritos, nullptr);
}

void Registra(HWND padre, WORD pedido, const char* controlador, const char* atributos) {
  char ruta[MAX_PATH + 1] = {};
  const DWORD n = GetEnvironmentVariableA("CALVERIN_SETUP_ODBC_REGISTRO", ruta, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return;
  HANDLE f = CreateFileA(ruta, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  const BYTE nulo = padre == nullptr ? 1 : 0;
  const DWORD largoControlador = controlador ? static_cast<DWORD>(lstrlenA(controlador)) : 0;
  const DWORD largoBloque = LargoBloque(atributos);
  Escribe(f, &pedido, sizeof pedido);
  Escribe(f, &nulo, 1);
  Escribe(f, &largoControlador, sizeof largoControlador);
  Escribe(f, controlador, largoControlador);
  Escribe(f, &largoBloque, sizeof largoBloque);
  Escribe(f, atributos, largoBloque);
  CloseHandle(f);
}

// The value of DSN= in the block; null when there is none.
const char* Nombre(const char* atributos) {
  for (const char* p = atributos; p && *p; p += lstrlenA(p) + 1) {
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, p, 4, "DSN=", 4) == CSTR_EQUAL) return p + 4;
  }
  return nullptr;
}

BOOL Quita(const char* nombre) {
  HKEY ini;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kOdbcIni, 0, KEY_ALL_ACCESS, &ini) != ERROR_SUCCESS) return FALSE;
  const bool quitado = RegDeleteKeyA(ini, nombre) == ERROR_SUCCESS;
  RegCloseKey(ini);
  HKEY lista;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kLista, 0, KEY_SET_VALUE, &lista) == ERROR_SUCCESS) {
    RegDeleteValueA(lista, nombre);
    RegCloseKey(lista);
  }
  return quitado ? TRUE : FALSE;
}

BOOL Agrega(const char* nombre, const char* controlador, const char* atributos) {
  char ruta[512];
  if (lstrlenA(kOdbcIni) + 1 + lstrlenA(nombre) >= static_cast<int>(sizeof ruta)) return FALSE;
  lstrcpyA(ruta, kOdbcIni);
  lstrcatA(ruta, "\\");
  lstrcatA(ruta, nombre);
  HKEY origen;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ruta, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &origen, nullptr) !=
      ERROR_SUCCESS) {
    return FALSE;
  }
  BOOL bien = TRUE;
  for (const char* p = atributos; *p; p += lstrlenA(p) + 1) {
    if (p + 4 == nombre) continue;
    char clave[256];
    int i = 0;
    while (p[i] && p[i] != '=' && i < 255) {
      clave[i] = p[i];
      ++i;
    }
    if (p[i] != '=') {
      bien = FALSE;
      continue;
    }
    clave[i] = '\0';
    const char* valor = p + i + 1;
    if (RegSetValueExA(origen, clave, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor),
                       static_cast<DWORD>(lstrlenA(valor) + 1)) != ERROR_SUCCESS) {
      bien = FALSE;
    }
  }
  RegCloseKey(origen);
  HKEY lista;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kLista, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &lista, nullptr) ==
      ERROR_SUCCESS) {
    RegSetValueExA(lista, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(controlador),
                   static_cast<DWORD>(lstrlenA(controlador) + 1));
    RegCloseKey(lista);
  }
  return bien;
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI ConfigDSN(HWND padre, WORD pedido, LPCSTR controlador,
                                                       LPCSTR atributos) {
  Registra(padre, pedido, controlador, atributos);
  const char* nombre = Nombre(atributos);
  if (!nombre || !*nombre || !controlador) return FALSE;
  switch (pedido) {
    case ODBC_ADD_DSN:
      return Agrega(nombre, controlador, atributos);
    case ODBC_REMOVE_DSN:
      return Quita(nombre);
    default:
      return FALSE;
  }
}
