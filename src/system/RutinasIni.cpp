#include "system/RutinasIni.h"

#include <cstddef>

#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/Texto.h"

namespace calverin {

namespace {

using platform::ClaveRegistro;
using platform::Sistema;

// Size of the buffer that a profile value is read into: at most one
// character less than this is read.
constexpr std::uint32_t kTamanoLectura = 255;

// How an empty value is kept in the settings file.
const std::wstring kValorVacio = L"''";

void QuitaCorchetes(std::wstring& texto) {
  std::wstring r;
  r.reserve(texto.size());
  for (wchar_t c : texto) {
    if (c != L'[' && c != L']') r += c;
  }
  texto = r;
}

}  // namespace

void NormalizaIni(std::wstring& seccion, std::wstring& clave, std::wstring& archivo) {
  seccion = RecortaEspacios(seccion);
  clave = RecortaEspacios(clave);
  archivo = RecortaEspacios(archivo);
  QuitaCorchetes(seccion);
  if (archivo.find(L'.') == std::wstring::npos) archivo += L".ini";
}

void GrabaIni(std::wstring& seccion, std::wstring& clave, std::wstring valor, std::wstring& archivo) {
  NormalizaIni(seccion, clave, archivo);
  if (valor.empty()) valor = kValorVacio;
  // A write that fails is not noticed: a later read gives what the file holds.
  Sistema().perfil->WritePrivateProfileStringA(AAnsi(seccion), AAnsi(clave), AAnsi(valor),
                                               AAnsi(archivo));
}

void GrabaIni(const std::wstring& seccion, const std::wstring& clave, std::wstring valor,
              std::wstring& archivo) {
  std::wstring s = seccion;
  std::wstring c = clave;
  GrabaIni(s, c, std::move(valor), archivo);
}

std::wstring LeeIni(std::wstring& seccion, std::wstring& clave, std::wstring& archivo) {
  NormalizaIni(seccion, clave, archivo);
  std::string buffer(kTamanoLectura, '\0');
  std::uint32_t leidos = Sistema().perfil->GetPrivateProfileStringA(
      AAnsi(seccion), AAnsi(clave), std::string(), buffer, kTamanoLectura, AAnsi(archivo));
  if (leidos > buffer.size()) leidos = static_cast<std::uint32_t>(buffer.size());
  std::wstring valor = DeAnsi(buffer.substr(0, leidos));
  if (valor == kValorVacio) valor.clear();
  return valor;
}

std::wstring LeeIni(const std::wstring& seccion, const std::wstring& clave, std::wstring& archivo) {
  std::wstring s = seccion;
  std::wstring c = clave;
  return LeeIni(s, c, archivo);
}

std::wstring LeeRegistro(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t raiz) {
  platform::Registro& registro = *Sistema().registro;
  ClaveRegistro clave = 0;
  if (registro.RegOpenKeyA(raiz, AAnsi(subclave), clave) != platform::kERROR_SUCCESS) {
    return std::wstring();
  }
  std::wstring resultado = LeeValorRegistro(clave, nombre);
  registro.RegCloseKey(clave);
  return resultado;
}

std::wstring LeeValorRegistro(ClaveRegistro clave, const std::wstring& nombre) {
  platform::Registro& registro = *Sistema().registro;
  const std::string nombreAnsi = AAnsi(nombre);

  std::uint32_t tipo = 0;
  std::uint32_t tamano = 0;
  if (registro.RegQueryValueExA(clave, nombreAnsi, &tipo, nullptr, &tamano) != platform::kERROR_SUCCESS) {
    return std::wstring();
  }

  switch (tipo) {
    case platform::kREG_SZ:
    case platform::kREG_EXPAND_SZ: {
      std::string buffer(tamano, '\0');
      std::uint32_t tamanoDatos = tamano;
      if (registro.RegQueryValueExA(clave, nombreAnsi, &tipo, reinterpret_cast<std::uint8_t*>(buffer.data()),
                                    &tamanoDatos) != platform::kERROR_SUCCESS) {
        return std::wstring();
      }
      // The whole buffer is taken back: a shorter answer leaves NULs at its end.
      return CortaEnNulo(DeAnsi(buffer));
    }
    case platform::kREG_BINARY:
    case platform::kREG_DWORD: {
      std::uint8_t bytes[4] = {0, 0, 0, 0};
      std::uint32_t tamanoDatos = sizeof bytes;
      if (registro.RegQueryValueExA(clave, nombreAnsi, &tipo, bytes, &tamanoDatos) != platform::kERROR_SUCCESS) {
        return std::wstring();
      }
      // Least significant byte first: a shorter binary value fills the low bytes.
      const std::uint32_t sinSigno = static_cast<std::uint32_t>(bytes[0]) |
                                     static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24;
      const std::int64_t conSigno = sinSigno >= 0x80000000u ? static_cast<std::int64_t>(sinSigno) - 0x100000000LL
                                                            : static_cast<std::int64_t>(sinSigno);
      return std::to_wstring(conSigno);
    }
    default:
      return std::wstring();
  }
}

std::wstring CortaEnNulo(const std::wstring& texto) {
  // Cut at the first NUL wherever it stands, even past the 32767 characters
  // that a 16-bit position could reach.
  const std::size_t posicion = texto.find(L'\0');
  if (posicion == std::wstring::npos) return texto;
  return texto.substr(0, posicion);
}

void GrabaRegistro(const std::wstring& subclave, const std::wstring& nombre, const std::wstring& datos,
                   std::uint32_t raiz) {
  platform::Registro& registro = *Sistema().registro;
  ClaveRegistro clave = 0;
  if (registro.RegCreateKeyA(raiz, AAnsi(subclave), clave) != platform::kERROR_SUCCESS) return;
  const std::string datosAnsi = AAnsi(datos);
  // The size is the text's length: no terminating NUL is counted.
  registro.RegSetValueExA(clave, AAnsi(nombre), platform::kREG_SZ,
                          reinterpret_cast<const std::uint8_t*>(datosAnsi.data()),
                          static_cast<std::uint32_t>(datosAnsi.size()));
  registro.RegCloseKey(clave);
}

void BorraRegistro(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t raiz) {
  platform::Registro& registro = *Sistema().registro;
  ClaveRegistro clave = 0;
  // Opened by creating it: a missing key is left behind, empty.
  if (registro.RegCreateKeyA(raiz, AAnsi(subclave), clave) != platform::kERROR_SUCCESS) return;
  registro.RegDeleteValueA(clave, AAnsi(nombre));
  registro.RegCloseKey(clave);
}

}  // namespace calverin
