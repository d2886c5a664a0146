// The migration's progress as the window shows it: the status label Label1,
// whose tag keeps the fixed first line, and the hourglass.
#include "wizard/frmCalverin.h"

namespace calverin {

using platform::Control;

namespace {

platform::Ventana& Vent() { return *platform::Sistema().ventana; }

}  // namespace

void frmCalverin::MuestraEstado(bool visible) { Vent().PonVisible(Control::Label1, visible); }

void frmCalverin::PonEstado(const std::wstring& texto) { Vent().PonTexto(Control::Label1, texto); }

// The caption as the label holds it, which is what the count goes under.
void frmCalverin::FijaEncabezado() { Vent().PonEtiqueta(Control::Label1, Vent().Texto(Control::Label1)); }

void frmCalverin::PonCuenta(const std::wstring& cuenta) {
  Vent().PonTexto(Control::Label1, Vent().Etiqueta(Control::Label1) + L"\r\n" + cuenta);
}

void frmCalverin::PonEspera(bool espera) { Vent().PonCursorEspera(espera); }

}  // namespace calverin
