#include "system/RutinasElevacion.h"

#include <cstring>
#include <string>

#include "platform/Plataforma.h"
#include "system/Texto.h"

namespace calverin {

using namespace platform;

namespace {

Elevacion& Win() { return *Sistema().elevacion; }

const wchar_t kTituloSinPermisos[] = L"Atención";
const wchar_t kTextoSinPermisos[] =
    L"Para actualizar a MySQL 5.0 este programa necesita permisos de administrador. "
    L"Vuelva a iniciarlo y acepte la solicitud de permisos.";

}  // namespace

bool AseguraAdministrador() {
  if (EsAdministrador()) return true;
  if (RelanzaComoAdministrador() != kERROR_SUCCESS) {
    // Nothing has been written yet: the settings file and the auto-start value
    // stay as they were, and the next start (or logon) asks again.
    Win().MessageBoxA(AAnsi(kTextoSinPermisos), AAnsi(kTituloSinPermisos),
                      kMB_OK | static_cast<std::uint32_t>(kMB_ICONERROR));
  }
  return false;
}

bool EsAdministrador() {
  OSVERSIONINFOA_ info;
  std::memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;
  Win().GetVersionExA(info);
  // UAC came with Windows 6 (Vista); a failed call leaves the record zeroed.
  if (info.dwMajorVersion < 6) return true;

  // An answer that cannot be read counts as yes: a relaunch on it could
  // repeat itself at every start, while going on leaves the writes that need
  // the rights to fail as they would anyway.
  Manejador token = 0;
  if (!Win().OpenProcessToken(Win().GetCurrentProcess(), kTOKEN_QUERY, token)) return true;
  TOKEN_ELEVATION_ elevacion{0};
  std::uint32_t devuelta = 0;
  const long error =
      Win().GetTokenInformation(token, kTokenElevation, elevacion, sizeof elevacion, devuelta);
  Win().CloseHandle(token);
  // A Windows 6 that does not know the class (ERROR_INVALID_PARAMETER) has no
  // UAC either.
  if (error != kERROR_SUCCESS) return true;
  return elevacion.TokenIsElevated != 0;
}

long RelanzaComoAdministrador() {
  Programa& programa = *Sistema().programa;
  return Win().ShellExecuteExA("runas", Win().GetModuleFileNameA(), AAnsi(programa.LineaComandos()),
                               AAnsi(programa.CarpetaActual()), kSW_SHOWNORMAL);
}

}  // namespace calverin
