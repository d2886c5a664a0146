// The shared process cases (unit/ProcesosCasos.h) over kernel32 and user32
// under Wine, with copies of the stand-in "ventanas" (standins\ventanas.exe)
// as the programs started.
#include <windows.h>

#include <fstream>

#include "unit/ProcesosCasos.h"
#include "wine/Fixtures.h"
#include "win32/ProcesosWin32.h"

namespace calverin::pruebas {
namespace {

std::string CarpetaStandins() {
  char ruta[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, ruta, MAX_PATH);
  std::string r = ruta;
  return r.substr(0, r.find_last_of('\\')) + "\\standins\\";
}

class EntornoWine : public EntornoProcesos {
 public:
  platform::Procesos& Procesos() override { return procesos_; }
  std::string Carpeta() const override { return carpeta_.Ruta(); }
  // A copy of "ventanas" under that name, and its script beside it: one
  // window for the time given (a window there must be; without a caption it
  // is named after the program), then the exit code.
  std::string PonPrograma(const std::string& nombre, const std::string& titulo, std::uint32_t ms,
                          std::uint32_t codigoSalida) override {
    const std::string programa = carpeta_.Ruta(nombre);
    EXPECT_TRUE(CopyFileA((CarpetaStandins() + "ventanas.exe").c_str(), programa.c_str(), FALSE)) << programa;
    const std::string guion = programa + ".txt";
    std::ofstream f(guion, std::ios::binary);
    f << "0|" << (titulo.empty() ? "Calverin " + nombre : titulo) << "|" << ms << "\r\n";
    if (codigoSalida != 0) f << "salida|" << codigoSalida << "\r\n";
    return "\"" + guion + "\"";
  }
  bool Espera(const std::function<bool()>& condicion, std::uint32_t limite) override {
    const DWORD inicio = GetTickCount();
    while (!condicion()) {
      if (GetTickCount() - inicio > limite) return condicion();
      Sleep(50);
    }
    return true;
  }
  void LlegaMensaje() override { EXPECT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0)); }
  void AtiendeMensajes() override {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

 private:
  CarpetaTemporal carpeta_{"Calverin Casos "};
  win32::ProcesosWin32 procesos_;
};

}  // namespace

std::unique_ptr<EntornoProcesos> CreaEntornoProcesos() { return std::make_unique<EntornoWine>(); }

}  // namespace calverin::pruebas
