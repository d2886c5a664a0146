// What the Wine tests' fixtures share: a folder of the test's own in the
// prefix's temporary folder, the program's folder put there, and the ports
// installed for one test and the previous ones put back at its end.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/Plataforma.h"
#include "win32/RelojWin32.h"
#include "platform/Programa.h"

namespace calverin::pruebas {

// Removes the folder and everything in it, also what is read-only, hidden or
// a system file, and folders inside folders.
inline void BorraCarpeta(const std::string& carpeta) {
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA((carpeta + "\\*").c_str(), &d);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string nombre = d.cFileName;
      if (nombre == "." || nombre == "..") continue;
      const std::string ruta = carpeta + "\\" + nombre;
      SetFileAttributesA(ruta.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        BorraCarpeta(ruta);
      } else {
        DeleteFileA(ruta.c_str());
      }
    } while (FindNextFileA(h, &d));
    FindClose(h);
  }
  SetFileAttributesA(carpeta.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryA(carpeta.c_str());
}

// The prefix's temporary folder, with its final backslash (ANSI).
inline std::string CarpetaTemporalDelPrefijo() {
  char temporal[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathA(MAX_PATH, temporal);
  std::string r = n > 0 && n <= MAX_PATH ? std::string(temporal, n) : std::string("C:\\");
  if (r.back() != '\\') r += '\\';
  return r;
}

// A new, empty folder in the prefix's temporary folder, named prefijo, the
// process id, "-" and a number of its own, so that no two tests share one;
// removed with everything in it at scope exit.
class CarpetaTemporal {
 public:
  explicit CarpetaTemporal(const std::string& prefijo) {
    static int contador = 0;
    ruta_ = CarpetaTemporalDelPrefijo() + prefijo + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++contador);
    BorraCarpeta(ruta_);
    CreateDirectoryA(ruta_.c_str(), nullptr);
  }
  ~CarpetaTemporal() { BorraCarpeta(ruta_); }
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

  // Without a final backslash.
  const std::string& Ruta() const { return ruta_; }
  std::string Ruta(const std::string& nombre) const { return ruta_ + "\\" + nombre; }

 private:
  std::string ruta_;
};

// The program's folder (and the working folder it sees) is a folder of the
// test's own; its executable is "Calverin", with no command line.
class ProgramaEnCarpeta : public platform::Programa {
 public:
  explicit ProgramaEnCarpeta(std::wstring carpeta) : carpeta_(std::move(carpeta)) {}
  std::wstring Carpeta() const override { return carpeta_; }
  std::wstring NombreEjecutable() const override { return L"Calverin"; }
  std::wstring LineaComandos() const override { return std::wstring(); }
  void CambiaCarpeta(const std::wstring&) override {}
  void CambiaUnidad(const std::wstring&) override {}
  std::wstring CarpetaActual() const override { return carpeta_; }

 private:
  std::wstring carpeta_;
};

// Installs a set of ports for the guard's life and puts back the set that was
// installed before at scope exit. Declare it after the adapters it installs,
// so that it is gone before they are.
class GuardaPlataforma {
 public:
  enum class Base {
    Actual,  // the ports installed now, with the ones pon sets
    Vacia,   // only the ports pon sets
  };
  explicit GuardaPlataforma(const std::function<void(platform::Plataforma&)>& pon, Base base = Base::Actual)
      : guarda_(Conjunto(pon, base)) {}

  // One more port, or another in the place of one, until the guard ends.
  void Cambia(const std::function<void(platform::Plataforma&)>& pon) {
    platform::Plataforma p = platform::Sistema();
    pon(p);
    platform::InstalaPlataforma(p);
  }

 private:
  static platform::Plataforma Conjunto(const std::function<void(platform::Plataforma&)>& pon, Base base) {
    platform::Plataforma p = base == Base::Actual ? platform::Sistema() : platform::Plataforma{};
    // The system's clock is always at hand: long loops yield by it.
    static win32::RelojWin32 reloj;
    p.reloj = &reloj;
    pon(p);
    return p;
  }
  platform::GuardaPlataforma guarda_;  // puts back the set from before, Cambia's too
};

}  // namespace calverin::pruebas
