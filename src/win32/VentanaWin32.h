// The program's one window over user32: a fixed-size top-level window with
// its labels, step check boxes, default button and Timer2, its controls made
// from the rows of platform/Formulario.h.
//
// Child-window ids are the numbers of platform::Control (Label1 = 1,
// Label2 = 2, Label3 = 3, cmdProceder = 4, lblUnistal(i) = 100 + i,
// chkUnistal(i) = 200 + i), so programs that read the window from outside can
// tell the controls apart. Labels also carry their font in the window property
// kPropiedadLetra, and the main window the state of Timer2 in
// kPropiedadTimer2 (present while the timer runs).
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/Formulario.h"
#include "platform/Ventana.h"

namespace calverin::win32 {

inline constexpr const char* kClaseVentana = "CalverinVentana";
// Font of a control: (pixel height << 16) | (size in hundredths of a point
// << 1) | bold.
inline constexpr const char* kPropiedadLetra = "Calverin.Letra";
inline constexpr const char* kPropiedadTimer2 = "Calverin.Timer2";

class VentanaWin32 final : public platform::Ventana {
 public:
  // Creates the window and its controls, hidden. The notifications go to
  // eventos, which must outlive the window.
  VentanaWin32(HINSTANCE instancia, platform::EventosVentana& eventos);
  ~VentanaWin32() override;
  VentanaWin32(const VentanaWin32&) = delete;
  VentanaWin32& operator=(const VentanaWin32&) = delete;

  // The program's life: the load notification, the window shown in the
  // centre of the screen and activated, then the message loop. The program
  // ends inside it (unload); it returns only if the queue gets WM_QUIT.
  int Ejecuta();

  void PonTexto(platform::Control c, const std::wstring& texto) override;
  std::wstring Texto(platform::Control c) const override;
  void PonEtiqueta(platform::Control c, const std::wstring& etiqueta) override;
  std::wstring Etiqueta(platform::Control c) const override;
  void PonVisible(platform::Control c, bool visible) override;
  bool Visible(platform::Control c) const override;
  void PonHabilitado(platform::Control c, bool habilitado) override;
  bool Habilitado(platform::Control c) const override;
  void PonNegrita(platform::Control c, bool negrita) override;
  bool Negrita(platform::Control c) const override;
  void PonTamanoLetra(platform::Control c, double puntos) override;
  double TamanoLetra(platform::Control c) const override;
  void PonMarca(platform::Control c, int valor) override;
  int Marca(platform::Control c) const override;
  void PonPosicion(platform::Control c, int posicion) override;
  int Posicion(platform::Control c) const override;

  void PonTimer2Activo(bool activo) override;
  bool Timer2Activo() const override { return timer2_; }

  void MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) override;
  bool Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) override;
  bool PideClave(std::wstring& clave, std::wstring& confirmacion) override;
  // Handles every pending message, then returns (a DoEvents).
  void CedeEventos() override;
  // Sleeps until a message comes (at most one Timer2 interval), then handles
  // the pending ones.
  void EsperaEventos() override;
  void PonCursorEspera(bool espera) override;
  void EnfocaVentana() override;
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }
  [[noreturn]] void Descarga() override;

  HWND Hwnd() const { return hwnd_; }

  // Told just before the program restarts Windows by force (true): from then
  // on the end-session messages do not unload the window. Windows sends none
  // on a forced restart; Wine sends them anyway, and the unload must not run
  // (it would withdraw the auto-start value the restart relies on). Told
  // false when the restart was refused: the end-session messages unload again.
  void AvisaReinicioForzado(bool forzado) { reinicioForzado_ = forzado; }

 private:
  struct EstadoControl {
    HWND hwnd = nullptr;
    std::wstring texto;
    std::wstring etiqueta;
    std::string nombreLetra;
    double puntos = 8.0;
    bool negrita = false;
    bool ajustaTamano = false;  // the step captions fit their text
    int altoMinimo = 0;         // twips; the height of a caption fitted to its text
  };

  static LRESULT CALLBACK ProcVentana(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Procesa(UINT msg, WPARAM wp, LPARAM lp);

  void CreaVentana();
  void CreaControles();
  void CreaControl(const platform::ControlFormulario& fila);
  int Px(int twips) const;
  HFONT Letra(const std::string& nombre, double puntos, bool negrita);
  void AplicaLetra(EstadoControl& e);
  void AjustaTamano(EstadoControl& e);
  EstadoControl& Estado(platform::Control c);
  const EstadoControl& Estado(platform::Control c) const;
  void Despacha(MSG& msg);
  void RestauraFoco();
  void Activada(bool minimizada);
  void Centra();
  [[noreturn]] void ErrorNoControlado(std::int32_t numero, const std::wstring& descripcion);

  HINSTANCE instancia_;
  platform::EventosVentana& eventos_;
  HWND hwnd_ = nullptr;
  HWND foco_ = nullptr;  // the control that had the focus when the window lost it
  int dpiX_ = 96;
  int dpiY_ = 96;
  std::map<platform::Control, EstadoControl> controles_;
  std::map<std::tuple<std::string, int, bool>, HFONT> letras_;
  HBRUSH fondoLabel3_ = nullptr;
  bool timer2_ = false;
  bool cursorEspera_ = false;
  bool activada_ = false;
  bool descargando_ = false;
  bool reinicioForzado_ = false;
};

}  // namespace calverin::win32
