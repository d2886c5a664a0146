// The installer watch: open a package and wait for its wizard windows, by
// their captions, to come up and close again; Timer2 counts the wait.
#include "platform/Plataforma.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {

using platform::Sistema;

namespace {
constexpr float kLimiteSegundos = 45.0f;  // reached at the 90th tick
constexpr float kSegundosPorTick = 0.5f;
}  // namespace

void frmCalverin::InstalaYEspera(const std::wstring& paquete, const std::wstring& titulo1,
                                 const std::wstring& titulo2) {
  if (!ExisteArchivo(paquete)) return;
  auto& ventana = *Sistema().ventana;
  VentanaEncontrada = false;
  AbreDocumento(paquete, ventana.Handle());
  TituloVentana = titulo1;
  EsperaVentana();
  EsperaCierre();
  if (!titulo2.empty()) {
    VentanaEncontrada = false;
    TituloVentana = titulo2;
    EsperaVentana();
    EsperaCierre();
  }
  ventana.EnfocaVentana();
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
