#include "win32/ProgramaWin32.h"

#include <windows.h>

#include <cwctype>
#include <vector>

#include "platform/Error.h"
#include "system/Texto.h"

namespace calverin::win32 {

namespace {

// The full path of the executable, whatever its length.
std::string RutaEjecutable() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string::size_type UltimaBarra(const std::string& ruta) { return ruta.find_last_of("\\/"); }

}  // namespace

std::wstring ProgramaWin32::Carpeta() const {
  const std::string ruta = RutaEjecutable();
  const auto barra = UltimaBarra(ruta);
  if (barra == std::string::npos) return std::wstring();
  std::string carpeta = ruta.substr(0, barra);
  // A drive root keeps its backslash: "C:\".
  if (carpeta.size() == 2 && carpeta[1] == ':') carpeta += '\\';
  return DeAnsi(carpeta);
}

std::wstring ProgramaWin32::NombreEjecutable() const {
  const std::string ruta = RutaEjecutable();
  const auto barra = UltimaBarra(ruta);
  std::string nombre = barra == std::string::npos ? ruta : ruta.substr(barra + 1);
  const auto punto = nombre.find_last_of('.');
  if (punto != std::string::npos) nombre.erase(punto);
  return DeAnsi(nombre);
}

std::string QuitaRutaPrograma(const std::string& linea) {
  std::string::size_type i = linea.find_first_not_of(" \t");
  if (i == std::string::npos) return std::string();
  if (linea[i] == '"') {
    const auto cierre = linea.find('"', i + 1);
    i = cierre == std::string::npos ? linea.size() : cierre + 1;
  } else {
    i = linea.find_first_of(" \t", i);
    if (i == std::string::npos) i = linea.size();
  }
  i = linea.find_first_not_of(" \t", i);
  return i == std::string::npos ? std::string() : linea.substr(i);
}

std::wstring ProgramaWin32::LineaComandos() const {
  const char* linea = GetCommandLineA();
  return linea == nullptr ? std::wstring() : DeAnsi(QuitaRutaPrograma(linea));
}

void ProgramaWin32::CambiaCarpeta(const std::wstring& carpeta) {
  if (!SetCurrentDirectoryA(AAnsi(carpeta).c_str())) LanzaError(76);
  // As the C run-time does, remember the folder as its drive's current one
  // ("=C:"), so that changing back to the drive later returns to it.
  const std::wstring actual = CarpetaActual();
  if (actual.size() >= 2 && actual[1] == L':') {
    const char variable[4] = {'=', static_cast<char>(towupper(actual[0])), ':', '\0'};
    SetEnvironmentVariableA(variable, AAnsi(actual).c_str());
  }
}

void ProgramaWin32::CambiaUnidad(const std::wstring& unidad) {
  if (unidad.empty()) return;
  const wchar_t letra = unidad[0];
  const bool esLetra = (letra >= L'A' && letra <= L'Z') || (letra >= L'a' && letra <= L'z');
  if (!esLetra) LanzaError(68);
  // "X:" alone makes the folder last used on that drive the working folder.
  const char unidadAnsi[3] = {static_cast<char>(letra), ':', '\0'};
  if (!SetCurrentDirectoryA(unidadAnsi)) LanzaError(68);
}

std::wstring ProgramaWin32::CarpetaActual() const {
  const DWORD n = GetCurrentDirectoryA(0, nullptr);
  if (n == 0) return std::wstring();
  std::vector<char> buffer(n + 1);
  const DWORD escritos = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
  if (escritos == 0 || escritos >= buffer.size()) return std::wstring();
  return DeAnsi(std::string(buffer.data(), escritos));
}

}  // namespace calverin::win32
