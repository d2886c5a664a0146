// A window for the Wine tests of routines that only show message boxes and
// yield: it records the boxes instead of showing them, and counts the yields.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Ventana.h"

namespace calverin::pruebas {

class VentanaAnotadora : public platform::Ventana {
 public:
  struct Mensaje {
    std::wstring texto;
    int estilo;
    std::wstring titulo;
  };
  std::vector<Mensaje> mensajes;
  int cesiones = 0;
  int enfoques = 0;
  // Called at every yield.
  std::function<void()> alCeder;

  void PonTexto(platform::Control c, const std::wstring& t) override { textos_[c] = t; }
  std::wstring Texto(platform::Control c) const override {
    auto it = textos_.find(c);
    return it == textos_.end() ? std::wstring() : it->second;
  }
  void PonEtiqueta(platform::Control, const std::wstring&) override {}
  std::wstring Etiqueta(platform::Control) const override { return std::wstring(); }
  void PonVisible(platform::Control, bool) override {}
  bool Visible(platform::Control) const override { return false; }
  void PonHabilitado(platform::Control, bool) override {}
  bool Habilitado(platform::Control) const override { return true; }
  void PonNegrita(platform::Control, bool) override {}
  bool Negrita(platform::Control) const override { return false; }
  void PonTamanoLetra(platform::Control, double) override {}
  double TamanoLetra(platform::Control) const override { return 8.0; }
  void PonMarca(platform::Control, int) override {}
  int Marca(platform::Control) const override { return 0; }
  void PonPosicion(platform::Control, int) override {}
  int Posicion(platform::Control) const override { return 0; }
  void PonTimer2Activo(bool a) override { timer2_ = a; }
  bool Timer2Activo() const override { return timer2_; }
  void MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) override {
    mensajes.push_back({texto, estilo, titulo});
  }
  // A Yes/No box is recorded and answered No, its default.
  bool Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) override {
    mensajes.push_back({texto, estilo, titulo});
    return false;
  }
  bool PideClave(std::wstring& clave, std::wstring& confirmacion) override {
    clave.clear();
    confirmacion.clear();
    return false;
  }
  void CedeEventos() override {
    ++cesiones;
    if (alCeder) alCeder();
  }
  void PonCursorEspera(bool) override {}
  void EnfocaVentana() override { ++enfoques; }
  std::uintptr_t Handle() const override { return 0; }
  [[noreturn]] void Descarga() override { throw std::logic_error("unload"); }

 private:
  std::map<platform::Control, std::wstring> textos_;
  bool timer2_ = false;
};

}  // namespace calverin::pruebas
