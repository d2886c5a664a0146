/*
 * Answers a program's questions about the Windows version and its token's elevation, and its
 * request to start again, from fields that a test sets. The token calls share state:
 * OpenProcessToken stores the access asked for and counts the opening, GetTokenInformation answers
 * by both, and CloseHandle takes one off the count. Starts that succeed and boxes shown are kept
 * with their arguments for the test to inspect.
 */
#include "fakes/FakeElevacion.h"

#include <cstring>

namespace calverin::fakes {

using namespace platform;

bool FakeElevacion::GetVersionExA(OSVERSIONINFOA_& info) {
  llamadas.push_back("GetVersionExA size=" + std::to_string(info.dwOSVersionInfoSize));
  // The caller must fill in the size beforehand; with any other size the remaining fields stay
  // untouched.
  if (info.dwOSVersionInfoSize != sizeof(OSVERSIONINFOA_)) return false;
  info.dwMajorVersion = versionMayor;
  info.dwMinorVersion = 1;
  // versionMayor 6 reads as 6.1.7601 (Windows 7 SP1) and 5 as 5.1.2600 (XP).
  info.dwBuildNumber = versionMayor >= 6 ? 7601 : 2600;
  info.dwPlatformId = kVER_PLATFORM_WIN32_NT;
  std::strcpy(info.szCSDVersion, "Service Pack 1");
  return true;
}

Manejador FakeElevacion::GetCurrentProcess() { return kProcesoActual; }

bool FakeElevacion::OpenProcessToken(Manejador proceso, std::uint32_t acceso, Manejador& token) {
  llamadas.push_back("OpenProcessToken access=" + std::to_string(acceso) +
                     (proceso == kProcesoActual ? " own" : " other"));
  // A refusal leaves token, the stored access and the count as they were, so there is nothing to
  // close.
  if (fallaToken) return false;
  token = kToken;
  accesoToken_ = acceso;
  ++tokensAbiertos;
  return true;
}

// As Windows documents GetTokenInformation: TokenElevation is known from
// Vista on (XP answers ERROR_INVALID_PARAMETER for a class it does not know),
// needs a token opened with TOKEN_QUERY, and a buffer of at least
// sizeof(TOKEN_ELEVATION) (else ERROR_INSUFFICIENT_BUFFER, with the length
// needed).
long FakeElevacion::GetTokenInformation(Manejador token, std::uint32_t clase, TOKEN_ELEVATION_& elevacion,
                                                 std::uint32_t longitud, std::uint32_t& devuelta) {
  llamadas.push_back("GetTokenInformation class=" + std::to_string(clase) + " length=" + std::to_string(longitud) +
                     (token == kToken ? "" : " badtoken"));
  // The token's value is a constant, so the count is what makes it invalid once every opening has
  // been closed.
  if (token != kToken || tokensAbiertos == 0) return kERROR_INVALID_HANDLE;
  if (clase != kTokenElevation || versionMayor < 6) return kERROR_INVALID_PARAMETER;
  if ((accesoToken_ & kTOKEN_QUERY) == 0) return kERROR_ACCESS_DENIED;
  // Set before the length check, so that a caller with a short buffer learns the size needed.
  devuelta = sizeof(TOKEN_ELEVATION_);
  if (longitud < sizeof(TOKEN_ELEVATION_)) return kERROR_INSUFFICIENT_BUFFER;
  elevacion.TokenIsElevated = elevado ? 1 : 0;
  return kERROR_SUCCESS;
}

bool FakeElevacion::CloseHandle(Manejador h) {
  llamadas.push_back(h == kToken ? "CloseHandle token" : "CloseHandle other");
  // A second close of a token opened once fails, and the count cannot go below zero.
  if (h != kToken || tokensAbiertos == 0) return false;
  --tokensAbiertos;
  return true;
}

std::string FakeElevacion::GetModuleFileNameA() { return rutaEjecutable; }

long FakeElevacion::ShellExecuteExA(const std::string& verbo, const std::string& archivo,
                                             const std::string& parametros, const std::string& carpeta,
                                             int mostrar) {
  llamadas.push_back("ShellExecuteExA " + verbo);
  // A refused start stays in llamadas but adds nothing to relanzados.
  if (errorRelanzado != kERROR_SUCCESS) return errorRelanzado;
  relanzados.push_back({verbo, archivo, parametros, carpeta, mostrar});
  return kERROR_SUCCESS;
}

int FakeElevacion::MessageBoxA(const std::string& texto, const std::string& titulo, std::uint32_t estilo) {
  llamadas.push_back("MessageBoxA");
  mensajes.push_back({texto, titulo, estilo});
  return 1;  // IDOK
}

}  // namespace calverin::fakes
