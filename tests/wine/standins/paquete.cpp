// Stand-in for an installer package or an uninstaller that does some of the
// work itself: it follows a script file, one command a line (ANSI, fields
// separated by '|'), then ends.
//
//   paquete.exe <script>
//
// Commands:
//   ventana|caption|ms               show a top-level window with that caption
//                                    for ms milliseconds
//   ventana-hasta|caption|file|ms    show it until the file exists (at most ms)
//   pide|file                        create the (empty) file: a request to
//                                    whoever watches for it
//   espera|file|ms                   wait until the file exists (at most ms)
//   reg|32 or 64|key|name|value      a text value under HKEY_LOCAL_MACHINE, in
//                                    that registry view
//   borra|32 or 64|key               remove a key under HKEY_LOCAL_MACHINE
//   copia|from|to                    copy a file, making the folders of "to"
//
// Each command done, or failed, is appended to <script>.log, after a first
// line "<command line>|<working folder>". The exit code is 0 when every
// command did its work, else the number of the first line that failed.
// ShellExecuteA hands the script as %1 when .msi files are associated with
// this program, so each package file is its own script.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string g_archivoEspera;

LRESULT CALLBACK Procedimiento(HWND hwnd, UINT mensaje, WPARAM w, LPARAM l) {
  if (mensaje == WM_TIMER) {
    // Timer 1: the time is up. Timer 2: look for the file.
    if (w == 1 || (w == 2 && GetFileAttributesA(g_archivoEspera.c_str()) != INVALID_FILE_ATTRIBUTES)) {
      KillTimer(hwnd, 1);
      KillTimer(hwnd, 2);
      DestroyWindow(hwnd);
    }
    return 0;
  }
  if (mensaje == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, mensaje, w, l);
}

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

std::vector<std::string> Campos(const std::string& renglon) {
  std::vector<std::string> r;
  std::size_t a = 0;
  for (;;) {
    const auto b = renglon.find('|', a);
    r.push_back(renglon.substr(a, b == std::string::npos ? std::string::npos : b - a));
    if (b == std::string::npos) return r;
    a = b + 1;
  }
}

bool Existe(const std::string& archivo) { return GetFileAttributesA(archivo.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Ventana(HINSTANCE instancia, const std::string& titulo, UINT ms, const std::string& archivo) {
  static bool registrada = false;
  if (!registrada) {
    WNDCLASSA clase{};
    clase.lpfnWndProc = Procedimiento;
    clase.hInstance = instancia;
    clase.lpszClassName = "CalverinPaquetePrueba";
    clase.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    if (!RegisterClassA(&clase)) return false;
    registrada = true;
  }
  HWND hwnd = CreateWindowExA(0, "CalverinPaquetePrueba", titulo.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                              nullptr, nullptr, instancia, nullptr);
  if (!hwnd) return false;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  g_archivoEspera = archivo;
  SetTimer(hwnd, 1, ms, nullptr);
  if (!archivo.empty()) SetTimer(hwnd, 2, 200, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return archivo.empty() || Existe(archivo);
}

REGSAM Vista(const std::string& v) { return v == "32" ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

bool CreaCarpetas(const std::string& archivo) {
  for (std::size_t i = 3; i < archivo.size(); ++i) {
    if (archivo[i] == '\\') {
      const std::string carpeta = archivo.substr(0, i);
      if (!CreateDirectoryA(carpeta.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
  }
  return true;
}

bool Ejecuta(HINSTANCE instancia, const std::vector<std::string>& c) {
  const std::string& orden = c[0];
  if (orden == "ventana" && c.size() == 3) return Ventana(instancia, c[1], std::stoul(c[2]), std::string());
  if (orden == "ventana-hasta" && c.size() == 4) return Ventana(instancia, c[1], std::stoul(c[3]), c[2]);
  if (orden == "pide" && c.size() == 2) {
    HANDLE f = CreateFileA(c[1].c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
  }
  if (orden == "espera" && c.size() == 3) {
    const DWORD hasta = GetTickCount() + std::stoul(c[2]);
    while (!Existe(c[1])) {
      if (static_cast<LONG>(GetTickCount() - hasta) >= 0) return false;
      Sleep(200);
    }
    return true;
  }
  if (orden == "reg" && c.size() == 5) {
    HKEY clave;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, c[2].c_str(), 0, nullptr, 0, KEY_SET_VALUE | Vista(c[1]), nullptr, &clave,
                        nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const LONG r = RegSetValueExA(clave, c[3].c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(c[4].c_str()),
                                  static_cast<DWORD>(c[4].size() + 1));
    RegCloseKey(clave);
    return r == ERROR_SUCCESS;
  }
  if (orden == "borra" && c.size() == 3) {
    return RegDeleteKeyExA(HKEY_LOCAL_MACHINE, c[2].c_str(), Vista(c[1]), 0) == ERROR_SUCCESS;
  }
  if (orden == "copia" && c.size() == 3) {
    return CreaCarpetas(c[2]) && CopyFileA(c[1].c_str(), c[2].c_str(), FALSE);
  }
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instancia, HINSTANCE, LPSTR linea, int) {
  const std::string guion = PrimerArgumento(linea);
  if (guion.empty()) return 1000;

  FILE* log = std::fopen((guion + ".log").c_str(), "ab");
  auto anota = [&](const std::string& s) {
    if (!log) return;
    std::fprintf(log, "%s\r\n", s.c_str());
    std::fflush(log);
  };
  char carpeta[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, carpeta);
  anota(std::string(GetCommandLineA()) + "|" + carpeta);

  std::ifstream entrada(guion, std::ios::binary);
  if (!entrada) {
    anota("no script");
    return 1001;
  }
  int numero = 0;
  int fallo = 0;
  std::string renglon;
  while (std::getline(entrada, renglon)) {
    ++numero;
    if (!renglon.empty() && renglon.back() == '\r') renglon.pop_back();
    if (renglon.empty() || renglon[0] == '#') continue;
    bool bien = false;
    try {
      bien = Ejecuta(instancia, Campos(renglon));
    } catch (...) {
      bien = false;
    }
    anota((bien ? "ok " : "FAILED ") + renglon);
    if (!bien && fallo == 0) fallo = numero;
  }
  if (log) std::fclose(log);
  return fallo;
}
