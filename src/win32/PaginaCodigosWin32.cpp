#include "win32/PaginaCodigosWin32.h"

#include <windows.h>

#include <climits>

#include "platform/Error.h"

namespace calverin::win32 {

namespace {

// A text longer than an int can count is not a text that the program makes.
int Longitud(std::size_t n) {
  if (n > static_cast<std::size_t>(INT_MAX)) LanzaError(7);
  return static_cast<int>(n);
}

}  // namespace

std::string PaginaCodigosWin32::AAnsi(const std::wstring& texto) const {
  if (texto.empty()) return std::string();
  const int largo = Longitud(texto.size());
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, texto.data(), largo, nullptr, 0, nullptr, nullptr);
  if (n <= 0) LanzaError(5);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, texto.data(), largo, bytes.data(), n, nullptr, nullptr) != n) {
    LanzaError(5);
  }
  return bytes;
}

std::wstring PaginaCodigosWin32::DeAnsi(const std::string& bytes) const {
  if (bytes.empty()) return std::wstring();
  const int largo = Longitud(bytes.size());
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), largo, nullptr, 0);
  if (n <= 0) LanzaError(5);
  std::wstring texto(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), largo, texto.data(), n) != n) LanzaError(5);
  return texto;
}

std::uint32_t PaginaCodigosWin32::GetOEMCP() const { return ::GetOEMCP(); }

std::string PaginaCodigosWin32::AOem(const std::wstring& texto, bool& completo) const {
  completo = true;
  if (texto.empty()) return std::string();
  const int largo = Longitud(texto.size());
  BOOL faltan = FALSE;
  const int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, texto.data(), largo, nullptr, 0, nullptr, &faltan);
  if (n <= 0) LanzaError(5);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  faltan = FALSE;
  if (WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, texto.data(), largo, bytes.data(), n, nullptr, &faltan) !=
      n) {
    LanzaError(5);
  }
  completo = !faltan;
  return bytes;
}

}  // namespace calverin::win32
