#include "migration/Scripts.h"

#include <cstdint>

#include "migration/Productos.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/Lotes.h"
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

// A folder value goes into a script only when it can be written there as it
// is: without control characters, and with every character in the code page
// the batch interpreter reads the script in. Otherwise one error box tells
// the user which value to correct (cual names it and where it comes from),
// and the result is false.
bool ValorParaScript(const std::wstring& valor, const std::wstring& cual) {
  if (TieneCaracteresDeControl(valor)) {
    Sistema().ventana->MuestraMensaje(
        L"El valor " + cual + L" contiene caracteres de control; corríjalo antes de continuar.",
        platform::kMB_ICONERROR, L"Atención");
    return false;
  }
  // A character that the code page lacks would reach the script as "?", and
  // the script would name another folder, or none.
  if (const std::wstring fuera = FueraDeLote(valor); !fuera.empty()) {
    std::wstring lista;
    for (wchar_t c : fuera) lista += (lista.empty() ? L"" : L" ") + std::wstring(1, c);
    Sistema().ventana->MuestraMensaje(L"El valor " + cual + L" contiene caracteres que la consola de Windows no admite " +
                                          L"(página de códigos " + std::to_wstring(PaginaDeLote()) + L"): " + lista +
                                          L"\r\nCorríjalo antes de continuar.",
                                      platform::kMB_ICONERROR, L"Atención");
    return false;
  }
  return true;
}

// Writes the two lines of a script into the program's folder.
void EscribeScript(const std::wstring& nombre, const std::wstring& linea2) {
  EscribeLote(EnCarpetaPrograma(nombre), {L"@echo off", linea2});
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
  if (!ValorParaScript(rutaBin, L"'Ruta BIN' del archivo " + EnCarpetaPrograma(kArchivoIni))) return false;
  EscribeScript(L"respalda.bat",
                L"\"" + CarpetaEnScript(rutaBin) + L"mysqldump\" --all-databases --force >" + kArchivoRespaldo);
  return true;
}

bool CreaRestaura() {
  const std::wstring location = LeeRegistro(productos::kClaveServidorNuevo, L"Location", platform::kHKEY_LOCAL_MACHINE);
  if (!ValorParaScript(location, L"'Location' de la clave del registro HKEY_LOCAL_MACHINE\\" +
                                    std::wstring(productos::kClaveServidorNuevo))) {
    return false;
  }
  const std::wstring bin = location + L"Bin\\";
  EscribeScript(L"restaura.bat", L"\"" + CarpetaEnScript(bin) + L"mysql\" --force --user=root <" + kArchivoRespaldo);
  return true;
}

}  // namespace calverin
