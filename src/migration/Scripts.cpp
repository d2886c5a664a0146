#include "migration/Scripts.h"

#include <cstdint>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/RutinasIni.h"

namespace calverin {

using platform::Archivos;
using platform::Sistema;

namespace {

constexpr const wchar_t* kClaveServidorNuevo = L"Software\\MySQL AB\\MySQL Server 5.1";

// Writes the two lines of a script into the program's folder. The file is
// closed whatever happens; an error passes on after that.
void EscribeScript(const std::wstring& nombre, const std::wstring& linea2) {
  Archivos& fs = *Sistema().archivos;
  const auto& cp = *Sistema().paginaCodigos;
  const std::int16_t f = fs.ArchivoLibre();
  fs.Abre(f, cp.AAnsi(EnCarpetaPrograma(nombre)), Archivos::Modo::Salida);
  try {
    fs.EscribeLinea(f, "@echo off");
    fs.EscribeLinea(f, cp.AAnsi(linea2));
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

void CreaRespalda(const std::wstring& rutaBin) {
  EscribeScript(L"respalda.bat",
                L"\"" + CarpetaEnScript(rutaBin) + L"mysqldump\" --all-databases --force >RespaldoQMV.sql");
}

void CreaRestaura() {
  const std::wstring bin = LeeRegistro(kClaveServidorNuevo, L"Location", platform::kHKEY_LOCAL_MACHINE) + L"Bin\\";
  EscribeScript(L"restaura.bat", L"\"" + CarpetaEnScript(bin) + L"mysql\" --force --user=root <RespaldoQMV.sql");
}

}  // namespace calverin
