#include "win32/ProcesosWin32.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

namespace calverin::win32 {

static_assert(sizeof(platform::Manejador) == sizeof(HANDLE), "a handle fits the port's number");
static_assert(sizeof(platform::VentanaSO) == sizeof(HWND), "a window handle fits the port's number");
static_assert(platform::kWAIT_OBJECT_0 == WAIT_OBJECT_0 && platform::kWAIT_MENSAJE == WAIT_OBJECT_0 + 1 &&
                  platform::kWAIT_TIMEOUT == WAIT_TIMEOUT && platform::kWAIT_FAILED == WAIT_FAILED &&
                  platform::kINFINITE == INFINITE && platform::kSTILL_ACTIVE == STILL_ACTIVE,
              "the port's answers are Windows' own");

platform::Manejador ProcesosWin32::CreateProcessA(const std::string& lineaComandos, int mostrar) {
  STARTUPINFOA inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = static_cast<WORD>(mostrar);
  PROCESS_INFORMATION proceso{};
  // CreateProcessA may write into the command line.
  std::vector<char> linea(lineaComandos.begin(), lineaComandos.end());
  linea.push_back('\0');
  if (!::CreateProcessA(nullptr, linea.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &proceso)) {
    return 0;
  }
  ::CloseHandle(proceso.hThread);
  return reinterpret_cast<platform::Manejador>(proceso.hProcess);
}

std::uint32_t ProcesosWin32::WaitForSingleObject(platform::Manejador objeto, std::uint32_t milisegundos) {
  return ::WaitForSingleObject(reinterpret_cast<HANDLE>(objeto), milisegundos);
}

std::uint32_t ProcesosWin32::MsgWaitForMultipleObjects(platform::Manejador objeto, std::uint32_t milisegundos) {
  HANDLE manejador = reinterpret_cast<HANDLE>(objeto);
  return ::MsgWaitForMultipleObjectsEx(1, &manejador, milisegundos, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

bool ProcesosWin32::CloseHandle(platform::Manejador objeto) {
  return ::CloseHandle(reinterpret_cast<HANDLE>(objeto)) != 0;
}

bool ProcesosWin32::GetExitCodeProcess(platform::Manejador proceso, std::uint32_t& codigo) {
  DWORD c = 0;
  if (!::GetExitCodeProcess(reinterpret_cast<HANDLE>(proceso), &c)) return false;
  codigo = c;
  return true;
}

platform::VentanaSO ProcesosWin32::FindWindowA(const std::string& titulo) {
  return reinterpret_cast<platform::VentanaSO>(::FindWindowA(nullptr, titulo.c_str()));
}

std::intptr_t ProcesosWin32::ShellExecuteA(platform::VentanaSO propietaria, const std::string& archivo,
                                           const std::string& carpeta, int mostrar) {
  const HINSTANCE r = ::ShellExecuteA(reinterpret_cast<HWND>(propietaria), nullptr, archivo.c_str(), nullptr,
                                      carpeta.c_str(), mostrar);
  return reinterpret_cast<std::intptr_t>(r);
}

platform::Manejador ProcesosWin32::ShellExecuteExA(platform::VentanaSO propietaria, const std::string& archivo,
                                                   const std::string& carpeta, int mostrar, std::intptr_t& instancia) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = reinterpret_cast<HWND>(propietaria);
  info.lpFile = archivo.c_str();
  info.lpDirectory = carpeta.c_str();
  info.nShow = mostrar;
  const BOOL hecho = ::ShellExecuteExA(&info);
  instancia = reinterpret_cast<std::intptr_t>(info.hInstApp);
  if (!hecho) {
    if (instancia > 32) instancia = SE_ERR_NOASSOC;  // failed without saying how
    if (info.hProcess != nullptr) ::CloseHandle(info.hProcess);
    return 0;
  }
  return reinterpret_cast<platform::Manejador>(info.hProcess);
}

}  // namespace calverin::win32
