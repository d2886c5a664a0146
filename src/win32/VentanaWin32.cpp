#include "win32/VentanaWin32.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/Error.h"
#include "platform/Formulario.h"
#include "system/Bitacora.h"
#include "system/Texto.h"
#include "win32/DialogoClave.h"
#include "win32/resource.h"

namespace calverin::win32 {

using platform::Control;

namespace {

constexpr UINT_PTR kIdTimer2 = 2;
constexpr UINT kIntervaloTimer2 = 500;  // ms

constexpr int kTwipsPorPulgada = 1440;
const COLORREF kColorLabel3 = RGB(223, 238, 221);

constexpr DWORD kEstiloVentana = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

int Centipuntos(double puntos) { return static_cast<int>(std::lround(puntos * 100.0)); }

// A window or control that Windows would not create: run-time error 7, as
// the run-time raises it, with the call and Windows' own error code in the
// description so that a failure says why.
[[noreturn]] void FallaAlCrear(const char* que) {
  const DWORD codigo = GetLastError();
  std::wstring descripcion = DescripcionError(7) + L" (CreateWindowExA " + std::wstring(que, que + std::strlen(que)) +
                             L": error de Windows " + std::to_wstring(codigo) + L")";
  throw ErrorEjecucion(7, std::move(descripcion));
}

}  // namespace

VentanaWin32::VentanaWin32(HINSTANCE instancia, platform::EventosVentana& eventos)
    : instancia_(instancia), eventos_(eventos) {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);

  HDC pantalla = GetDC(nullptr);
  if (pantalla != nullptr) {
    dpiX_ = GetDeviceCaps(pantalla, LOGPIXELSX);
    dpiY_ = GetDeviceCaps(pantalla, LOGPIXELSY);
    ReleaseDC(nullptr, pantalla);
  }
  if (dpiX_ <= 0) dpiX_ = 96;
  if (dpiY_ <= 0) dpiY_ = 96;

  fondoLabel3_ = CreateSolidBrush(kColorLabel3);
  CreaVentana();
  CreaControles();
}

VentanaWin32::~VentanaWin32() {
  if (timer2_ && hwnd_ != nullptr) KillTimer(hwnd_, kIdTimer2);
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  for (auto& [clave, letra] : letras_) DeleteObject(letra);
  if (fondoLabel3_ != nullptr) DeleteObject(fondoLabel3_);
}

int VentanaWin32::Px(int twips) const { return MulDiv(twips, dpiX_, kTwipsPorPulgada); }

void VentanaWin32::CreaVentana() {
  WNDCLASSEXA clase{};
  clase.cbSize = sizeof(clase);
  clase.lpfnWndProc = &VentanaWin32::ProcVentana;
  clase.hInstance = instancia_;
  clase.hIcon = LoadIconA(instancia_, MAKEINTRESOURCEA(IDI_CALVERIN));
  clase.hIconSm = static_cast<HICON>(LoadImageA(instancia_, MAKEINTRESOURCEA(IDI_CALVERIN), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  clase.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  clase.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  clase.lpszClassName = kClaseVentana;
  RegisterClassExA(&clase);  // fails harmlessly when already registered

  RECT marco{0, 0, Px(platform::kAnchoClienteFormulario),
             MulDiv(platform::kAltoClienteFormulario, dpiY_, kTwipsPorPulgada)};
  AdjustWindowRectEx(&marco, kEstiloVentana, FALSE, 0);
  hwnd_ = CreateWindowExA(0, kClaseVentana, AAnsi(platform::kTituloFormulario).c_str(), kEstiloVentana, CW_USEDEFAULT, CW_USEDEFAULT,
                          marco.right - marco.left, marco.bottom - marco.top, nullptr, nullptr, instancia_, this);
  if (hwnd_ == nullptr) FallaAlCrear(kClaseVentana);
  // The window's own icons too, so that they can be asked of the window.
  SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(clase.hIcon));
  SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(clase.hIconSm));
}

void VentanaWin32::CreaControl(const platform::ControlFormulario& fila) {
  const char* clase = fila.clase == platform::ClaseControl::Etiqueta ? "STATIC"
                      : fila.clase == platform::ClaseControl::Barra  ? PROGRESS_CLASSA
                                                                      : "BUTTON";
  DWORD estilo = WS_CHILD;
  switch (fila.clase) {
    case platform::ClaseControl::Etiqueta:
      estilo |= SS_NOPREFIX;
      if (fila.ajustaAlTexto) {
        estilo |= SS_LEFTNOWORDWRAP;
      } else {
        estilo |= fila.alineacion == platform::Alineacion::Centro ? SS_CENTER : SS_LEFT;
      }
      if (fila.borde) estilo |= WS_BORDER;
      break;
    case platform::ClaseControl::Casilla:
      estilo |= BS_AUTOCHECKBOX | WS_TABSTOP;
      break;
    case platform::ClaseControl::Boton:
      estilo |= (fila.predeterminado ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP;
      break;
    case platform::ClaseControl::Barra:
      break;  // the default range, 0 to 100
  }
  if (fila.visible) estilo |= WS_VISIBLE;
  if (!fila.habilitado) estilo |= WS_DISABLED;

  EstadoControl& e = controles_[fila.id];
  e.texto = fila.texto;
  e.nombreLetra = fila.letra.nombre;
  e.puntos = fila.letra.puntos;
  e.negrita = fila.letra.negrita;
  e.ajustaTamano = fila.ajustaAlTexto;
  e.altoMinimo = fila.lugar.alto;
  const int yPx = MulDiv(fila.lugar.y, dpiY_, kTwipsPorPulgada);
  const int altoPx = MulDiv(fila.lugar.alto, dpiY_, kTwipsPorPulgada);
  e.hwnd = CreateWindowExA(0, clase, AAnsi(fila.texto).c_str(), estilo, Px(fila.lugar.x), yPx, Px(fila.lugar.ancho),
                           altoPx, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(fila.id)), instancia_, nullptr);
  if (e.hwnd == nullptr) FallaAlCrear(clase);
  if (fila.clase == platform::ClaseControl::Barra) return;  // no text, no font
  AplicaLetra(e);  // also fits a step caption to its text
}

void VentanaWin32::CreaControles() {
  // Creation order is the table's order, which is the tab order.
  for (const platform::ControlFormulario& fila : platform::ControlesFormulario()) CreaControl(fila);
}

HFONT VentanaWin32::Letra(const std::string& nombre, double puntos, bool negrita) {
  const int centipuntos = Centipuntos(puntos);
  auto clave = std::make_tuple(nombre, centipuntos, negrita);
  auto it = letras_.find(clave);
  if (it != letras_.end()) return it->second;
  LOGFONTA lf{};
  lf.lfHeight = -MulDiv(centipuntos, dpiY_, 7200);
  lf.lfWeight = negrita ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  lstrcpynA(lf.lfFaceName, nombre.c_str(), LF_FACESIZE);
  HFONT letra = CreateFontIndirectA(&lf);
  if (letra == nullptr) letra = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  letras_[clave] = letra;
  return letra;
}

void VentanaWin32::AplicaLetra(EstadoControl& e) {
  HFONT letra = Letra(e.nombreLetra, e.puntos, e.negrita);
  SendMessageA(e.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(letra), TRUE);
  LOGFONTA lf{};
  GetObjectA(letra, sizeof(lf), &lf);
  const std::uintptr_t valor = (static_cast<std::uintptr_t>(std::abs(lf.lfHeight)) << 16) |
                               (static_cast<std::uintptr_t>(Centipuntos(e.puntos) & 0x7fff) << 1) |
                               (e.negrita ? 1u : 0u);
  SetPropA(e.hwnd, kPropiedadLetra, reinterpret_cast<HANDLE>(valor));
  if (e.ajustaTamano) AjustaTamano(e);
}

// A step caption is as wide as its text in its font, and as tall as its
// row's height (the table's height, 195 twips) or its text, whichever is more.
void VentanaWin32::AjustaTamano(EstadoControl& e) {
  HDC dc = GetDC(e.hwnd);
  if (dc == nullptr) return;
  HGDIOBJ antes = SelectObject(dc, Letra(e.nombreLetra, e.puntos, e.negrita));
  const std::string texto = AAnsi(e.texto);
  RECT r{0, 0, 0, 0};
  DrawTextA(dc, texto.c_str(), static_cast<int>(texto.size()), &r,
            DT_CALCRECT | DT_LEFT | DT_NOPREFIX | DT_EXPANDTABS);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, antes);
  ReleaseDC(e.hwnd, dc);
  int ancho = r.right - r.left;
  // Smoothed letters may ink one pixel past the last advance.
  if (!texto.empty()) ancho += 1;
  const int alto = std::max({static_cast<int>(r.bottom - r.top), static_cast<int>(tm.tmHeight),
                             MulDiv(e.altoMinimo, dpiY_, kTwipsPorPulgada)});
  SetWindowPos(e.hwnd, nullptr, 0, 0, ancho, alto, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(e.hwnd, nullptr, TRUE);
}

VentanaWin32::EstadoControl& VentanaWin32::Estado(Control c) {
  auto it = controles_.find(c);
  if (it == controles_.end()) LanzaError(340);  // control array element does not exist
  return it->second;
}

const VentanaWin32::EstadoControl& VentanaWin32::Estado(Control c) const {
  auto it = controles_.find(c);
  if (it == controles_.end()) LanzaError(340);
  return it->second;
}

void VentanaWin32::PonTexto(Control c, const std::wstring& texto) {
  EstadoControl& e = Estado(c);
  e.texto = texto;
  SetWindowTextA(e.hwnd, AAnsi(texto).c_str());
  if (e.ajustaTamano) AjustaTamano(e);
}

std::wstring VentanaWin32::Texto(Control c) const { return Estado(c).texto; }

void VentanaWin32::PonEtiqueta(Control c, const std::wstring& etiqueta) { Estado(c).etiqueta = etiqueta; }

std::wstring VentanaWin32::Etiqueta(Control c) const { return Estado(c).etiqueta; }

void VentanaWin32::PonVisible(Control c, bool visible) {
  EstadoControl& e = Estado(c);
  if (!visible && GetFocus() == e.hwnd) SetFocus(GetNextDlgTabItem(hwnd_, e.hwnd, FALSE));
  ShowWindow(e.hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

// The control's own setting, also while the window itself is still hidden.
bool VentanaWin32::Visible(Control c) const {
  return (GetWindowLongPtrA(Estado(c).hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

void VentanaWin32::PonHabilitado(Control c, bool habilitado) {
  EstadoControl& e = Estado(c);
  if (!habilitado && GetFocus() == e.hwnd) SetFocus(GetNextDlgTabItem(hwnd_, e.hwnd, FALSE));
  EnableWindow(e.hwnd, habilitado ? TRUE : FALSE);
}

bool VentanaWin32::Habilitado(Control c) const { return IsWindowEnabled(Estado(c).hwnd) != FALSE; }

void VentanaWin32::PonNegrita(Control c, bool negrita) {
  EstadoControl& e = Estado(c);
  if (e.negrita == negrita) return;
  e.negrita = negrita;
  AplicaLetra(e);
}

bool VentanaWin32::Negrita(Control c) const { return Estado(c).negrita; }

void VentanaWin32::PonTamanoLetra(Control c, double puntos) {
  EstadoControl& e = Estado(c);
  if (!(puntos > 0.0 && puntos < 300.0)) LanzaError(380);  // invalid property value
  if (Centipuntos(e.puntos) == Centipuntos(puntos)) return;
  e.puntos = puntos;
  AplicaLetra(e);
}

double VentanaWin32::TamanoLetra(Control c) const { return Estado(c).puntos; }

void VentanaWin32::PonMarca(Control c, int valor) {
  if (!platform::EsCasillaPaso(c)) return;
  SendMessageA(Estado(c).hwnd, BM_SETCHECK, valor != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void VentanaWin32::PonPosicion(Control c, int posicion) {
  if (c != Control::barProgreso) return;
  SendMessageA(Estado(c).hwnd, PBM_SETPOS, static_cast<WPARAM>(posicion), 0);
}

int VentanaWin32::Posicion(Control c) const {
  if (c != Control::barProgreso) return 0;
  return static_cast<int>(SendMessageA(Estado(c).hwnd, PBM_GETPOS, 0, 0));
}

int VentanaWin32::Marca(Control c) const {
  if (!platform::EsCasillaPaso(c)) return 0;
  return SendMessageA(Estado(c).hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void VentanaWin32::PonTimer2Activo(bool activo) {
  if (activo == timer2_) return;
  if (activo) {
    if (SetTimer(hwnd_, kIdTimer2, kIntervaloTimer2, nullptr) == 0) return;
    SetPropA(hwnd_, kPropiedadTimer2, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(1)));
  } else {
    KillTimer(hwnd_, kIdTimer2);
    RemovePropA(hwnd_, kPropiedadTimer2);
  }
  timer2_ = activo;
}

void VentanaWin32::MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) {
  MessageBoxA(hwnd_, AAnsi(texto).c_str(), AAnsi(titulo).c_str(), MB_OK | static_cast<UINT>(estilo));
}

bool VentanaWin32::Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) {
  return MessageBoxA(hwnd_, AAnsi(texto).c_str(), AAnsi(titulo).c_str(),
                     MB_YESNO | MB_DEFBUTTON2 | static_cast<UINT>(estilo)) == IDYES;
}

bool VentanaWin32::PideClave(std::wstring& clave, std::wstring& confirmacion) {
  return PideClaveWin32(hwnd_, clave, confirmacion);
}

void VentanaWin32::Despacha(MSG& msg) {
  if (hwnd_ != nullptr && IsDialogMessageA(hwnd_, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void VentanaWin32::CedeEventos() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    Despacha(msg);
  }
}

void VentanaWin32::EsperaEventos() {
  MsgWaitForMultipleObjectsEx(0, nullptr, kIntervaloTimer2, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  CedeEventos();
}

void VentanaWin32::PonCursorEspera(bool espera) {
  cursorEspera_ = espera;
  POINT p;
  const bool encima = GetCursorPos(&p) && [&] {
    HWND bajo = WindowFromPoint(p);
    return bajo == hwnd_ || IsChild(hwnd_, bajo);
  }();
  if (espera || encima) SetCursor(LoadCursorA(nullptr, espera ? IDC_WAIT : IDC_ARROW));
}

void VentanaWin32::EnfocaVentana() {
  SetForegroundWindow(hwnd_);
  HWND foco = GetFocus();
  if (foco != hwnd_ && !IsChild(hwnd_, foco)) RestauraFoco();
}

void VentanaWin32::RestauraFoco() {
  HWND destino = foco_;
  if (destino == nullptr || !IsChild(hwnd_, destino) || !IsWindowEnabled(destino) ||
      !IsWindowVisible(destino)) {
    destino = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  }
  SetFocus(destino != nullptr ? destino : hwnd_);
}

void VentanaWin32::Descarga() {
  if (!descargando_) {
    descargando_ = true;
    if (timer2_) KillTimer(hwnd_, kIdTimer2);
    try {
      eventos_.AlDescargar();
    } catch (const ErrorEjecucion& e) {
      ErrorNoControlado(e.Numero(), e.Descripcion());
    } catch (...) {
      ErrorNoControlado(51, DescripcionError(51));
    }
  }
  ExitProcess(0);
}

// An error that no routine handled ends the program, as the run-time does:
// its message, then the end, without the unload.
void VentanaWin32::ErrorNoControlado(std::int32_t numero, const std::wstring& descripcion) {
  const std::wstring texto = L"Se ha producido el error '" + std::to_wstring(numero) +
                             L"' en tiempo de ejecución:\r\n\r\n" + descripcion;
  AnotaBitacora(L"Error no controlado " + std::to_wstring(numero) + L": " + descripcion + L". El programa termina.");
  MessageBoxA(hwnd_ != nullptr && IsWindowVisible(hwnd_) ? hwnd_ : nullptr, AAnsi(texto).c_str(), "Calverin",
              MB_OK | MB_ICONERROR);
  ExitProcess(1);
}

void VentanaWin32::Centra() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  const int ancho = r.right - r.left;
  const int alto = r.bottom - r.top;
  const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - ancho) / 2);
  const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - alto) / 2);
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void VentanaWin32::Activada(bool minimizada) {
  RestauraFoco();
  // A window that is not shown yet (during the load) has no activation.
  if (minimizada || !IsWindowVisible(hwnd_)) return;
  activada_ = true;
  eventos_.AlActivar();
}

int VentanaWin32::Ejecuta() {
  try {
    eventos_.AlCargar();
    Centra();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    // The window is normally activated as it is shown; when Windows keeps
    // another program in front, it still gets its first activation.
    if (!activada_) Activada(false);
  } catch (const ErrorEjecucion& e) {
    ErrorNoControlado(e.Numero(), e.Descripcion());
  } catch (const std::bad_alloc&) {
    ErrorNoControlado(7, DescripcionError(7));
  }

  MSG msg;
  for (;;) {
    const BOOL r = GetMessageA(&msg, nullptr, 0, 0);
    if (r == 0) return static_cast<int>(msg.wParam);
    if (r == -1) return 1;
    Despacha(msg);
  }
}

LRESULT CALLBACK VentanaWin32::ProcVentana(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<VentanaWin32*>(cs->lpCreateParams)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<VentanaWin32*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr || self->hwnd_ != hwnd) return DefWindowProcA(hwnd, msg, wp, lp);
  // No exception may cross the system's code that called us.
  try {
    return self->Procesa(msg, wp, lp);
  } catch (const ErrorEjecucion& e) {
    self->ErrorNoControlado(e.Numero(), e.Descripcion());
  } catch (const std::bad_alloc&) {
    self->ErrorNoControlado(7, DescripcionError(7));
  } catch (...) {
    self->ErrorNoControlado(51, DescripcionError(51));
  }
}

LRESULT VentanaWin32::Procesa(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (HIWORD(wp) != BN_CLICKED) break;
      if (id == static_cast<int>(Control::cmdProceder)) {
        eventos_.AlPulsarIniciar();
        return 0;
      }
      if (platform::EsCasillaPaso(static_cast<Control>(id))) {
        eventos_.AlPulsarPaso(static_cast<std::int16_t>(platform::IndicePaso(static_cast<Control>(id))));
        return 0;
      }
      break;
    }
    case DM_GETDEFID:
      // Enter presses the start button (IsDialogMessage asks for it).
      return MAKELRESULT(static_cast<WORD>(Control::cmdProceder), DC_HASDEFID);
    case WM_TIMER:
      if (wp == kIdTimer2) {
        if (timer2_) eventos_.AlCumplirTimer2();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lp) == controles_[Control::Label3].hwnd) {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetBkColor(dc, kColorLabel3);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(fondoLabel3_);
      }
      break;
    case WM_SETCURSOR:
      if (cursorEspera_) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND foco = GetFocus();
        if (foco != nullptr && IsChild(hwnd_, foco)) foco_ = foco;
        return 0;
      }
      Activada(HIWORD(wp) != 0);
      return 0;
    case WM_CLOSE:
      Descarga();
    case WM_QUERYENDSESSION:
      if (!reinicioForzado_) Descarga();
      return TRUE;
    case WM_ENDSESSION:
      if (wp != FALSE && !reinicioForzado_) Descarga();
      return 0;
    case WM_DESTROY:
      hwnd_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd_, msg, wp, lp);
}

}  // namespace calverin::win32
