#include "fakes/FakeVentana.h"

#include "platform/Formulario.h"

namespace calverin::fakes {

using platform::Control;

// Every control as the window's table makes it.
FakeVentana::FakeVentana() {
  for (const platform::ControlFormulario& fila : platform::ControlesFormulario()) {
    Propiedades& p = p_[fila.id];
    p.texto = fila.texto;
    p.visible = fila.visible;
    p.habilitado = fila.habilitado;
    p.negrita = fila.letra.negrita;
    p.puntos = fila.letra.puntos;
  }
}

const FakeVentana::Propiedades& FakeVentana::Prop(Control c) const {
  static const Propiedades kNinguna{};
  auto it = p_.find(c);
  return it == p_.end() ? kNinguna : it->second;
}

void FakeVentana::MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) {
  mensajes.push_back({texto, estilo, titulo});
  if (alMostrarMensaje) alMostrarMensaje(mensajes.back());
}

bool FakeVentana::Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) {
  bool si = false;
  if (!respuestas.empty()) {
    si = respuestas.front();
    respuestas.pop_front();
  }
  mensajes.push_back({texto, estilo, titulo, true, si});
  if (alMostrarMensaje) alMostrarMensaje(mensajes.back());
  return si;
}

void FakeVentana::CedeEventos() {
  ++cesiones;
  if (alCeder) alCeder();
}

void FakeVentana::EsperaEventos() {
  ++esperas;
  if (alCeder) alCeder();
}

void FakeVentana::Descarga() {
  ++descargas;
  if (eventos) eventos->AlDescargar();
  throw ProgramaTerminado{};
}

void FakeVentana::PulsaCasilla(int paso) {
  Control c = platform::chkUnistal(paso);
  if (!Prop(c).habilitado) return;
  p_[c].marca = p_[c].marca ? 0 : 1;
  if (eventos) eventos->AlPulsarPaso(static_cast<std::int16_t>(paso));
}

bool FakeVentana::PideClave(std::wstring& clave, std::wstring& confirmacion) {
  ++dialogosClave;
  if (alPedirClave) alPedirClave();
  RespuestaClave r{false, L"", L""};
  if (!respuestasClave.empty()) {
    r = respuestasClave.front();
    respuestasClave.pop_front();
  }
  clave = r.acepta ? r.clave : std::wstring();
  confirmacion = r.acepta ? r.confirmacion : std::wstring();
  return r.acepta;
}

}  // namespace calverin::fakes
