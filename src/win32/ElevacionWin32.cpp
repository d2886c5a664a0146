#include "win32/ElevacionWin32.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

namespace calverin::win32 {

using namespace platform;

// Our records and numbers are the Windows ones.
static_assert(sizeof(TOKEN_ELEVATION_) == sizeof(TOKEN_ELEVATION), "TOKEN_ELEVATION");
static_assert(kTokenElevation == static_cast<std::uint32_t>(TokenElevation), "TokenElevation");
static_assert(kERROR_CANCELLED == ERROR_CANCELLED && kERROR_INVALID_PARAMETER == ERROR_INVALID_PARAMETER &&
                  kERROR_INSUFFICIENT_BUFFER == ERROR_INSUFFICIENT_BUFFER &&
                  kERROR_ACCESS_DENIED == ERROR_ACCESS_DENIED && kERROR_FILE_NOT_FOUND == ERROR_FILE_NOT_FOUND &&
                  kMB_OK == MB_OK,
              "constants");

namespace {
HANDLE H(Manejador m) { return reinterpret_cast<HANDLE>(m); }
}  // namespace

bool ElevacionWin32::GetVersionExA(OSVERSIONINFOA_& info) {
  return ::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)) != FALSE;
}

Manejador ElevacionWin32::GetCurrentProcess() { return reinterpret_cast<Manejador>(::GetCurrentProcess()); }

bool ElevacionWin32::OpenProcessToken(Manejador proceso, std::uint32_t acceso, Manejador& token) {
  HANDLE h = nullptr;
  if (!::OpenProcessToken(H(proceso), acceso, &h)) return false;
  token = reinterpret_cast<Manejador>(h);
  return true;
}

long ElevacionWin32::GetTokenInformation(Manejador token, std::uint32_t clase, TOKEN_ELEVATION_& elevacion,
                                                  std::uint32_t longitud, std::uint32_t& devuelta) {
  // The caller's record is TOKEN_ELEVATION; a longer length would let Windows
  // write past it.
  if (longitud > sizeof elevacion) return ERROR_INVALID_PARAMETER;
  DWORD n = 0;
  const BOOL ok = ::GetTokenInformation(H(token), static_cast<TOKEN_INFORMATION_CLASS>(clase), &elevacion,
                                        longitud, &n);
  devuelta = n;
  return ok ? ERROR_SUCCESS : static_cast<long>(::GetLastError());
}

bool ElevacionWin32::CloseHandle(Manejador h) { return ::CloseHandle(H(h)) != FALSE; }

std::string ElevacionWin32::GetModuleFileNameA() {
  // The path may be longer than MAX_PATH: the buffer grows until it fits.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

long ElevacionWin32::ShellExecuteExA(const std::string& verbo, const std::string& archivo,
                                              const std::string& parametros, const std::string& carpeta,
                                              int mostrar) {
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = sizeof info;
  // NOASYNC: the caller ends right after the call, so the shell must finish
  // starting the program before it returns. FLAG_NO_UI: a failure is the
  // caller's to tell, in its own words.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = nullptr;
  info.lpVerb = verbo.c_str();
  info.lpFile = archivo.c_str();
  info.lpParameters = parametros.empty() ? nullptr : parametros.c_str();
  info.lpDirectory = carpeta.empty() ? nullptr : carpeta.c_str();
  info.nShow = mostrar;
  if (::ShellExecuteExA(&info)) return ERROR_SUCCESS;
  const DWORD error = ::GetLastError();
  // A failure that sets no error code still is one.
  return error != ERROR_SUCCESS ? static_cast<long>(error) : ERROR_GEN_FAILURE;
}

int ElevacionWin32::MessageBoxA(const std::string& texto, const std::string& titulo, std::uint32_t estilo) {
  return ::MessageBoxA(nullptr, texto.c_str(), titulo.c_str(), estilo);
}

}  // namespace calverin::win32
