// Stand-in for a program started again by another: writes how it was started
// to "arranque.txt" in its working folder, three lines ended by CR LF: its
// whole command line, its working folder, and "elevado=N" with the
// TokenIsElevated of its own token (-1 when it cannot be read). Then ends.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char carpeta[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(MAX_PATH, carpeta);
  long elevado = -1;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    TOKEN_ELEVATION e{};
    DWORD n = 0;
    if (GetTokenInformation(token, TokenElevation, &e, sizeof e, &n)) elevado = e.TokenIsElevated != 0 ? 1 : 0;
    CloseHandle(token);
  }
  FILE* f = std::fopen("arranque.txt", "wb");
  if (f == nullptr) return 2;
  std::fprintf(f, "%s\r\n%s\r\nelevado=%ld\r\n", GetCommandLineA(), carpeta, elevado);
  std::fclose(f);
  return 0;
}
