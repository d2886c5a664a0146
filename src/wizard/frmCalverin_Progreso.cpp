// The migration's progress as the window shows it: the status label Label1,
// whose tag keeps the fixed first line, the progress bar under it, and the
// hourglass.
#include "wizard/frmCalverin.h"

namespace calverin {

using platform::Control;

namespace {

platform::Ventana& Vent() { return *platform::Sistema().ventana; }

}  // namespace

// The bar goes with the status: out of view when the status is.
void frmCalverin::MuestraEstado(bool visible) {
  Vent().PonVisible(Control::Label1, visible);
  if (!visible) PonBarra(-1);
}

// The bar takes its share before it comes into view, so that it never shows
// the last step's.
void frmCalverin::PonBarra(int porcentaje) {
  if (porcentaje < 0) {
    Vent().PonVisible(Control::barProgreso, false);
    return;
  }
  Vent().PonPosicion(Control::barProgreso, porcentaje);
  Vent().PonVisible(Control::barProgreso, true);
}

void frmCalverin::PonEstado(const std::wstring& texto) { Vent().PonTexto(Control::Label1, texto); }

// The caption as the label holds it, which is what the count goes under.
void frmCalverin::FijaEncabezado() { Vent().PonEtiqueta(Control::Label1, Vent().Texto(Control::Label1)); }

void frmCalverin::PonCuenta(const std::wstring& cuenta) {
  Vent().PonTexto(Control::Label1, Vent().Etiqueta(Control::Label1) + L"\r\n" + cuenta);
}

void frmCalverin::PonEspera(bool espera) { Vent().PonCursorEspera(espera); }

}  // namespace calverin
