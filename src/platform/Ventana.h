// The window toolkit: the one window of the program, its controls, its timer,
// message boxes and the event queue. Texts are wide; the toolkit converts them
// to the ANSI code page at the Windows calls.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

// Controls of the window. The step rows are arrays indexed 0..9.
enum class Control : int {
  Label1 = 1,        // status label
  Label2 = 2,        // fixed notice
  Label3 = 3,        // information label
  cmdProceder = 4,   // "&Iniciar"
  barProgreso = 5,   // the progress bar under Label1
  lblUnistal0 = 100, // + step, 0..9
  chkUnistal0 = 200, // + step, 0..9
};
constexpr int kPasos = 10;
inline Control lblUnistal(int i) { return static_cast<Control>(100 + i); }
inline Control chkUnistal(int i) { return static_cast<Control>(200 + i); }
inline bool EsEtiquetaPaso(Control c) { int v = static_cast<int>(c); return v >= 100 && v < 100 + kPasos; }
inline bool EsCasillaPaso(Control c) { int v = static_cast<int>(c); return v >= 200 && v < 200 + kPasos; }
inline int IndicePaso(Control c) { return static_cast<int>(c) % 100; }

// Message box icons.
constexpr int kMB_ICONERROR = 16;
constexpr int kMB_ICONEXCLAMATION = 48;
constexpr int kMB_ICONINFORMATION = 64;

// The window's notifications, handled by the wizard. The toolkit calls them
// on the window's thread, one at a time.
class EventosVentana {
 public:
  virtual ~EventosVentana() = default;
  virtual void AlCargar() = 0;              // once, before the window is shown
  virtual void AlActivar() = 0;             // at every activation
  virtual void AlDescargar() = 0;           // the window is being unloaded
  virtual void AlPulsarPaso(std::int16_t indice) = 0;  // click of chkUnistal(i)
  virtual void AlPulsarIniciar() = 0;       // click of cmdProceder
  virtual void AlCumplirTimer2() = 0;       // tick of Timer2
};

class Ventana {
 public:
  virtual ~Ventana() = default;

  // Caption of a label, check box or button.
  virtual void PonTexto(Control c, const std::wstring& texto) = 0;
  virtual std::wstring Texto(Control c) const = 0;
  // Tag text of a label (kept, never shown).
  virtual void PonEtiqueta(Control c, const std::wstring& etiqueta) = 0;
  virtual std::wstring Etiqueta(Control c) const = 0;
  virtual void PonVisible(Control c, bool visible) = 0;
  virtual bool Visible(Control c) const = 0;
  virtual void PonHabilitado(Control c, bool habilitado) = 0;
  virtual bool Habilitado(Control c) const = 0;
  // Font of a label: bold and size in points.
  virtual void PonNegrita(Control c, bool negrita) = 0;
  virtual bool Negrita(Control c) const = 0;
  virtual void PonTamanoLetra(Control c, double puntos) = 0;
  virtual double TamanoLetra(Control c) const = 0;
  // Tick of a check box: 0 unticked, 1 ticked.
  virtual void PonMarca(Control c, int valor) = 0;
  virtual int Marca(Control c) const = 0;
  // Position of the progress bar, in its range 0 to 100 (the common control's
  // own, never changed): a position outside it is set to the nearest end, as
  // PBM_SETPOS does.
  virtual void PonPosicion(Control c, int posicion) = 0;
  virtual int Posicion(Control c) const = 0;

  // Timer2: 500 ms periodic timer.
  virtual void PonTimer2Activo(bool activo) = 0;
  virtual bool Timer2Activo() const = 0;

  // A modal message box with one OK button; estilo is one of the kMB_ICON*.
  virtual void MuestraMensaje(const std::wstring& texto, int estilo,
                              const std::wstring& titulo) = 0;
  // A modal message box with the buttons Yes and No, No the default (Enter
  // answers No); estilo is one of the kMB_ICON*. True for Yes.
  virtual bool Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) = 0;
  // The password dialog of the window, modal: the password that root will
  // have on the other machines, and its confirmation, both typed masked.
  // "Aceptar" returns true with what was typed in the two fields; "Cancelar"
  // (or Esc, or the close button) returns false with both empty. The dialog
  // keeps no copy of what was typed.
  virtual bool PideClave(std::wstring& clave, std::wstring& confirmacion) = 0;
  // Handles the window's pending events, then returns.
  virtual void CedeEventos() = 0;
  // Waits until at least one event comes (while Timer2 runs, one comes every
  // 500 ms), then handles the pending events: a yield for loops that wait for
  // something without burning the processor.
  virtual void EsperaEventos() { CedeEventos(); }
  // The hourglass cursor on (true) or the normal cursor (false).
  virtual void PonCursorEspera(bool espera) = 0;
  // Moves the keyboard focus to the window.
  virtual void EnfocaVentana() = 0;
  // The window's handle, for calls that want an owner window.
  virtual std::uintptr_t Handle() const = 0;
  // Unloads the window: runs the unload notification and ends the program at
  // once. Never returns to the caller.
  [[noreturn]] virtual void Descarga() = 0;
};

}  // namespace calverin::platform
