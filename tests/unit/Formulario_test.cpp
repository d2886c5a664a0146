// The window's table of controls: what the real window and the in-memory one
// are both made from.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/FakeVentana.h"
#include "platform/Formulario.h"

namespace calverin {
namespace {

using platform::ClaseControl;
using platform::Control;
using platform::ControlesFormulario;
using platform::ControlFormulario;

bool Solapan(const platform::Rectangulo& a, const platform::Rectangulo& b) {
  return a.x < b.x + b.ancho && b.x < a.x + a.ancho && a.y < b.y + b.alto && b.y < a.y + a.alto;
}

// Creation order is the keyboard focus order: the step boxes, then the start
// button (the labels and the progress bar take no focus).
TEST(Formulario, CadaControlUnaVezEnElOrdenDeCreacion) {
  std::vector<Control> esperado = {Control::Label2, Control::Label3};
  for (int i = 0; i < platform::kPasos; ++i) esperado.push_back(platform::lblUnistal(i));
  for (int i = 0; i < platform::kPasos; ++i) esperado.push_back(platform::chkUnistal(i));
  esperado.push_back(Control::Label1);
  esperado.push_back(Control::barProgreso);
  esperado.push_back(Control::cmdProceder);

  std::vector<Control> filas;
  for (const ControlFormulario& c : ControlesFormulario()) filas.push_back(c.id);
  EXPECT_EQ(filas, esperado);
}

TEST(Formulario, ClasesDeLosControles) {
  for (const ControlFormulario& c : ControlesFormulario()) {
    const ClaseControl esperada = platform::EsCasillaPaso(c.id)   ? ClaseControl::Casilla
                                  : c.id == Control::cmdProceder ? ClaseControl::Boton
                                  : c.id == Control::barProgreso ? ClaseControl::Barra
                                                                  : ClaseControl::Etiqueta;
    EXPECT_EQ(c.clase, esperada) << static_cast<int>(c.id);
    EXPECT_EQ(c.predeterminado, c.id == Control::cmdProceder) << static_cast<int>(c.id);
    EXPECT_EQ(c.ajustaAlTexto, platform::EsEtiquetaPaso(c.id)) << static_cast<int>(c.id);
  }
}

// The progress bar: under the status label, as wide and from the same left
// edge, hidden until a long step shows it.
TEST(Formulario, BarraBajoLaEtiquetaDeEstado) {
  const ControlFormulario* label1 = nullptr;
  const ControlFormulario* barra = nullptr;
  for (const ControlFormulario& c : ControlesFormulario()) {
    if (c.id == Control::Label1) label1 = &c;
    if (c.id == Control::barProgreso) barra = &c;
  }
  ASSERT_TRUE(label1 && barra);
  EXPECT_EQ(barra->lugar.x, label1->lugar.x);
  EXPECT_EQ(barra->lugar.ancho, label1->lugar.ancho);
  EXPECT_GE(barra->lugar.y, label1->lugar.y + label1->lugar.alto);
  EXPECT_FALSE(barra->visible);
  fakes::FakeVentana v;
  EXPECT_FALSE(v.Visible(Control::barProgreso));
  EXPECT_EQ(v.Posicion(Control::barProgreso), 0);
}

// PBM_SETPOS: "If wParam is outside the range of the control, the position is
// set to the closest boundary" (Microsoft's page of the message); the range
// is the control's default, 0 to 100.
TEST(Formulario, PosicionDeLaBarraDentroDeSuIntervalo) {
  const struct {
    int puesta, leida;
  } casos[] = {{0, 0}, {1, 1}, {37, 37}, {99, 99}, {100, 100}, {101, 100}, {250, 100}, {-1, 0}, {-40, 0}};
  fakes::FakeVentana v;
  for (const auto& c : casos) {
    v.PonPosicion(Control::barProgreso, c.puesta);
    EXPECT_EQ(v.Posicion(Control::barProgreso), c.leida) << c.puesta;
  }
}

// Every control inside the client area; the caption and the box of a step on
// the same row; no two controls on the same place.
TEST(Formulario, LugaresDentroDelAreaYSinSolaparse) {
  const auto& filas = ControlesFormulario();
  for (const ControlFormulario& c : filas) {
    EXPECT_GE(c.lugar.x, 0);
    EXPECT_GE(c.lugar.y, 0);
    EXPECT_LE(c.lugar.x + c.lugar.ancho, platform::kAnchoClienteFormulario) << static_cast<int>(c.id);
    EXPECT_LE(c.lugar.y + c.lugar.alto, platform::kAltoClienteFormulario) << static_cast<int>(c.id);
    EXPECT_GT(c.lugar.alto, 0) << static_cast<int>(c.id);
    // Only a caption fitted to its text may leave its width to the text.
    if (!c.ajustaAlTexto) {
      EXPECT_GT(c.lugar.ancho, 0) << static_cast<int>(c.id);
    }
  }
  for (std::size_t i = 0; i < filas.size(); ++i) {
    for (std::size_t j = i + 1; j < filas.size(); ++j) {
      EXPECT_FALSE(Solapan(filas[i].lugar, filas[j].lugar))
          << static_cast<int>(filas[i].id) << " and " << static_cast<int>(filas[j].id);
    }
  }
  for (int i = 0; i < platform::kPasos; ++i) {
    const ControlFormulario* etiqueta = nullptr;
    const ControlFormulario* casilla = nullptr;
    for (const ControlFormulario& c : filas) {
      if (c.id == platform::lblUnistal(i)) etiqueta = &c;
      if (c.id == platform::chkUnistal(i)) casilla = &c;
    }
    ASSERT_TRUE(etiqueta && casilla) << i;
    EXPECT_EQ(etiqueta->lugar.y, 1800 + 480 * i);
    EXPECT_EQ(casilla->lugar.y, etiqueta->lugar.y);
    EXPECT_LT(etiqueta->lugar.x, casilla->lugar.x);
    EXPECT_EQ(etiqueta->texto, platform::TextoPaso(i));
  }
}

TEST(Formulario, TextosDePasosDistintosYNoVacios) {
  std::set<std::wstring> vistos;
  for (int i = 0; i < platform::kPasos; ++i) {
    EXPECT_FALSE(platform::TextoPaso(i).empty()) << i;
    EXPECT_TRUE(vistos.insert(platform::TextoPaso(i)).second) << i;
  }
  EXPECT_THROW(platform::TextoPaso(platform::kPasos), std::out_of_range);
}

// The in-memory window starts as the table says, control by control.
TEST(Formulario, LaVentanaEnMemoriaNaceComoLaTabla) {
  fakes::FakeVentana v;
  for (const ControlFormulario& c : ControlesFormulario()) {
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(v.Texto(c.id), c.texto);
    EXPECT_EQ(v.Visible(c.id), c.visible);
    EXPECT_EQ(v.Habilitado(c.id), c.habilitado);
    EXPECT_EQ(v.Negrita(c.id), c.letra.negrita);
    EXPECT_DOUBLE_EQ(v.TamanoLetra(c.id), c.letra.puntos);
    EXPECT_EQ(v.Marca(c.id), 0);
    EXPECT_TRUE(v.Etiqueta(c.id).empty());
  }
  // What start-up relies on: Label1 hidden, the step boxes disabled, the
  // notices in their larger font.
  EXPECT_FALSE(v.Visible(Control::Label1));
  EXPECT_FALSE(v.Habilitado(platform::chkUnistal(0)));
  EXPECT_DOUBLE_EQ(v.TamanoLetra(Control::Label2), 9.75);
  EXPECT_EQ(v.Texto(Control::cmdProceder), L"&Iniciar");
}

}  // namespace
}  // namespace calverin
