// The installer watch: open a package and wait for its wizard windows, by
// their captions, to come up and close again; Timer2 counts the wait.
#include "platform/Plataforma.h"
#include "system/Bitacora.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {

using platform::Sistema;

namespace {
constexpr float kLimiteSegundos = 45.0f;  // reached at the 90th tick
constexpr float kSegundosPorTick = 0.5f;
}  // namespace

bool frmCalverin::InstalaYEspera(const std::wstring& paquete, const std::wstring& titulo1,
                                 const std::wstring& titulo2, bool conAviso) {
  auto& ventana = *Sistema().ventana;
  if (!ExisteArchivo(paquete)) {
    if (conAviso) ventana.MuestraMensaje(L"No se encuentra el instalador '" + paquete +
                               L"' en la carpeta del programa.\r\nProceso detenido",
                           platform::kMB_ICONERROR, L"Atenci\u00f3n");
    return false;
  }
  VentanaEncontrada = false;
  // An installer started by an earlier press that is still on its way (a
  // slow machine) is waited for, never started a second time.
  if (!(instalador_ != 0 && paqueteInstalador_ == paquete && SigueEnMarcha(instalador_))) {
    SueltaInstalador();
    instalador_ = AbreYConserva(paquete, ventana.Handle());
    paqueteInstalador_ = paquete;
  } else {
    AnotaBitacora(L"El instalador '" + paquete + L"' abierto antes todav\u00eda se est\u00e1 iniciando: se espera su "
                  L"ventana");
  }
  TituloVentana = titulo1;
  EsperaVentana();
  AnotaVentana(titulo1);
  if (!VentanaEncontrada) {
    ventana.PonTimer2Activo(false);
    ventana.EnfocaVentana();
    if (SigueEnMarcha(instalador_)) {
      // Still starting: its process stays in hand for the next press.
      if (conAviso) ventana.MuestraMensaje(L"El instalador '" + paquete + L"' todav\u00eda se est\u00e1 iniciando: no mostr\u00f3 su "
                                 L"ventana \"" + titulo1 +
                                 L"\" en 45 segundos. Cuando se vea su ventana, pulse Iniciar para seguir con este "
                                 L"paso (el instalador no se abrir\u00e1 otra vez).\r\nProceso detenido",
                             platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n");
      return false;
    }
    // The installer did not start, or failed before its first window: the
    // product is not installed, and the step must not pass for done.
    SueltaInstalador();
    if (conAviso) ventana.MuestraMensaje(L"El instalador '" + paquete + L"' no mostr\u00f3 su ventana \"" + titulo1 +
                               L"\" en 45 segundos. Compruebe que se puede instalar en este equipo y pulse Iniciar "
                               L"para repetir este paso.\r\nProceso detenido",
                           platform::kMB_ICONERROR, L"Atenci\u00f3n");
    return false;
  }
  EsperaCierre();
  AnotaBitacora(L"Ventana del instalador cerrada: \"" + titulo1 + L"\"");
  if (!titulo2.empty()) {
    // The second window may never come (a configuration the user skipped):
    // its wait ends by time, and the step goes on.
    VentanaEncontrada = false;
    TituloVentana = titulo2;
    EsperaVentana();
    AnotaVentana(titulo2);
    const bool vista = VentanaEncontrada;
    EsperaCierre();
    if (vista) AnotaBitacora(L"Ventana del instalador cerrada: \"" + titulo2 + L"\"");
  }
  SueltaInstalador();
  ventana.EnfocaVentana();
  return true;
}

// The wait for an installer's window, in the log: seen, or not within the
// wait.
void frmCalverin::AnotaVentana(const std::wstring& titulo) {
  if (VentanaEncontrada) {
    AnotaBitacora(L"Ventana del instalador vista: \"" + titulo + L"\"");
  } else {
    AnotaBitacora(L"La ventana del instalador \"" + titulo + L"\" no apareci\u00f3 en " +
                  std::to_wstring(static_cast<int>(kLimiteSegundos)) + L" segundos");
  }
}

void frmCalverin::SueltaInstalador() {
  CierraProceso(instalador_);
  instalador_ = 0;
  paqueteInstalador_.clear();
}

// Waits until a tick has found the window, or for 90 ticks. Each turn waits for
// the window's next event (a tick comes every 500 ms), so the wait does not
// keep the processor busy.
void frmCalverin::EsperaVentana() {
  auto& ventana = *Sistema().ventana;
  Segundos = 0.0f;
  ventana.PonTimer2Activo(true);
  do {
    ventana.EsperaEventos();
  } while (!VentanaEncontrada && Segundos < kLimiteSegundos);
}

// Waits until a tick no longer finds the window, then stops the ticks. The
// first turn only handles the events already pending, so a watch whose window
// never came up ends at once; the turns after it wait for the next event.
void frmCalverin::EsperaCierre() {
  auto& ventana = *Sistema().ventana;
  ventana.CedeEventos();
  while (VentanaEncontrada) ventana.EsperaEventos();
  ventana.PonTimer2Activo(false);
}

void frmCalverin::VigilaVentana() {
  Segundos += kSegundosPorTick;
  VentanaEncontrada = BuscaVentana(TituloVentana) != 0;
}

}  // namespace calverin
