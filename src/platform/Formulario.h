// The window as it is created, as data: its caption, its client area and one
// row per control (where it stands, its caption, its font, whether it is
// visible and enabled). The real window and the in-memory one are both built
// from these rows, so a place or a caption is written only here.
#pragma once
#include <string>
#include <vector>

#include "platform/Ventana.h"

namespace calverin::platform {

// What kind of control a row makes.
enum class ClaseControl {
  Etiqueta,  // a label (static text)
  Casilla,   // a check box without text
  Boton,     // a push button
  Barra,     // a progress bar (the common control), range 0 to 100
};

// A place in twips from the top left corner of the client area. An ancho of
// 0 on a label that fits its text means "as wide as the text".
struct Rectangulo {
  int x = 0;
  int y = 0;
  int ancho = 0;
  int alto = 0;
};

struct LetraControl {
  const char* nombre = "MS Sans Serif";
  double puntos = 8.0;
  bool negrita = false;
};

// How a label draws itself.
enum class Alineacion { Izquierda, Centro };

struct ControlFormulario {
  Control id;
  ClaseControl clase;
  Rectangulo lugar;
  std::wstring texto;
  LetraControl letra;
  bool visible = true;
  bool habilitado = true;
  // Labels: a single-line border, the alignment of the text, and whether the
  // label is as wide (and as tall, at least its row's height) as its text.
  bool borde = false;
  Alineacion alineacion = Alineacion::Izquierda;
  bool ajustaAlTexto = false;
  // Buttons: Enter presses it.
  bool predeterminado = false;
};

// The window's caption and its client area in twips.
inline constexpr const wchar_t* kTituloFormulario = L"Actualizar a MySQL 5.0";
inline constexpr int kAnchoClienteFormulario = 6285;
inline constexpr int kAltoClienteFormulario = 7650;

// The caption of the step row i (0..kPasos-1).
const std::wstring& TextoPaso(int i);

// Every control of the window, in the order it is created, which is also the
// keyboard focus order: Label2, Label3, the step captions, the step boxes,
// Label1, the progress bar under it (never focused), cmdProceder.
const std::vector<ControlFormulario>& ControlesFormulario();

}  // namespace calverin::platform
