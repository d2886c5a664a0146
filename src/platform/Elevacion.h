// Administrator rights at start-up, as kernel32, advapi32, shell32 and user32
// offer them: the version, the elevation of the process token, the start of
// the program again with the verb "runas", and the message box of a program
// that has no window yet. Texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Registro.h"  // kERROR_SUCCESS and the other common codes
#include "platform/Reinicio.h"

namespace calverin::platform {

// TOKEN_ELEVATION: non-zero when the token is elevated.
struct TOKEN_ELEVATION_ {
  std::uint32_t TokenIsElevated;
};
static_assert(sizeof(TOKEN_ELEVATION_) == 4, "TOKEN_ELEVATION is 4 bytes");

constexpr std::uint32_t kTokenElevation = 20;  // TOKEN_INFORMATION_CLASS
constexpr long kERROR_INVALID_PARAMETER = 87;
constexpr long kERROR_INSUFFICIENT_BUFFER = 122;
constexpr long kERROR_CANCELLED = 1223;  // the user declined the elevation
constexpr std::uint32_t kMB_OK = 0;

class Elevacion {
 public:
  virtual ~Elevacion() = default;
  virtual bool GetVersionExA(OSVERSIONINFOA_& info) = 0;
  virtual Manejador GetCurrentProcess() = 0;
  virtual bool OpenProcessToken(Manejador proceso, std::uint32_t acceso, Manejador& token) = 0;
  // GetTokenInformation(token, clase, &elevacion, longitud, &devuelta):
  // kERROR_SUCCESS, or GetLastError()'s code when the call fails.
  virtual long GetTokenInformation(Manejador token, std::uint32_t clase, TOKEN_ELEVATION_& elevacion,
                                   std::uint32_t longitud, std::uint32_t& devuelta) = 0;
  virtual bool CloseHandle(Manejador h) = 0;
  // GetModuleFileNameA(NULL, ...): the full path of the program's executable.
  virtual std::string GetModuleFileNameA() = 0;
  // ShellExecuteExA with no owner window, the verb, the file, its parameters
  // (empty: none), its working folder and how to show it; it returns once the
  // program has been started, and shows no error box of its own.
  // kERROR_SUCCESS, or GetLastError()'s code (kERROR_CANCELLED when the user
  // declines the elevation).
  virtual long ShellExecuteExA(const std::string& verbo, const std::string& archivo, const std::string& parametros,
                               const std::string& carpeta, int mostrar) = 0;
  // MessageBoxA(NULL, texto, titulo, estilo): a message box with no owner,
  // for the time before the window exists.
  virtual int MessageBoxA(const std::string& texto, const std::string& titulo, std::uint32_t estilo) = 0;
};

}  // namespace calverin::platform
