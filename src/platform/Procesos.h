// Processes, top-level windows and shell execution, as kernel32, user32 and
// shell32 offer them. Texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

using Manejador = std::uintptr_t;  // a kernel object's handle; 0 is none
using VentanaSO = std::uintptr_t;  // a window's handle; 0 is none

constexpr std::uint32_t kINFINITE = 0xFFFFFFFFu;
constexpr std::uint32_t kWAIT_OBJECT_0 = 0;
// MsgWaitForMultipleObjects on one object: a message came first.
constexpr std::uint32_t kWAIT_MENSAJE = kWAIT_OBJECT_0 + 1;
constexpr std::uint32_t kWAIT_TIMEOUT = 0x102;
constexpr std::uint32_t kWAIT_FAILED = 0xFFFFFFFFu;
// GetExitCodeProcess of a process that has not ended yet.
constexpr std::uint32_t kSTILL_ACTIVE = 259;

constexpr int kSW_SHOWNORMAL = 1;
constexpr int kSW_SHOWMAXIMIZED = 3;

class Procesos {
 public:
  virtual ~Procesos() = default;
  // CreateProcessA(NULL, lineaComandos, NULL, NULL, FALSE, 0, NULL, NULL,
  // startup info with STARTF_USESHOWWINDOW and wShowWindow = mostrar, ...).
  // The program is the command line's first token (in double quotes when it
  // holds blanks); a batch file runs through the command interpreter, as
  // Windows does. Returns the new process's handle (its thread's handle is
  // closed at once), or 0 when nothing was started.
  virtual Manejador CreateProcessA(const std::string& lineaComandos, int mostrar) = 0;
  // kWAIT_OBJECT_0 when the process has ended, kWAIT_TIMEOUT when the
  // milliseconds ran out first, kWAIT_FAILED when no wait could be made.
  virtual std::uint32_t WaitForSingleObject(Manejador objeto, std::uint32_t milisegundos) = 0;
  // MsgWaitForMultipleObjectsEx(1, &objeto, milisegundos, QS_ALLINPUT,
  // MWMO_INPUTAVAILABLE): waits until the process ends, a message for the
  // calling thread's windows is in its queue (one already there counts), or
  // the milliseconds run out. kWAIT_OBJECT_0 when the process has ended (also
  // when a message is waiting too), kWAIT_MENSAJE when a message is waiting,
  // kWAIT_TIMEOUT, or kWAIT_FAILED when no wait could be made. Handles no
  // message itself.
  virtual std::uint32_t MsgWaitForMultipleObjects(Manejador objeto, std::uint32_t milisegundos) = 0;
  virtual bool CloseHandle(Manejador objeto) = 0;
  // GetExitCodeProcess: the code the process ended with (what its program
  // returned, or what ended it gave), or kSTILL_ACTIVE while it runs. False
  // when the handle is not a process's (closed, or none).
  virtual bool GetExitCodeProcess(Manejador proceso, std::uint32_t& codigo) = 0;
  // FindWindowA(NULL, titulo): a top-level window whose caption is exactly
  // titulo, or 0.
  virtual VentanaSO FindWindowA(const std::string& titulo) = 0;
  // ShellExecuteA(propietaria, NULL, archivo, NULL, carpeta, mostrar): opens
  // the file with its default action. Above 32 on success.
  virtual std::intptr_t ShellExecuteA(VentanaSO propietaria, const std::string& archivo,
                                      const std::string& carpeta, int mostrar) = 0;
  // ShellExecuteExA with SEE_MASK_NOCLOSEPROCESS, for the same opening: the
  // handle of the process that Windows started for it (0 when it started
  // none, or the opening failed), and what ShellExecuteA would have returned
  // in instancia (hInstApp: above 32 on success).
  virtual Manejador ShellExecuteExA(VentanaSO propietaria, const std::string& archivo, const std::string& carpeta,
                                    int mostrar, std::intptr_t& instancia) = 0;
};

}  // namespace calverin::platform
