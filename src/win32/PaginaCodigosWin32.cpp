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

// Bytes of a code page to wide text (MultiByteToWideChar, no flags: every
// code page takes none).
std::wstring DeMultibyte(UINT pagina, const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  const int largo = Longitud(bytes.size());
  const int n = MultiByteToWideChar(pagina, 0, bytes.data(), largo, nullptr, 0);
  if (n <= 0) LanzaError(5);
  std::wstring texto(static_cast<std::size_t>(n), L'\0');
  if (MultiByteToWideChar(pagina, 0, bytes.data(), largo, texto.data(), n) != n) LanzaError(5);
  return texto;
}

// Wide text to bytes of a code page, with the flags the code page takes
// (platform::BanderasAMultibyte) and no default character: UTF-8 refuses
// WC_NO_BEST_FIT_CHARS, lpDefaultChar and lpUsedDefaultChar alike. completo
// is whether the bytes read back as the same text: a character that became
// '?', a best fit or U+FFFD for an unpaired surrogate is lost.
std::string AMultibyte(UINT pagina, const std::wstring& texto, bool& completo) {
  completo = true;
  if (texto.empty()) return std::string();
  const int largo = Longitud(texto.size());
  const DWORD banderas = platform::BanderasAMultibyte(pagina);
  const int n = WideCharToMultiByte(pagina, banderas, texto.data(), largo, nullptr, 0, nullptr, nullptr);
  if (n <= 0) LanzaError(5);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  if (WideCharToMultiByte(pagina, banderas, texto.data(), largo, bytes.data(), n, nullptr, nullptr) != n) {
    LanzaError(5);
  }
  completo = DeMultibyte(pagina, bytes) == texto;
  return bytes;
}

}  // namespace

std::string PaginaCodigosWin32::AAnsi(const std::wstring& texto) const {
  bool completo = true;
  return AMultibyte(::GetACP(), texto, completo);
}

std::wstring PaginaCodigosWin32::DeAnsi(const std::string& bytes) const { return DeMultibyte(::GetACP(), bytes); }

std::uint32_t PaginaCodigosWin32::GetACP() const { return ::GetACP(); }

std::uint32_t PaginaCodigosWin32::GetOEMCP() const { return ::GetOEMCP(); }

std::string PaginaCodigosWin32::AOem(const std::wstring& texto, bool& completo) const {
  return AMultibyte(::GetOEMCP(), texto, completo);
}

}  // namespace calverin::win32
