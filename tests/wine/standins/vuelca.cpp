// Stand-in for the old dump program, slow: writes a dump in the old form to
// its standard output a block at a time for a few seconds, as a dump of real
// data grows for minutes, then ends. Its arguments are ignored.
//
//   vuelca.exe --all-databases --force > RespaldoQMV.sql
//
// 40 blocks of 256 KiB, one every 250 ms: 10 MiB in about 10 s.
#include <windows.h>

#include <string>

namespace {

constexpr int kBloques = 40;
constexpr DWORD kTamanoBloque = 256 * 1024;
constexpr DWORD kPausa = 250;  // ms

bool Escribe(HANDLE salida, const std::string& texto) {
  DWORD escritos = 0;
  return WriteFile(salida, texto.data(), static_cast<DWORD>(texto.size()), &escritos, nullptr) &&
         escritos == texto.size();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const HANDLE salida = GetStdHandle(STD_OUTPUT_HANDLE);
  if (salida == nullptr || salida == INVALID_HANDLE_VALUE) return 2;
  if (!Escribe(salida, "-- MySQL dump 9.10\r\n--\r\n-- Host: localhost    Database: \r\n")) return 3;
  // Rows of one table, each line a comment so that the dump stays valid.
  const std::string linea = "-- " + std::string(123, 'x') + "\r\n";  // 128 bytes
  std::string bloque;
  while (bloque.size() < kTamanoBloque) bloque += linea;
  for (int i = 0; i < kBloques; ++i) {
    Sleep(kPausa);
    if (!Escribe(salida, bloque)) return 3;
  }
  return 0;
}
