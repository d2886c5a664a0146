/*
 * Decides whether start-up may go on, looking first at the text of the program's own folder and
 * then at its rights. The path tests work on the characters alone and ask nothing of the disk or
 * the network. They rest on small helpers that recognise a separator, a drive and a long-form
 * prefix. A refused folder shows its message box before false comes back.
 */
#include "system/RutinasInicio.h"

#include <cwctype>

#include "platform/Plataforma.h"
#include "system/RutinasElevacion.h"
#include "system/Texto.h"

namespace calverin {

using namespace platform;

namespace {

bool EsBarra(wchar_t c) { return c == L'\\' || c == L'/'; }

// "X:" at the start of the text.
bool EmpiezaConUnidad(const std::wstring& t) { return t.size() >= 2 && std::iswalpha(t[0]) && t[1] == L':'; }

// "\\?\" or "\\.\" at the start: a path that Windows takes as it is.
bool TienePrefijoLargo(const std::wstring& t) {
  return t.size() >= 4 && EsBarra(t[0]) && EsBarra(t[1]) && (t[2] == L'?' || t[2] == L'.') && EsBarra(t[3]);
}

}  // namespace

bool EsCarpetaDeRed(const std::wstring& carpeta) {
  // Either slash counts, so "//servidor/x" is a network path too; "\\?\C:\x" also gets past this
  // line and is told apart below.
  if (carpeta.size() < 2 || !EsBarra(carpeta[0]) || !EsBarra(carpeta[1])) return false;
  // A drive's path after the prefix is local; "\\?\UNC\..." is a share's.
  return !EmpiezaConUnidad(SinPrefijoLargo(carpeta));
}

std::wstring SinPrefijoLargo(const std::wstring& ruta) {
  // The prefix test must come first: it guarantees the four characters that substr(4) skips, and
  // substr throws on a shorter text.
  return TienePrefijoLargo(ruta) && EmpiezaConUnidad(ruta.substr(4)) ? ruta.substr(4) : ruta;
}

bool AseguraCarpetaLocal() {
  const std::wstring carpeta = Sistema().programa->Carpeta();
  if (!EsCarpetaDeRed(carpeta)) return true;
  const std::wstring texto =
      L"Este programa se inici\u00f3 desde una carpeta de la red (" + carpeta +
      L"). Desde ah\u00ed Windows no puede ejecutar los archivos de comandos del respaldo y de la "
      L"restauraci\u00f3n.\r\nCopie la carpeta del programa, con todos sus archivos, a una carpeta de un disco local de "
      L"este equipo (por ejemplo C:\\Calverin) y ejecute el programa desde ah\u00ed. No se hizo ning\u00fan cambio.";
  Sistema().elevacion->MessageBoxA(AAnsi(texto), AAnsi(L"Atenci\u00f3n"),
                                   kMB_OK | static_cast<std::uint32_t>(kMB_ICONERROR));
  return false;
}

// A refused folder stops the && here, so no elevated copy is started from a network path.
bool PuedeIniciar() { return AseguraCarpetaLocal() && AseguraAdministrador(); }

}  // namespace calverin
