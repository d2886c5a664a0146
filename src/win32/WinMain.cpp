// The program's entry point: the real Windows behind the ports, and the
// wizard's window, which the program lives in until it is unloaded.
#include <windows.h>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Bitacora.h"
#include "system/RutinasInicio.h"
#include "system/VentanaConBitacora.h"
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
#include "win32/RelojWin32.h"
#include "win32/TareasWin32.h"
#include "win32/VentanaWin32.h"
#include "wizard/frmCalverin.h"

using namespace calverin;

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE, LPSTR, int) {

  win32::PaginaCodigosWin32 paginaCodigos;
  win32::PerfilWin32 perfil;
  win32::RegistroWin32 registro;
  win32::ProgramaWin32 programa;
  // The window, once it exists, is told of a forced restart.
  win32::VentanaWin32* ventanaCreada = nullptr;
  win32::ReinicioWin32 reinicio([&ventanaCreada](bool forzado) {
    if (ventanaCreada != nullptr) ventanaCreada->AvisaReinicioForzado(forzado);
  });
  win32::ArchivosWin32 archivos;
  win32::ProcesosWin32 procesos;
  win32::BaseDatosWin32 baseDatos;
  win32::RegionalWin32 regional;
  win32::InstaladorOdbcWin32 instaladorOdbc;
  win32::ElevacionWin32 elevacion;
  win32::RelojWin32 reloj;
  win32::TareasWin32 tareas;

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
  p.reloj = &reloj;
  p.tareas = &tareas;
  platform::GuardaPlataforma puertos(p);

  // A local folder and administrator rights first, before the window's load
  // writes the settings file and the auto-start value: without them the
  // program has started itself again elevated, or said why it cannot go on,
  // and ends here having changed nothing.
  if (!PuedeIniciar()) return 0;

  frmCalverin formulario;
  try {
    win32::VentanaWin32 ventana(instancia, formulario);
    ventanaCreada = &ventana;
    // Every box of every layer goes into the run's log on its way.
    VentanaConBitacora conBitacora(ventana);
    p.ventana = &conBitacora;
    platform::GuardaPlataforma conVentana(p);

    // The program ends inside: the unload ends the process.
    return ventana.Ejecuta();
  } catch (const ErrorEjecucion& e) {
    // The window could not be created: there is nothing to run in.
    AnotaBitacora(L"No se pudo crear la ventana del programa: " + e.Descripcion());
    MessageBoxA(nullptr, "No se pudo crear la ventana del programa.", "Calverin", MB_OK | MB_ICONERROR);
    return e.Numero();
  }
}
