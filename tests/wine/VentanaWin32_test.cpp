// The window adapter over the real user32 (Wine, on the display of the test
// run): the layout, the controls' settings as Windows shows them, the
// notifications from clicks, keys and Timer2, and the yields.
//
// The unload and the close button end the process, so they are driven from
// outside, in the scenarios.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Ventana.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/VentanaWin32.h"
#include "wine/Fixtures.h"

namespace calverin::pruebas {

namespace {

using platform::chkUnistal;
using platform::Control;
using platform::lblUnistal;

// Writes down every notification, in order.
class Diario : public platform::EventosVentana {
 public:
  void AlCargar() override { Anota("cargar"); }
  void AlActivar() override { Anota("activar"); }
  void AlDescargar() override { Anota("descargar"); }
  void AlPulsarPaso(std::int16_t indice) override {
    Anota("paso " + std::to_string(indice) + " marca " + std::to_string(ventana->Marca(chkUnistal(indice))));
  }
  void AlPulsarIniciar() override { Anota("iniciar"); }
  void AlCumplirTimer2() override {
    ++ticks;
    if (!soloTicks) Anota("timer");
  }

  void Anota(const std::string& s) {
    // The window's own visibility when the notification came.
    const bool visible = ventana != nullptr && IsWindowVisible(reinterpret_cast<HWND>(ventana->Handle()));
    entradas.push_back(s + (visible ? "" : " (oculta)"));
  }

  platform::Ventana* ventana = nullptr;
  std::vector<std::string> entradas;
  int ticks = 0;
  bool soloTicks = true;
};

class VentanaWin32Test : public ::testing::Test {
 protected:
  VentanaWin32Test() try : ventana_(GetModuleHandleA(nullptr), diario_) {
    diario_.ventana = &ventana_;
    HDC pantalla = GetDC(nullptr);
    dpiX_ = GetDeviceCaps(pantalla, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(pantalla, LOGPIXELSY);
    ReleaseDC(nullptr, pantalla);
  } catch (const ErrorEjecucion& e) {
    // Said here: GoogleTest reports the error itself only as an unknown
    // exception (it is rethrown at the end of this handler).
    const char* display = std::getenv("DISPLAY");
    ADD_FAILURE() << "the window was not created: error " << e.Numero() << ", " << e.Descripcion()
                  << "; DISPLAY=" << (display != nullptr ? display : "(none)");
  }

  HWND Ventana() const { return ventana_.Hwnd(); }
  HWND Hijo(Control c) const { return GetDlgItem(Ventana(), static_cast<int>(c)); }

  // A control's place in the client area, in pixels.
  RECT Lugar(Control c) const {
    RECT r;
    GetWindowRect(Hijo(c), &r);
    MapWindowPoints(HWND_DESKTOP, Ventana(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int PxX(int twips) const { return MulDiv(twips, dpiX_, 1440); }
  int PxY(int twips) const { return MulDiv(twips, dpiY_, 1440); }

  std::string TextoVentana(Control c) const {
    char b[512] = {};
    const int n = GetWindowTextA(Hijo(c), b, sizeof b);
    return std::string(b, static_cast<size_t>(n));
  }

  // The window shown and active, with the focus in it, as the user has it.
  void Muestra() {
    ShowWindow(Ventana(), SW_SHOWNORMAL);
    SetForegroundWindow(Ventana());
    ventana_.CedeEventos();
  }

  // Yields until cond holds or the turns run out; returns the turns used.
  template <typename F>
  int EsperaHasta(F cond, int vueltas) {
    int i = 0;
    while (!cond() && i < vueltas) {
      ventana_.EsperaEventos();
      ++i;
    }
    return i;
  }

  Diario diario_;
  // The window converts its texts in the installed code page, from its
  // creation on.
  win32::PaginaCodigosWin32 paginaCodigos_;
  GuardaPlataforma plataforma_{[this](platform::Plataforma& p) { p.paginaCodigos = &paginaCodigos_; }};
  win32::VentanaWin32 ventana_;
  int dpiX_ = 96;
  int dpiY_ = 96;
};

}  // namespace

TEST_F(VentanaWin32Test, VentanaFijaConTituloYAreaCliente) {
  char titulo[128] = {};
  GetWindowTextA(Ventana(), titulo, sizeof titulo);
  EXPECT_STREQ(titulo, "Actualizar a MySQL 5.0");

  RECT cliente;
  GetClientRect(Ventana(), &cliente);
  EXPECT_EQ(cliente.right, PxX(6285));
  EXPECT_EQ(cliente.bottom, PxY(7650));
  if (dpiX_ == 96 && dpiY_ == 96) {
    EXPECT_EQ(cliente.right, 419);
    EXPECT_EQ(cliente.bottom, 510);
  }

  const LONG estilo = GetWindowLongA(Ventana(), GWL_STYLE);
  EXPECT_TRUE(estilo & WS_CAPTION);
  EXPECT_TRUE(estilo & WS_SYSMENU) << "the close button";
  EXPECT_FALSE(estilo & WS_THICKFRAME) << "fixed border";
  EXPECT_FALSE(estilo & WS_MINIMIZEBOX);
  EXPECT_FALSE(estilo & WS_MAXIMIZEBOX);
  EXPECT_FALSE(estilo & WS_VISIBLE) << "created hidden";
}

TEST_F(VentanaWin32Test, ControlesEnSuLugarConSusTextosYEstadoInicial) {
  struct Caso {
    Control control;
    const char* clase;
    int x, y, ancho, alto;  // twips; ancho 0: fitted to the text
    bool visible, habilitado, borde;
    double puntos;
    const char* texto;  // CP1252
  };
  std::vector<Caso> casos = {
      {Control::Label2, "Static", 240, 120, 5775, 615, true, true, true, 9.75,
       "Las dem\xe1s aplicaciones deber\xe1n estar cerradas, para proceder o continuar"},
      {Control::Label3, "Static", 240, 840, 5775, 855, true, true, true, 9.75, ""},
      {Control::Label1, "Static", 240, 6480, 4335, 975, false, true, true, 8, ""},
      {Control::cmdProceder, "Button", 4800, 6960, 1215, 495, true, true, false, 8, "&Iniciar"},
  };
  const char* pasos[platform::kPasos] = {
      "Respaldar base de datos",  "Verificar respaldo",      "Desinstalar MyODBC 3.51.06",
      "Desinstalar MySQL 4.0.16", "Reiniciar Windows",       "Instalar MySQL 5.1",
      "MySQL Administrator",      "Instalar MyODBC 3.51.27", "Restaurar bases de datos",
      "Restaurar carpetas de reportes/im\xe1genes"};
  for (int i = 0; i < platform::kPasos; ++i) {
    casos.push_back({lblUnistal(i), "Static", 960, 1800 + 480 * i, 0, 195, true, true, false, 8, pasos[i]});
    casos.push_back({chkUnistal(i), "Button", 4920, 1800 + 480 * i, 195, 195, true, false, false, 8, ""});
  }

  for (const auto& c : casos) {
    SCOPED_TRACE("control " + std::to_string(static_cast<int>(c.control)));
    HWND h = Hijo(c.control);
    ASSERT_NE(h, nullptr) << "the child id is the control's number";
    char clase[64] = {};
    GetClassNameA(h, clase, sizeof clase);
    EXPECT_STRCASEEQ(clase, c.clase);
    const RECT r = Lugar(c.control);
    EXPECT_EQ(r.left, PxX(c.x));
    EXPECT_EQ(r.top, PxY(c.y));
    if (c.ancho != 0) {
      EXPECT_EQ(r.right - r.left, PxX(c.ancho));
      EXPECT_EQ(r.bottom - r.top, PxY(c.alto));
    } else {
      EXPECT_GT(r.right - r.left, 0);
      EXPECT_GE(r.bottom - r.top, PxY(c.alto));
    }
    const LONG estilo = GetWindowLongA(h, GWL_STYLE);
    EXPECT_EQ((estilo & WS_VISIBLE) != 0, c.visible);
    EXPECT_EQ(ventana_.Visible(c.control), c.visible) << "the control's own setting, the window being hidden";
    EXPECT_EQ(IsWindowEnabled(h) != FALSE, c.habilitado);
    EXPECT_EQ(ventana_.Habilitado(c.control), c.habilitado);
    EXPECT_EQ((estilo & WS_BORDER) != 0, c.borde);
    EXPECT_EQ(TextoVentana(c.control), c.texto);
    EXPECT_EQ(ventana_.TamanoLetra(c.control), c.puntos);
    EXPECT_FALSE(ventana_.Negrita(c.control));
    EXPECT_EQ(ventana_.Marca(c.control), 0);
  }

  EXPECT_EQ(GetWindowLongA(Hijo(Control::cmdProceder), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(Hijo(Control::Label2), GWL_STYLE) & 0x0F, SS_CENTER);
  EXPECT_EQ(GetWindowLongA(Hijo(Control::Label3), GWL_STYLE) & 0x0F, SS_CENTER);
  EXPECT_FALSE(ventana_.Timer2Activo());
}

TEST_F(VentanaWin32Test, TextosEnAnsiEtiquetaGuardadaYEstados) {
  ventana_.PonTexto(Control::Label3, L"Este equipo se reconoci\u00f3 como: SERVIDOR\r\n\r\nEjecuci\u00f3n");
  EXPECT_EQ(TextoVentana(Control::Label3),
            "Este equipo se reconoci\xf3 como: SERVIDOR\r\n\r\nEjecuci\xf3n");
  EXPECT_EQ(ventana_.Texto(Control::Label3), L"Este equipo se reconoci\u00f3 como: SERVIDOR\r\n\r\nEjecuci\u00f3n");

  ventana_.PonTexto(Control::Label1, L"Verificando respaldo...");
  ventana_.PonEtiqueta(Control::Label1, L"Base de datos: contabilidad");
  EXPECT_EQ(ventana_.Etiqueta(Control::Label1), L"Base de datos: contabilidad");
  EXPECT_EQ(TextoVentana(Control::Label1), "Verificando respaldo...") << "the tag text is never shown";

  ventana_.PonVisible(Control::Label1, true);
  EXPECT_TRUE(GetWindowLongA(Hijo(Control::Label1), GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(ventana_.Visible(Control::Label1));
  ventana_.PonVisible(Control::Label1, false);
  EXPECT_FALSE(ventana_.Visible(Control::Label1));
  EXPECT_EQ(ventana_.Texto(Control::Label1), L"Verificando respaldo...") << "hiding keeps the caption";

  ventana_.PonHabilitado(chkUnistal(3), true);
  EXPECT_TRUE(IsWindowEnabled(Hijo(chkUnistal(3))));
  ventana_.PonHabilitado(lblUnistal(3), false);
  EXPECT_FALSE(IsWindowEnabled(Hijo(lblUnistal(3))));
  EXPECT_FALSE(ventana_.Habilitado(lblUnistal(3)));

  ventana_.PonMarca(chkUnistal(4), 1);
  EXPECT_EQ(SendMessageA(Hijo(chkUnistal(4)), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(ventana_.Marca(chkUnistal(4)), 1);
  ventana_.PonMarca(chkUnistal(4), 0);
  EXPECT_EQ(SendMessageA(Hijo(chkUnistal(4)), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_TRUE(diario_.entradas.empty()) << "setting a tick is not a click";
}

TEST_F(VentanaWin32Test, EtiquetaDePasoSeAjustaAlTextoYALaLetra) {
  const Control c = lblUnistal(6);
  auto ancho = [&] {
    const RECT r = Lugar(c);
    return r.right - r.left;
  };
  auto alto = [&] {
    const RECT r = Lugar(c);
    return r.bottom - r.top;
  };
  auto letra = [&] { return reinterpret_cast<ULONG_PTR>(GetPropA(Hijo(c), win32::kPropiedadLetra)); };
  const int normal = ancho();
  EXPECT_EQ(letra() & 1, 0u);
  EXPECT_EQ((letra() >> 1) & 0x7fff, 800u);

  ventana_.PonNegrita(c, true);
  ventana_.PonTamanoLetra(c, 10);
  const int resaltado = ancho();
  EXPECT_GT(resaltado, normal);
  EXPECT_GE(alto(), PxY(195));
  EXPECT_TRUE(ventana_.Negrita(c));
  EXPECT_EQ(ventana_.TamanoLetra(c), 10.0);
  EXPECT_EQ(letra() & 1, 1u);
  EXPECT_EQ((letra() >> 1) & 0x7fff, 1000u);
  EXPECT_EQ(letra() >> 16, static_cast<ULONG_PTR>(MulDiv(1000, dpiY_, 7200))) << "character height in pixels";

  ventana_.PonTexto(c, L"MySQL Administrator 1.1.9 (herramienta de administraci\u00f3n)");
  EXPECT_GT(ancho(), resaltado);
  ventana_.PonTexto(c, L"MySQL Administrator");
  EXPECT_EQ(ancho(), resaltado);

  ventana_.PonNegrita(c, false);
  ventana_.PonTamanoLetra(c, 8);
  EXPECT_EQ(ancho(), normal);
  EXPECT_EQ(alto(), PxY(195));

  // The row stays where it is.
  EXPECT_EQ(Lugar(c).left, PxX(960));
  EXPECT_EQ(Lugar(c).top, PxY(1800 + 480 * 6));
}

TEST_F(VentanaWin32Test, Label3SePintaSobreSuColorDeFondo) {
  HDC dc = GetDC(Hijo(Control::Label3));
  auto color = [&](Control c) -> COLORREF {
    const auto pincel = reinterpret_cast<HBRUSH>(
        SendMessageA(Ventana(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Hijo(c))));
    LOGBRUSH lb{};
    if (pincel == nullptr || GetObjectA(pincel, sizeof lb, &lb) == 0) return CLR_INVALID;
    return lb.lbColor;
  };
  EXPECT_EQ(color(Control::Label3), RGB(223, 238, 221));
  EXPECT_EQ(GetBkColor(dc), RGB(223, 238, 221));
  EXPECT_NE(color(Control::Label2), RGB(223, 238, 221));
  ReleaseDC(Hijo(Control::Label3), dc);
}

TEST_F(VentanaWin32Test, ClicsEnCasillasYBoton) {
  ventana_.PonHabilitado(chkUnistal(6), true);
  SendMessageA(Hijo(chkUnistal(6)), BM_CLICK, 0, 0);
  SendMessageA(Hijo(chkUnistal(6)), BM_CLICK, 0, 0);
  SendMessageA(Hijo(Control::cmdProceder), BM_CLICK, 0, 0);
  EXPECT_EQ(diario_.entradas,
            (std::vector<std::string>{"paso 6 marca 1 (oculta)", "paso 6 marca 0 (oculta)", "iniciar (oculta)"}));
}

TEST_F(VentanaWin32Test, IntroPulsaElBotonPorDefectoYAltIEsSuTecla) {
  for (int i = 0; i < platform::kPasos; ++i) ventana_.PonHabilitado(chkUnistal(i), true);
  Muestra();
  diario_.entradas.clear();

  // Enter with the focus on a step box presses the default button.
  SetFocus(Hijo(chkUnistal(5)));
  ASSERT_EQ(GetFocus(), Hijo(chkUnistal(5)));
  PostMessageA(Hijo(chkUnistal(5)), WM_KEYDOWN, VK_RETURN, 0x001C0001);
  ventana_.CedeEventos();
  // Alt+I, the access key of "&Iniciar".
  PostMessageA(Hijo(chkUnistal(5)), WM_SYSCHAR, 'i', 0x20170001);
  ventana_.CedeEventos();
  // Space on the focused box ticks it, as a click does.
  PostMessageA(Hijo(chkUnistal(5)), WM_KEYDOWN, VK_SPACE, 0x00390001);
  PostMessageA(Hijo(chkUnistal(5)), WM_KEYUP, VK_SPACE, 0xC0390001);
  ventana_.CedeEventos();

  EXPECT_EQ(diario_.entradas, (std::vector<std::string>{"iniciar", "iniciar", "paso 5 marca 1"}));
}

TEST_F(VentanaWin32Test, OrdenDeTabulacionCasillasYLuegoBoton) {
  for (int i = 0; i < platform::kPasos; ++i) ventana_.PonHabilitado(chkUnistal(i), true);
  std::vector<int> orden;
  HWND h = GetNextDlgTabItem(Ventana(), nullptr, FALSE);
  for (int i = 0; i < 12 && h != nullptr; ++i) {
    orden.push_back(GetDlgCtrlID(h));
    h = GetNextDlgTabItem(Ventana(), h, FALSE);
  }
  EXPECT_EQ(orden, (std::vector<int>{200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 4, 200}));
}

TEST_F(VentanaWin32Test, Timer2CadaMedioSegundoMientrasEstaActivo) {
  ventana_.PonTimer2Activo(true);
  EXPECT_TRUE(ventana_.Timer2Activo());
  EXPECT_NE(GetPropA(Ventana(), win32::kPropiedadTimer2), nullptr);

  // Each wait sleeps until the next message: a few turns bring three ticks.
  const int vueltas = EsperaHasta([&] { return diario_.ticks >= 3; }, 40);
  EXPECT_GE(diario_.ticks, 3);
  EXPECT_LE(vueltas, 12) << "the waits should sleep, not spin";

  ventana_.PonTimer2Activo(false);
  EXPECT_FALSE(ventana_.Timer2Activo());
  EXPECT_EQ(GetPropA(Ventana(), win32::kPropiedadTimer2), nullptr);
  const int antes = diario_.ticks;
  ventana_.EsperaEventos();
  ventana_.EsperaEventos();
  ventana_.EsperaEventos();
  EXPECT_EQ(diario_.ticks, antes) << "no tick once stopped";
}

TEST_F(VentanaWin32Test, EjecutaCargaOcultaMuestraCentradaYActiva) {
  // The message loop ends at WM_QUIT, left in the queue beforehand.
  PostQuitMessage(0);
  EXPECT_EQ(ventana_.Ejecuta(), 0);

  ASSERT_GE(diario_.entradas.size(), 2u);
  EXPECT_EQ(diario_.entradas[0], "cargar (oculta)");
  EXPECT_EQ(diario_.entradas[1], "activar");
  EXPECT_TRUE(IsWindowVisible(Ventana()));

  RECT r;
  GetWindowRect(Ventana(), &r);
  const int centroX = (r.left + r.right) / 2, centroY = (r.top + r.bottom) / 2;
  EXPECT_NEAR(centroX, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR(centroY, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
  EXPECT_EQ(GetFocus(), Hijo(Control::cmdProceder)) << "the only enabled control that takes the focus";
}

TEST_F(VentanaWin32Test, MensajeModalConTextoTituloEIcono) {
  Muestra();
  // Answers the box from a timer: finds it by its caption, reads it, presses OK.
  static std::string leido;
  static LONG estilo;
  leido.clear();
  estilo = 0;
  const UINT_PTR t = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND caja = FindWindowA(nullptr, "T\xedtulo del aviso");
    if (caja == nullptr) return;
    KillTimer(nullptr, id);
    HWND texto = GetDlgItem(caja, 0xFFFF);  // the static text of a message box
    char b[256] = {};
    if (texto != nullptr) GetWindowTextA(texto, b, sizeof b);
    leido = b;
    estilo = GetWindowLongA(caja, GWL_STYLE);
    PostMessageA(caja, WM_COMMAND, IDOK, 0);
  });
  ASSERT_NE(t, 0u);
  ventana_.MuestraMensaje(L"Atenci\u00f3n: no se encontr\u00f3 el programa", platform::kMB_ICONEXCLAMATION,
                          L"T\u00edtulo del aviso");
  EXPECT_EQ(leido, "Atenci\xf3n: no se encontr\xf3 el programa");
  EXPECT_NE(estilo, 0) << "the box was found by its caption";
}

TEST_F(VentanaWin32Test, ReinicioForzadoNoDescargaEnElFinDeSesion) {
  ventana_.AvisaReinicioForzado(true);
  EXPECT_EQ(SendMessageA(Ventana(), WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageA(Ventana(), WM_ENDSESSION, TRUE, 0);
  ventana_.AvisaReinicioForzado(false);
  EXPECT_TRUE(diario_.entradas.empty()) << "still running, not unloaded";
}

TEST_F(VentanaWin32Test, CursorDeEsperaSobreLaVentana) {
  Muestra();
  ventana_.PonCursorEspera(true);
  EXPECT_EQ(SendMessageA(Ventana(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Hijo(Control::Label2)),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
  ventana_.PonCursorEspera(false);
  SetCursor(LoadCursorA(nullptr, IDC_CROSS));
  SendMessageA(Ventana(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Hijo(Control::Label2)),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
}

}  // namespace calverin::pruebas
