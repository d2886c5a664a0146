#include "win32/RegistroWin32.h"

#include <windows.h>

namespace calverin::win32 {

namespace {

static_assert(sizeof(platform::ClaveRegistro) == sizeof(HKEY), "a key handle fits the port's number");

constexpr REGSAM kAcceso = MAXIMUM_ALLOWED | KEY_WOW64_32KEY;

// The predefined roots travel as their 32-bit numbers (0x80000002); as
// handles they are those numbers sign-extended, as windows.h defines them.
bool EsRaiz(std::uintptr_t c) { return c >= 0x80000000u && c <= 0x80000006u; }

HKEY AHkey(platform::ClaveRegistro clave) {
  if (EsRaiz(clave)) {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<std::uint32_t>(clave))));
  }
  return reinterpret_cast<HKEY>(clave);
}

platform::ClaveRegistro DeHkey(HKEY h) {
  const auto valor = reinterpret_cast<ULONG_PTR>(h);
  const auto bajo = static_cast<std::uint32_t>(valor);
  if (EsRaiz(bajo) && AHkey(bajo) == h) return bajo;  // a root handed back as it was given
  return static_cast<platform::ClaveRegistro>(valor);
}

}  // namespace

long RegistroWin32::RegOpenKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) {
  HKEY h = nullptr;
  const LONG r = ::RegOpenKeyExA(AHkey(raiz), subclave.c_str(), 0, kAcceso, &h);
  clave = r == ERROR_SUCCESS ? DeHkey(h) : 0;
  return r;
}

long RegistroWin32::RegCreateKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) {
  HKEY h = nullptr;
  const LONG r = ::RegCreateKeyExA(AHkey(raiz), subclave.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAcceso,
                                   nullptr, &h, nullptr);
  clave = r == ERROR_SUCCESS ? DeHkey(h) : 0;
  return r;
}

long RegistroWin32::RegQueryValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t* tipo,
                                     std::uint8_t* datos, std::uint32_t* tamano) {
  DWORD t = tipo ? *tipo : 0;
  DWORD n = tamano ? *tamano : 0;
  const LONG r = ::RegQueryValueExA(AHkey(clave), nombre.c_str(), nullptr, tipo ? &t : nullptr, datos,
                                    tamano ? &n : nullptr);
  if (tipo) *tipo = t;
  if (tamano) *tamano = n;
  return r;
}

long RegistroWin32::RegSetValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t tipo,
                                   const std::uint8_t* datos, std::uint32_t tamano) {
  return ::RegSetValueExA(AHkey(clave), nombre.c_str(), 0, tipo, datos, tamano);
}

long RegistroWin32::RegDeleteValueA(platform::ClaveRegistro clave, const std::string& nombre) {
  return ::RegDeleteValueA(AHkey(clave), nombre.c_str());
}

long RegistroWin32::RegCloseKey(platform::ClaveRegistro clave) { return ::RegCloseKey(AHkey(clave)); }

}  // namespace calverin::win32
