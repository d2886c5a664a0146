// The values' proof of step 1 on the server's side, in-process under Wine over
// the real adapters: the digest of every table that the dump holds, streamed
// from the server through odbc32 and its ODBC driver (DigestoServidor), timed
// alone, and compared with the dump's digest of the same table.
//
//   DigestoServidorBench.exe RESPALDO PUERTO
//   DigestoServidorBench.exe --tabla BASE TABLA PUERTO
//
// First reads the dump (not timed) with the one reading's digests, which give
// the tables and each column's form; then takes every table's digest from the
// server on 127.0.0.1:PUERTO, one connection to each database. Prints one
// line: "segundos S tablas N iguales I distintas D filas F pico_kb K", where K
// is the process's peak resident memory (VmHWM of /proc/self/status, which
// Wine shows the program at Z:\proc\self\status), and on stderr each table
// whose digests differ or that could not be read. Ends with 1 when a table
// could not be read.
//
// With --tabla, one table alone, read as step 1 reads it (in chunks), with no
// dump: "segundos S filas F pico_kb K digesto D" (D its 32 hexadecimal
// digits), or its error on stderr and 1.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "migration/ContadorFilas.h"
#include "migration/DigestoServidor.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "win32/BaseDatosWin32.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/RelojWin32.h"

using namespace calverin;

namespace {

std::string Estrecho(const std::wstring& w) { return std::string(w.begin(), w.end()); }

long PicoKb() {
  std::ifstream f("Z:\\proc\\self\\status");
  std::string linea;
  while (std::getline(f, linea)) {
    if (linea.rfind("VmHWM:", 0) == 0) return std::atol(linea.c_str() + 6);
  }
  return -1;
}

double Segundos(const LARGE_INTEGER& t0) {
  LARGE_INTEGER frecuencia, t1;
  QueryPerformanceFrequency(&frecuencia);
  QueryPerformanceCounter(&t1);
  return static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(frecuencia.QuadPart);
}

// One table alone, no dump.
int UnaTabla(const std::string& base, const std::string& tabla, const std::string& puerto) {
  ConfiguracionBdD config;
  config.puerto = std::wstring(puerto.begin(), puerto.end());
  LARGE_INTEGER t0;
  QueryPerformanceCounter(&t0);
  try {
    const Digesto d = DigestoServidor(config, std::wstring(base.begin(), base.end()),
                                      std::wstring(tabla.begin(), tabla.end()), {});
    const double segundos = Segundos(t0);
    std::printf("segundos %.3f filas %lld pico_kb %ld digesto %s\n", segundos, static_cast<long long>(d.filas),
                PicoKb(), Estrecho(TextoDigesto(d)).c_str());
    return 0;
  } catch (const ErrorEjecucion& e) {
    std::fprintf(stderr, "no se pudo leer %s.%s: %s\n", base.c_str(), tabla.c_str(), Estrecho(e.Descripcion()).c_str());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool unaTabla = argc == 5 && std::string(argv[1]) == "--tabla";
  if (argc != 3 && !unaTabla) {
    std::fprintf(stderr, "uso: %s RESPALDO PUERTO\n       %s --tabla BASE TABLA PUERTO\n", argv[0], argv[0]);
    return 2;
  }
  win32::PaginaCodigosWin32 paginaCodigos;
  win32::BaseDatosWin32 baseDatos;
  win32::RelojWin32 reloj;
  platform::Plataforma p;
  p.paginaCodigos = &paginaCodigos;
  p.baseDatos = &baseDatos;
  p.reloj = &reloj;
  platform::GuardaPlataforma guarda(p);
  if (unaTabla) return UnaTabla(argv[2], argv[3], argv[4]);

  ContadorFilas respaldo(
      [](const std::string& bytes) {
        std::wstring r;
        for (unsigned char c : bytes) r += static_cast<wchar_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return r;
      },
      true);
  {
    std::ifstream f(argv[1], std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "no se pudo abrir %s\n", argv[1]);
      return 2;
    }
    std::vector<char> bloque(1 << 20);
    while (f.read(bloque.data(), static_cast<std::streamsize>(bloque.size())) || f.gcount() > 0) {
      respaldo.Agrega(bloque.data(), static_cast<std::size_t>(f.gcount()));
    }
    respaldo.Termina();
  }

  ConfiguracionBdD config;
  config.flujo = true;
  const std::string puerto = argv[2];
  config.puerto = std::wstring(puerto.begin(), puerto.end());
  LARGE_INTEGER frecuencia, t0, t1;
  QueryPerformanceFrequency(&frecuencia);
  QueryPerformanceCounter(&t0);
  long tablas = 0, iguales = 0, distintas = 0, fallidas = 0;
  long long filas = 0;
  BasesDD bd(config);
  Conexion cn;
  std::wstring abierta;
  for (const auto& [nombre, valores] : respaldo.Digestos()) {
    if (!valores.conocido) continue;
    const auto& [base, tabla] = nombre;
    try {
      if (base != abierta) {
        if (!bd.AbrirBdD(base, cn)) cn.Execute(L"SELECT 1");  // raises why
        abierta = base;
      }
      const Digesto d = DigestoServidor(cn, tabla, valores.formas);
      ++tablas;
      filas += d.filas;
      if (d == valores.digesto) {
        ++iguales;
      } else {
        ++distintas;
        std::fprintf(stderr, "distinta: %s.%s (%lld filas en el servidor, %lld en el respaldo)\n",
                     Estrecho(base).c_str(), Estrecho(tabla).c_str(), static_cast<long long>(d.filas),
                     static_cast<long long>(valores.digesto.filas));
      }
    } catch (const ErrorEjecucion& e) {
      ++fallidas;
      abierta.clear();
      std::fprintf(stderr, "no se pudo leer %s.%s: %s\n", Estrecho(base).c_str(), Estrecho(tabla).c_str(),
                   Estrecho(e.Descripcion()).c_str());
    }
  }
  bd.CierraBdD(cn);
  QueryPerformanceCounter(&t1);
  const double segundos = static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(frecuencia.QuadPart);
  std::printf("segundos %.3f tablas %ld iguales %ld distintas %ld filas %lld pico_kb %ld\n", segundos, tablas, iguales,
              distintas, filas, PicoKb());
  return fallidas ? 1 : 0;
}
