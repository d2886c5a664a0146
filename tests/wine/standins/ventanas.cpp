// Stand-in for an installer package's program: shows top-level windows with
// the captions and for the times that a script file gives, one after the
// other, then ends.
//
//   ventanas.exe <script>
//
// Each line of the script (ANSI) is "pause ms|caption|ms shown": wait, show
// the window, close it; or "salida|code": the exit code it ends with (0
// without one). Before anything else it appends one line to the file
// <script>.log: "<command line>|<working folder>|<show command>", so a test
// can see how it was started (ShellExecuteA hands it the script as %1).
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK Procedimiento(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_TIMER) {
    KillTimer(hwnd, 1);
    DestroyWindow(hwnd);
    return 0;
  }
  if (mensaje == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, mensaje, w, l);
}

// The first argument of the command line, without its quotes.
std::string PrimerArgumento(const char* linea) {
  std::string s = linea ? linea : "";
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return std::string();
  if (s[i] == '"') {
    const auto fin = s.find('"', i + 1);
    return s.substr(i + 1, fin == std::string::npos ? std::string::npos : fin - i - 1);
  }
  return s.substr(i, s.find(' ', i) - i);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE, LPSTR linea, int mostrar) {
  const std::string guion = PrimerArgumento(linea);
  if (guion.empty()) return 2;

  char carpeta[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, carpeta);
  if (FILE* f = std::fopen((guion + ".log").c_str(), "ab")) {
    std::fprintf(f, "%s|%s|%d\r\n", GetCommandLineA(), carpeta, mostrar);
    std::fclose(f);
  }

  std::ifstream entrada(guion, std::ios::binary);
  if (!entrada) return 3;

  WNDCLASSA clase{};
  clase.lpfnWndProc = Procedimiento;
  clase.hInstance = instancia;
  clase.lpszClassName = "CalverinVentanasPrueba";
  clase.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClassA(&clase);

  std::string renglon;
  int salida = 0;
  while (std::getline(entrada, renglon)) {
    if (!renglon.empty() && renglon.back() == '\r') renglon.pop_back();
    if (renglon.rfind("salida|", 0) == 0) {
      salida = std::stoi(renglon.substr(7));
      continue;
    }
    const auto a = renglon.find('|');
    const auto b = a == std::string::npos ? a : renglon.find('|', a + 1);
    if (b == std::string::npos) continue;
    Sleep(static_cast<DWORD>(std::stoul(renglon.substr(0, a))));
    const std::string titulo = renglon.substr(a + 1, b - a - 1);
    const UINT ms = static_cast<UINT>(std::stoul(renglon.substr(b + 1)));
    HWND hwnd = CreateWindowExA(0, clase.lpszClassName, titulo.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                nullptr, nullptr, instancia, nullptr);
    if (!hwnd) return 4;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetTimer(hwnd, 1, ms, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  return salida;
}
