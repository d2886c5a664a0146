// leecontroles: reads Calverin's window from outside, as a test sees it.
//
// usage: leecontroles [--titulo TEXT] [--espera SECONDS] [--utf8] [--salida FILE]
//
// Finds the top-level window whose caption is TEXT ("Actualizar a MySQL 5.0"
// by default), waiting up to SECONDS for it (default 10), and prints one line
// for the window and then one line per child control, in creation order (which
// is also the tab order). Fields are separated by tabs, as name=value; the
// caption comes last. A field that does not apply to a control is "-".
//
//   ventana  id=0 clase=... visible=0|1 habilitado=0|1 activa=0|1 timer2=0|1
//            rect=0,0,W,H texto=...
//   control  id=N clase=STATIC|BUTTON visible=0|1 habilitado=0|1 foco=0|1
//            marca=0|1|2|?|- defecto=0|1|- borde=0|1 alinea=izq|centro|der|-
//            negrita=0|1|- puntos=P|- alto=PX|- rect=X,Y,W,H texto=...
//
// id is the control id (Calverin uses the numbers of platform::Control:
// Label1 1, Label2 2, Label3 3, cmdProceder 4, lblUnistal(i) 100+i,
// chkUnistal(i) 200+i). visible and habilitado are the control's own settings
// (WS_VISIBLE, WS_DISABLED). activa: the window is its thread's active
// window; timer2: Timer2 runs. marca is BM_GETCHECK of a check box; defecto
// tells a default push button. negrita, puntos and alto are the font the
// window gave the control (bold, size in points, character height in
// pixels), from its "Calverin.Letra" property.
// rect is the position in the client area of the window, in pixels. texto is
// the caption in the ANSI code page (UTF-8 with --utf8), with \ as \\, CR as
// \r, LF as \n and tab as \t.
//
// Everything is read without waiting on the window, except marca, which the
// window must answer: while it does not (it is blocked in a wait), marca
// reads "?" after one second.
//
// Exit code: 0 window found, 1 not found, 2 wrong arguments.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kPropiedadLetra = "Calverin.Letra";
const char* const kPropiedadTimer2 = "Calverin.Timer2";

bool gUtf8 = false;

std::string Escapa(const std::string& ansi) {
  std::string texto = ansi;
  if (gUtf8 && !ansi.empty()) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring ancho(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &ancho[0], n);
    const int m = WideCharToMultiByte(CP_UTF8, 0, ancho.data(), n, nullptr, 0, nullptr, nullptr);
    texto.assign(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, ancho.data(), n, &texto[0], m, nullptr, nullptr);
  }
  std::string r;
  for (char c : texto) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\r': r += "\\r"; break;
      case '\n': r += "\\n"; break;
      case '\t': r += "\\t"; break;
      default: r += c;
    }
  }
  return r;
}

std::string Texto(HWND h) {
  const int n = GetWindowTextLengthA(h);
  std::string t(static_cast<size_t>(n) + 1, '\0');
  const int leidos = GetWindowTextA(h, &t[0], n + 1);
  t.resize(static_cast<size_t>(leidos > 0 ? leidos : 0));
  return t;
}

std::string Clase(HWND h) {
  char nombre[256] = {0};
  GetClassNameA(h, nombre, sizeof nombre);
  std::string r = nombre;
  for (char& c : r) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string Rect(HWND h, HWND ventana) {
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(HWND_DESKTOP, ventana, reinterpret_cast<POINT*>(&r), 2);
  char b[80];
  snprintf(b, sizeof b, "%ld,%ld,%ld,%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return b;
}

std::string Bool(bool b) { return b ? "1" : "0"; }

// A message the window must answer; false when it does not answer in time.
// All the controls live on the window's one thread: once it has not
// answered, it is not asked again.
bool Pregunta(HWND h, UINT msg, WPARAM wp, LRESULT& respuesta) {
  static bool sinRespuesta = false;
  DWORD_PTR r = 0;
  if (sinRespuesta || !SendMessageTimeoutA(h, msg, wp, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &r)) {
    sinRespuesta = true;
    return false;
  }
  respuesta = static_cast<LRESULT>(r);
  return true;
}

std::string LineaVentana(HWND v) {
  const LONG estilo = GetWindowLongA(v, GWL_STYLE);
  RECT c;
  GetClientRect(v, &c);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(v, nullptr), &gui);
  char rect[80];
  snprintf(rect, sizeof rect, "0,0,%ld,%ld", c.right, c.bottom);
  return "ventana\tid=0\tclase=" + Clase(v) + "\tvisible=" + Bool(estilo & WS_VISIBLE) +
         "\thabilitado=" + Bool(!(estilo & WS_DISABLED)) + "\tactiva=" + Bool(gui.hwndActive == v) +
         "\ttimer2=" + Bool(GetPropA(v, kPropiedadTimer2) != nullptr) +
         "\trect=" + rect +
         "\ttexto=" + Escapa(Texto(v));
}

std::string LineaControl(HWND h, HWND v, HWND foco) {
  const LONG estilo = GetWindowLongA(h, GWL_STYLE);
  const std::string clase = Clase(h);
  const bool boton = clase == "BUTTON";
  const LONG tipo = estilo & 0x0F;  // BS_TYPEMASK / SS_TYPEMASK
  const bool casilla = boton && (tipo == BS_CHECKBOX || tipo == BS_AUTOCHECKBOX || tipo == BS_3STATE ||
                                 tipo == BS_AUTO3STATE);
  const bool pulsador = boton && (tipo == BS_PUSHBUTTON || tipo == BS_DEFPUSHBUTTON);

  std::string marca = "-";
  LRESULT r = 0;
  if (casilla) marca = Pregunta(h, BM_GETCHECK, 0, r) ? std::to_string(r) : "?";
  std::string defecto = pulsador ? Bool(tipo == BS_DEFPUSHBUTTON) : "-";
  // A progress bar's position, asked of the control itself.
  std::string posicion = "-";
  if (clase == "MSCTLS_PROGRESS32") posicion = Pregunta(h, PBM_GETPOS, 0, r) ? std::to_string(r) : "?";
  std::string alinea = "-";
  if (clase == "STATIC") {
    alinea = tipo == SS_CENTER ? "centro" : tipo == SS_RIGHT ? "der" : "izq";
  }
  std::string negrita = "-", puntos = "-", alto = "-";
  const auto letra = reinterpret_cast<ULONG_PTR>(GetPropA(h, kPropiedadLetra));
  if (letra != 0) {
    negrita = Bool(letra & 1);
    const unsigned centipuntos = static_cast<unsigned>((letra >> 1) & 0x7fff);
    char b[32];
    snprintf(b, sizeof b, "%u.%02u", centipuntos / 100, centipuntos % 100);
    // 9.75 stays 9.75; 8.00 prints as 8 and 10.50 as 10.5.
    std::string p = b;
    while (p.back() == '0') p.pop_back();
    if (p.back() == '.') p.pop_back();
    puntos = p;
    alto = std::to_string((letra >> 16) & 0xffff);
  }
  return "control\tid=" + std::to_string(GetDlgCtrlID(h)) + "\tclase=" + clase +
         "\tvisible=" + Bool(estilo & WS_VISIBLE) + "\thabilitado=" + Bool(!(estilo & WS_DISABLED)) +
         "\tfoco=" + Bool(h == foco) + "\tmarca=" + marca + "\tdefecto=" + defecto +
         "\tborde=" + Bool(estilo & WS_BORDER) + "\talinea=" + alinea + "\tnegrita=" + negrita +
         "\tpuntos=" + puntos + "\talto=" + alto + "\tposicion=" + posicion + "\trect=" + Rect(h, v) +
         "\ttexto=" + Escapa(Texto(h));
}

void Escribe(HANDLE salida, const std::string& linea) {
  const std::string l = linea + "\n";
  DWORD escritos = 0;
  WriteFile(salida, l.data(), static_cast<DWORD>(l.size()), &escritos, nullptr);
}

int Uso() {
  std::fputs("usage: leecontroles [--titulo TEXT] [--espera SECONDS] [--utf8] [--salida FILE]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string titulo = "Actualizar a MySQL 5.0";
  double espera = 10.0;
  const char* archivo = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--utf8") {
      gUtf8 = true;
    } else if (a == "--titulo" && i + 1 < argc) {
      titulo = argv[++i];
    } else if (a == "--espera" && i + 1 < argc) {
      espera = std::atof(argv[++i]);
    } else if (a == "--salida" && i + 1 < argc) {
      archivo = argv[++i];
    } else {
      return Uso();
    }
  }

  HWND v = FindWindowA(nullptr, titulo.c_str());
  for (DWORD inicio = GetTickCount(); v == nullptr && GetTickCount() - inicio < espera * 1000.0;) {
    Sleep(100);
    v = FindWindowA(nullptr, titulo.c_str());
  }
  if (v == nullptr) {
    std::fprintf(stderr, "leecontroles: no window titled \"%s\"\n", titulo.c_str());
    return 1;
  }

  HANDLE salida = GetStdHandle(STD_OUTPUT_HANDLE);
  if (archivo != nullptr) {
    salida = CreateFileA(archivo, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    if (salida == INVALID_HANDLE_VALUE) return Uso();
  }

  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetWindowThreadProcessId(v, nullptr), &gui);

  Escribe(salida, LineaVentana(v));
  for (HWND h = GetWindow(v, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    Escribe(salida, LineaControl(h, v, gui.hwndFocus));
  }
  if (archivo != nullptr) CloseHandle(salida);
  return 0;
}
