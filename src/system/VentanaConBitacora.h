// Rutinas: the window port as the program uses it, with its boxes in the
// run's log (Bitacora.h). Every call goes to the window underneath as it
// came; a message box, a Yes/No box and the password dialog are noted as
// they show (the box's kind, its title and the first line of its text) and
// again with the answer given ("Aceptar", "Sí", "No", "Cancelar"). What is
// typed into the password dialog is never noted.
//
// The program installs it over its real window (WinMain), so that every box
// of every layer is noted at this one place.
#pragma once
#include <cstdlib>

#include "platform/Ventana.h"

namespace calverin {

class VentanaConBitacora final : public platform::Ventana {
 public:
  explicit VentanaConBitacora(platform::Ventana& ventana) : v_(ventana) {}

  void PonTexto(platform::Control c, const std::wstring& t) override { v_.PonTexto(c, t); }
  std::wstring Texto(platform::Control c) const override { return v_.Texto(c); }
  void PonEtiqueta(platform::Control c, const std::wstring& e) override { v_.PonEtiqueta(c, e); }
  std::wstring Etiqueta(platform::Control c) const override { return v_.Etiqueta(c); }
  void PonVisible(platform::Control c, bool b) override { v_.PonVisible(c, b); }
  bool Visible(platform::Control c) const override { return v_.Visible(c); }
  void PonHabilitado(platform::Control c, bool b) override { v_.PonHabilitado(c, b); }
  bool Habilitado(platform::Control c) const override { return v_.Habilitado(c); }
  void PonNegrita(platform::Control c, bool b) override { v_.PonNegrita(c, b); }
  bool Negrita(platform::Control c) const override { return v_.Negrita(c); }
  void PonTamanoLetra(platform::Control c, double p) override { v_.PonTamanoLetra(c, p); }
  double TamanoLetra(platform::Control c) const override { return v_.TamanoLetra(c); }
  void PonMarca(platform::Control c, int m) override { v_.PonMarca(c, m); }
  int Marca(platform::Control c) const override { return v_.Marca(c); }
  void PonPosicion(platform::Control c, int p) override { v_.PonPosicion(c, p); }
  int Posicion(platform::Control c) const override { return v_.Posicion(c); }
  void PonTimer2Activo(bool a) override { v_.PonTimer2Activo(a); }
  bool Timer2Activo() const override { return v_.Timer2Activo(); }

  void MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) override;
  bool Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) override;
  bool PideClave(std::wstring& clave, std::wstring& confirmacion) override;

  void CedeEventos() override { v_.CedeEventos(); }
  void EsperaEventos() override { v_.EsperaEventos(); }
  void PonCursorEspera(bool espera) override { v_.PonCursorEspera(espera); }
  void EnfocaVentana() override { v_.EnfocaVentana(); }
  std::uintptr_t Handle() const override { return v_.Handle(); }
  [[noreturn]] void Descarga() override {
    v_.Descarga();
    std::abort();  // (never reached: the window underneath ends the program)
  }

 private:
  platform::Ventana& v_;
};

}  // namespace calverin
