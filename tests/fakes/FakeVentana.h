// The window toolkit in memory: every property of every control, the timer,
// the message boxes shown, the yields and the unload.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Ventana.h"

namespace calverin::fakes {

// Thrown by Descarga() after the unload notification: the program has ended.
// Tests catch it where the real program would be gone.
struct ProgramaTerminado {};

struct MensajeMostrado {
  std::wstring texto;
  int estilo;
  std::wstring titulo;
  bool pregunta = false;  // a Yes/No box
  bool si = false;        // its answer
};

class FakeVentana : public platform::Ventana {
 public:
  struct Propiedades {
    std::wstring texto;
    std::wstring etiqueta;
    bool visible = true;
    bool habilitado = true;
    bool negrita = false;
    double puntos = 8.0;
    int marca = 0;
    int posicion = 0;  // a progress bar's, in its range 0 to 100
  };

  // The window as it is created: the controls' settings before the load.
  FakeVentana();

  // The handler of the window's notifications (the wizard).
  platform::EventosVentana* eventos = nullptr;
  // Called at every yield (CedeEventos and EsperaEventos): tests hang a clock
  // or user actions here.
  std::function<void()> alCeder;
  // Called by MuestraMensaje, after recording the box (the user's answer).
  std::function<void(const MensajeMostrado&)> alMostrarMensaje;

  void PonTexto(platform::Control c, const std::wstring& texto) override { p_[c].texto = texto; }
  std::wstring Texto(platform::Control c) const override { return Prop(c).texto; }
  void PonEtiqueta(platform::Control c, const std::wstring& e) override { p_[c].etiqueta = e; }
  std::wstring Etiqueta(platform::Control c) const override { return Prop(c).etiqueta; }
  void PonVisible(platform::Control c, bool v) override { p_[c].visible = v; }
  bool Visible(platform::Control c) const override { return Prop(c).visible; }
  void PonHabilitado(platform::Control c, bool h) override { p_[c].habilitado = h; }
  bool Habilitado(platform::Control c) const override { return Prop(c).habilitado; }
  void PonNegrita(platform::Control c, bool n) override { p_[c].negrita = n; }
  bool Negrita(platform::Control c) const override { return Prop(c).negrita; }
  void PonTamanoLetra(platform::Control c, double pt) override { p_[c].puntos = pt; }
  double TamanoLetra(platform::Control c) const override { return Prop(c).puntos; }
  void PonMarca(platform::Control c, int v) override { p_[c].marca = v; }
  int Marca(platform::Control c) const override { return Prop(c).marca; }
  // As PBM_SETPOS: outside the range, the nearest end.
  void PonPosicion(platform::Control c, int posicion) override {
    p_[c].posicion = posicion < 0 ? 0 : posicion > 100 ? 100 : posicion;
  }
  int Posicion(platform::Control c) const override { return Prop(c).posicion; }

  void PonTimer2Activo(bool a) override { timer2_ = a; }
  bool Timer2Activo() const override { return timer2_; }

  void MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) override;
  // A Yes/No box: recorded as a box, and answered with the next answer the
  // test queued (none left: No, the default button).
  std::deque<bool> respuestas;
  bool Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) override;
  // The password dialog: takes the next answer the test queued (none left:
  // the user cancels).
  struct RespuestaClave {
    bool acepta;
    std::wstring clave;
    std::wstring confirmacion;
  };
  std::deque<RespuestaClave> respuestasClave;
  int dialogosClave = 0;  // times the dialog was shown
  std::function<void()> alPedirClave;  // called as the dialog shows
  bool PideClave(std::wstring& clave, std::wstring& confirmacion) override;
  void CedeEventos() override;
  void EsperaEventos() override;
  void PonCursorEspera(bool espera) override { cursorEspera = espera; }
  void EnfocaVentana() override { ++enfoques; }
  std::uintptr_t Handle() const override { return 0x1234; }
  [[noreturn]] void Descarga() override;

  // What a user does: a click on a step box toggles its tick (when the box
  // is enabled) and notifies the wizard, as the real check box does.
  void PulsaCasilla(int paso);

  // What happened, for the tests.
  std::vector<MensajeMostrado> mensajes;
  int cesiones = 0;       // yields that handled events
  int esperas = 0;        // yields that waited for an event
  int enfoques = 0;       // focus moved to the window
  bool cursorEspera = false;
  int descargas = 0;      // unloads

 private:
  const Propiedades& Prop(platform::Control c) const;
  std::map<platform::Control, Propiedades> p_;
  bool timer2_ = false;
};

}  // namespace calverin::fakes
