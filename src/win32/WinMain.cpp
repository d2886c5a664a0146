// The program's entry point: the real Windows behind the ports, and the
// wizard's window, which the program lives in until it is unloaded.
#include <windows.h>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/RutinasElevacion.h"
#include "win32/ArchivosWin32.h"
#include "win32/BaseDatosWin32.h"
#include "win32/ElevacionWin32.h"
#include "win32/InstaladorOdbcWin32.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/PerfilWin32.h"
#include "win32/ProcesosWin32.h"
#include "win32/ProgramaWin32.h"
#include "win32/RegionalWin32.h"
#include "win32/RegistroWin32.h"
#include "win32/ReinicioWin32.h"
#include "win32/VentanaWin32.h"
#include "wizard/frmCalverin.h"

namespace {

using namespace calverin;

// The restart calls, which tell the window before a forced restart: Windows
// sends no end-session messages then, but Wine does, and the window must not
// unload on them (the unload would withdraw the auto-start value that brings
// the program back after the restart).
class ReinicioAvisado final : public platform::Reinicio {
 public:
  bool GetVersionExA(platform::OSVERSIONINFOA_& info) override { return real_.GetVersionExA(info); }
  platform::Manejador GetCurrentProcess() override { return real_.GetCurrentProcess(); }
  bool OpenProcessToken(platform::Manejador proceso, std::uint32_t acceso, platform::Manejador& token) override {
    return real_.OpenProcessToken(proceso, acceso, token);
  }
  bool LookupPrivilegeValueA(const std::string& sistema, const std::string& nombre,
                             platform::LUID_& luid) override {
    return real_.LookupPrivilegeValueA(sistema, nombre, luid);
  }
  bool AdjustTokenPrivileges(platform::Manejador token, bool desactivarTodos,
                             const platform::TOKEN_PRIVILEGES_1& nuevo, std::uint32_t longitud,
                             platform::TOKEN_PRIVILEGES_1* anterior, std::uint32_t* longitudDevuelta) override {
    return real_.AdjustTokenPrivileges(token, desactivarTodos, nuevo, longitud, anterior, longitudDevuelta);
  }
  bool ExitWindowsEx(std::uint32_t opciones, std::uint32_t reservado) override {
    const bool forzado = (opciones & platform::kEWX_FORCE) != 0;
    if (forzado) win32::VentanaWin32::AnunciaReinicioForzado();
    const bool hecho = real_.ExitWindowsEx(opciones, reservado);
    if (forzado && !hecho) win32::VentanaWin32::CancelaReinicioForzado();
    return hecho;
  }
  bool CloseHandle(platform::Manejador h) override { return real_.CloseHandle(h); }

 private:
  win32::ReinicioWin32 real_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE, LPSTR, int) {

  win32::PaginaCodigosWin32 paginaCodigos;
  win32::PerfilWin32 perfil;
  win32::RegistroWin32 registro;
  win32::ProgramaWin32 programa;
  ReinicioAvisado reinicio;
  win32::ArchivosWin32 archivos;
  win32::ProcesosWin32 procesos;
  win32::BaseDatosWin32 baseDatos;
  win32::RegionalWin32 regional;
  win32::InstaladorOdbcWin32 instaladorOdbc;
  win32::ElevacionWin32 elevacion;

  platform::Plataforma p;
  p.paginaCodigos = &paginaCodigos;
  p.perfil = &perfil;
  p.registro = &registro;
  p.programa = &programa;
  p.reinicio = &reinicio;
  p.archivos = &archivos;
  p.procesos = &procesos;
  p.baseDatos = &baseDatos;
  p.regional = &regional;
  p.instaladorOdbc = &instaladorOdbc;
  p.elevacion = &elevacion;
  platform::InstalaPlataforma(p);

  // Administrator rights first, before the window's load writes the settings
  // file and the auto-start value: without them the program has started
  // itself again elevated, or said why it cannot go on, and ends here having
  // changed nothing.
  if (!AseguraAdministrador()) return 0;

  frmCalverin formulario;
  try {
    win32::VentanaWin32 ventana(instancia, formulario);
    p.ventana = &ventana;
    platform::InstalaPlataforma(p);

    // The program ends inside: the unload ends the process.
    return ventana.Ejecuta();
  } catch (const ErrorEjecucion& e) {
    // The window could not be created: there is nothing to run in.
    MessageBoxA(nullptr, "No se pudo crear la ventana del programa.", "Calverin", MB_OK | MB_ICONERROR);
    return e.Numero();
  }
}
