// Stand-in for an old product's uninstaller: removes the product's uninstall
// entry (where a 32-bit installer puts it) and notes its run in
// C:\standins.log, one line "desinstala <entry>" per run. With /cancela it
// plays the user cancelling it: the entry stays, the line ends with
// " (cancelado)", and the exit code is 1602 (ERROR_INSTALL_USEREXIT).
//
//   desinstala.exe [/cancela] "<uninstall entry name>"
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR linea, int) {
  std::string nombre = linea ? linea : "";
  while (!nombre.empty() && nombre.front() == ' ') nombre.erase(0, 1);
  const bool cancela = nombre.rfind("/cancela ", 0) == 0;
  if (cancela) nombre.erase(0, 9);
  while (!nombre.empty() && nombre.front() == ' ') nombre.erase(0, 1);
  while (!nombre.empty() && nombre.back() == ' ') nombre.pop_back();
  if (nombre.size() >= 2 && nombre.front() == '"' && nombre.back() == '"') nombre = nombre.substr(1, nombre.size() - 2);
  if (nombre.empty()) return 2;

  const std::string clave = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + nombre;
  const LONG r = cancela ? ERROR_CANCELLED : RegDeleteKeyExA(HKEY_LOCAL_MACHINE, clave.c_str(), KEY_WOW64_32KEY, 0);

  if (FILE* f = std::fopen("C:\\standins.log", "ab")) {
    std::fprintf(f, "desinstala %s%s\r\n", nombre.c_str(),
                 cancela ? " (cancelado)" : r == ERROR_SUCCESS ? "" : " (no entry)");
    std::fclose(f);
  }
  // An uninstaller takes a moment.
  Sleep(500);
  if (cancela) return 1602;
  return r == ERROR_SUCCESS ? 0 : 1;
}
