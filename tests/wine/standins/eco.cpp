// Stand-in for a command-line program fed through "<": copies what it reads
// from its standard input to its standard output, then ends.
//
//   eco.exe < in > out
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const HANDLE entrada = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE salida = GetStdHandle(STD_OUTPUT_HANDLE);
  if (entrada == nullptr || entrada == INVALID_HANDLE_VALUE || salida == nullptr || salida == INVALID_HANDLE_VALUE) {
    return 2;
  }
  char bloque[4096];
  DWORD leidos = 0;
  while (ReadFile(entrada, bloque, sizeof bloque, &leidos, nullptr) && leidos > 0) {
    DWORD escritos = 0;
    if (!WriteFile(salida, bloque, leidos, &escritos, nullptr) || escritos != leidos) return 3;
  }
  return 0;
}
