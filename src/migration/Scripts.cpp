#include "migration/Scripts.h"

#include <cstdint>

#include "migration/Productos.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/Cadenas.h"
#include "system/RutinasIni.h"

namespace calverin {

using platform::Sistema;

namespace {

// The settings file, in the program's folder, that start-up reads "Ruta BIN"
// from.
constexpr const wchar_t* kArchivoIni = L"Calverin.ini";

// A folder value with a control character in it (a line break above all)
// would put lines of its own into the script, and the batch interpreter would
// run them as commands: such a value is refused.
bool TieneCaracteresDeControl(const std::wstring& valor) {
  for (wchar_t c : valor) {
    if (static_cast<std::uint32_t>(c) < 32) return true;
  }
  return false;
}

// Tells the user which value to correct; cual names it and where it comes from.
void AvisaCaracteresDeControl(const std::wstring& cual) {
  Sistema().ventana->MuestraMensaje(
      L"El valor " + cual + L" contiene caracteres de control; corríjalo antes de continuar.",
      platform::kMB_ICONERROR, L"Atención");
}

// Writes the two lines of a script into the program's folder. The file is
// closed whatever happens; an error passes on after that.
void EscribeScript(const std::wstring& nombre, const std::wstring& linea2) {
  ArchivosNumerados& fs = Numerados();
  const std::int16_t f = fs.ArchivoLibre();
  fs.Abre(f, EnCarpetaPrograma(nombre), ModoArchivo::Salida);
  try {
    fs.EscribeLinea(f, L"@echo off");
    fs.EscribeLinea(f, linea2);
  } catch (const ErrorEjecucion&) {
    fs.Cierra(f);
    throw;
  }
  fs.Cierra(f);
}

}  // namespace

std::wstring CarpetaEnScript(const std::wstring& carpeta) {
  std::wstring r;
  for (wchar_t c : carpeta) {
    if (c == L'"') continue;
    r += c;
    if (c == L'%') r += L'%';
  }
  return r;
}

bool CreaRespalda(const std::wstring& rutaBin) {
  if (TieneCaracteresDeControl(rutaBin)) {
    AvisaCaracteresDeControl(L"'Ruta BIN' del archivo " + EnCarpetaPrograma(kArchivoIni));
    return false;
  }
  EscribeScript(L"respalda.bat",
                L"\"" + CarpetaEnScript(rutaBin) + L"mysqldump\" --all-databases --force >" + kArchivoRespaldo);
  return true;
}

bool CreaRestaura() {
  const std::wstring location = LeeRegistro(productos::kClaveServidorNuevo, L"Location", platform::kHKEY_LOCAL_MACHINE);
  if (TieneCaracteresDeControl(location)) {
    AvisaCaracteresDeControl(L"'Location' de la clave del registro HKEY_LOCAL_MACHINE\\" +
                             std::wstring(productos::kClaveServidorNuevo));
    return false;
  }
  const std::wstring bin = location + L"Bin\\";
  EscribeScript(L"restaura.bat", L"\"" + CarpetaEnScript(bin) + L"mysql\" --force --user=root <" + kArchivoRespaldo);
  return true;
}

}  // namespace calverin
