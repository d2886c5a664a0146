#include "fakes/FakeVentana.h"

namespace calverin::fakes {

using platform::Control;

FakeVentana::FakeVentana() {
  for (Control c : {Control::Label1, Control::Label2, Control::Label3, Control::cmdProceder}) p_[c];
  p_[Control::Label1].visible = false;
  p_[Control::Label2].puntos = 9.75;
  p_[Control::Label3].puntos = 9.75;
  p_[Control::Label2].texto = L"Las demás aplicaciones deberán estar cerradas, para proceder o continuar";
  p_[Control::cmdProceder].texto = L"&Iniciar";
  static const wchar_t* const kPasos[platform::kPasos] = {
      L"Respaldar base de datos",  L"Verificar respaldo",         L"Desinstalar MyODBC 3.51.06",
      L"Desinstalar MySQL 4.0.16", L"Reiniciar Windows",          L"Instalar MySQL 5.1",
      L"MySQL Administrator",      L"Instalar MyODBC 3.51.27",    L"Restaurar bases de datos",
      L"Restaurar carpetas de reportes/imágenes"};
  for (int i = 0; i < platform::kPasos; ++i) {
    p_[platform::lblUnistal(i)].texto = kPasos[i];
    p_[platform::chkUnistal(i)].habilitado = false;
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
