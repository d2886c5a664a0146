#include "migration/Scripts.h"

#include <cstdint>
#include <vector>

#include "migration/Hallazgos.h"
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

// Writes a script into the program's folder: "@echo off", then its lines.
void EscribeScript(const std::wstring& nombre, std::vector<std::wstring> lineas) {
  lineas.insert(lineas.begin(), L"@echo off");
  EscribeLote(EnCarpetaPrograma(nombre), lineas);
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
                {L"\"" + CarpetaEnScript(rutaBin) + L"mysqldump\" --all-databases --force >" + kArchivoRespaldo});
  return true;
}

bool CreaRestaura() {
  const std::wstring location = LeeRegistro(productos::kClaveServidorNuevo, L"Location", platform::kHKEY_LOCAL_MACHINE);
  if (!ValorParaScript(location, L"'Location' de la clave del registro HKEY_LOCAL_MACHINE\\" +
                                    std::wstring(productos::kClaveServidorNuevo))) {
    return false;
  }
  const std::wstring cliente = L"\"" + CarpetaEnScript(location + L"Bin\\") + L"mysql\" --user=root ";
  const std::wstring paquete = std::to_wstring(kPaqueteRestauracion);
  // The session's max_allowed_packet is read-only from 5.1.31 on: the global
  // one, raised by a first connection, is what the next connection starts
  // with. The 5.1 client has no --init-command (its options, client/mysql.cc,
  // gain it in 5.5): the session's rules go first in --execute, and the dump
  // follows through the client's own "source" in the same session. --execute
  // turns off a --force given before it (get_one_option, case 'e'), so
  // --force comes after it.
  EscribeScript(L"restaura.bat",
                {cliente + L"--execute=\"SET GLOBAL max_allowed_packet=" + paquete + L"\"",
                 cliente + L"--default-character-set=latin1 --max_allowed_packet=" + paquete +
                     L" --execute=\"SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO,ALLOW_INVALID_DATES', "
                     L"character_set_server=latin1; source " + kArchivoRespaldo + L";\" --force"});
  return true;
}

}  // namespace calverin
