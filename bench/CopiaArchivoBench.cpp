// The copy of step 9 on its own, in-process, over the real adapters: times
// CopiaArchivo(origen, destino) and prints the seconds it took.
//
//   CopiaArchivoBench.exe ORIGEN DESTINO
//
// The file goes through the same calls as in the program (the numbered files
// over kernel32, the yields to a window every few hundredths of a second);
// the window is a hidden one of this program's own, whose queue each yield
// empties as the wizard's does. Prints one line on success: "segundos S"
// (the whole copy) and the seconds spent in the port's calls by kind (reading,
// writing, flushing on the copy's thread and on any other, replacing, the
// rest), which overlap when two threads work at once; any message the copy
// shows goes to stderr and the program ends with 1.
#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Plataforma.h"
#include "platform/Ventana.h"
#include "system/RutinasArchivos.h"
#include "win32/ArchivosWin32.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/RelojWin32.h"

using namespace calverin;

namespace {

// A window with nothing in it but its queue: what the copy asks of the
// window is to show its messages and to yield.
class VentanaDeBanco final : public platform::Ventana {
 public:
  VentanaDeBanco() {
    WNDCLASSA clase = {};
    clase.lpfnWndProc = DefWindowProcA;
    clase.hInstance = GetModuleHandleA(nullptr);
    clase.lpszClassName = "CopiaArchivoBench";
    RegisterClassA(&clase);
    hwnd_ = CreateWindowA("CopiaArchivoBench", "CopiaArchivoBench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                          nullptr, nullptr, clase.hInstance, nullptr);
  }
  ~VentanaDeBanco() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }

  int Mensajes() const { return mensajes_; }
  int Cesiones() const { return cesiones_; }

  void PonTexto(platform::Control, const std::wstring&) override {}
  std::wstring Texto(platform::Control) const override { return {}; }
  void PonEtiqueta(platform::Control, const std::wstring&) override {}
  std::wstring Etiqueta(platform::Control) const override { return {}; }
  void PonVisible(platform::Control, bool) override {}
  bool Visible(platform::Control) const override { return false; }
  void PonHabilitado(platform::Control, bool) override {}
  bool Habilitado(platform::Control) const override { return false; }
  void PonNegrita(platform::Control, bool) override {}
  bool Negrita(platform::Control) const override { return false; }
  void PonTamanoLetra(platform::Control, double) override {}
  double TamanoLetra(platform::Control) const override { return 0; }
  void PonMarca(platform::Control, int) override {}
  int Marca(platform::Control) const override { return 0; }
  void PonPosicion(platform::Control, int) override {}
  int Posicion(platform::Control) const override { return 0; }
  void PonTimer2Activo(bool) override {}
  bool Timer2Activo() const override { return false; }
  void MuestraMensaje(const std::wstring& texto, int, const std::wstring&) override {
    ++mensajes_;
    std::fwprintf(stderr, L"%ls\n", texto.c_str());
  }
  bool Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) override {
    MuestraMensaje(texto, estilo, titulo);
    return false;
  }
  bool PideClave(std::wstring&, std::wstring&) override { return false; }
  void CedeEventos() override {
    ++cesiones_;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  void PonCursorEspera(bool) override {}
  void EnfocaVentana() override {}
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }
  [[noreturn]] void Descarga() override { ExitProcess(2); }

 private:
  HWND hwnd_ = nullptr;
  int mensajes_ = 0;
  int cesiones_ = 0;
};

LARGE_INTEGER Ahora() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

double Segundos(LARGE_INTEGER desde, LARGE_INTEGER hasta) {
  static const double frecuencia = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(hasta.QuadPart - desde.QuadPart) / frecuencia;
}

// The real files port, with the time spent in each kind of call added up:
// where a copy's time goes.
class ArchivosCronometrados final : public platform::Archivos {
 public:
  using Manejador = platform::Manejador;
  enum Tipo { kLeer, kEscribir, kVaciar, kVaciarAlFondo, kReemplazar, kOtras, kTipos };
  explicit ArchivosCronometrados(platform::Archivos& real) : real_(real), hilo_(GetCurrentThreadId()) {}
  double Tiempo(Tipo t) const {
    const std::lock_guard<std::mutex> guarda(m_);
    return tiempo_[t];
  }

  std::uint32_t CreateFileA(const std::string& ruta, std::uint32_t acceso, std::uint32_t compartir,
                            std::uint32_t disposicion, Manejador& h) override {
    return Mide(kOtras, [&] { return real_.CreateFileA(ruta, acceso, compartir, disposicion, h); });
  }
  std::uint32_t ReadFile(Manejador h, void* datos, std::uint32_t tamano, std::uint32_t& leidos) override {
    return Mide(kLeer, [&] { return real_.ReadFile(h, datos, tamano, leidos); });
  }
  std::uint32_t WriteFile(Manejador h, const void* datos, std::uint32_t tamano, std::uint32_t& escritos) override {
    return Mide(kEscribir, [&] { return real_.WriteFile(h, datos, tamano, escritos); });
  }
  std::uint32_t GetFileSizeEx(Manejador h, std::int64_t& tamano) override {
    return Mide(kOtras, [&] { return real_.GetFileSizeEx(h, tamano); });
  }
  std::uint32_t FlushFileBuffers(Manejador h) override {
    // The copy's own flushes, and those of a thread of its own beside it.
    return Mide(GetCurrentThreadId() == hilo_ ? kVaciar : kVaciarAlFondo, [&] { return real_.FlushFileBuffers(h); });
  }
  std::uint32_t CloseHandle(Manejador h) override {
    return Mide(kOtras, [&] { return real_.CloseHandle(h); });
  }
  std::uint32_t GetFileInformationByHandle(Manejador h, platform::IdentidadArchivo& identidad) override {
    return Mide(kOtras, [&] { return real_.GetFileInformationByHandle(h, identidad); });
  }
  std::uint32_t FindFirstFileA(const std::string& patron, Manejador& h, platform::DatosBusqueda& datos) override {
    return Mide(kOtras, [&] { return real_.FindFirstFileA(patron, h, datos); });
  }
  std::uint32_t FindNextFileA(Manejador h, platform::DatosBusqueda& datos) override {
    return Mide(kOtras, [&] { return real_.FindNextFileA(h, datos); });
  }
  std::uint32_t FindClose(Manejador h) override {
    return Mide(kOtras, [&] { return real_.FindClose(h); });
  }
  std::uint32_t GetDriveTypeA(const std::string& raiz) override {
    return Mide(kOtras, [&] { return real_.GetDriveTypeA(raiz); });
  }
  std::uint32_t CreateDirectoryA(const std::string& ruta) override {
    return Mide(kOtras, [&] { return real_.CreateDirectoryA(ruta); });
  }
  std::uint32_t GetTempFileNameA(const std::string& carpeta, const std::string& prefijo,
                                 std::string& nombre) override {
    return Mide(kOtras, [&] { return real_.GetTempFileNameA(carpeta, prefijo, nombre); });
  }
  std::uint32_t MoveFileExA(const std::string& existente, const std::string& nuevo,
                            std::uint32_t opciones) override {
    return Mide(kReemplazar, [&] { return real_.MoveFileExA(existente, nuevo, opciones); });
  }
  std::uint32_t DeleteFileA(const std::string& ruta) override {
    return Mide(kOtras, [&] { return real_.DeleteFileA(ruta); });
  }
  std::uint32_t SetNamedSecurityInfoA(const std::string& ruta,
                                      const std::vector<platform::EntradaDacl>& entradas) override {
    return Mide(kOtras, [&] { return real_.SetNamedSecurityInfoA(ruta, entradas); });
  }
  std::uint32_t GetNamedSecurityInfoA(const std::string& ruta, platform::Dacl& dacl) override {
    return Mide(kOtras, [&] { return real_.GetNamedSecurityInfoA(ruta, dacl); });
  }

 private:
  template <typename F>
  std::uint32_t Mide(Tipo t, F&& llamada) {
    const LARGE_INTEGER desde = Ahora();
    const std::uint32_t r = llamada();
    const double s = Segundos(desde, Ahora());
    const std::lock_guard<std::mutex> guarda(m_);
    tiempo_[t] += s;
    return r;
  }
  platform::Archivos& real_;
  const DWORD hilo_;  // the copy's thread
  mutable std::mutex m_;
  double tiempo_[kTipos] = {};
};

std::wstring Ancho(const char* texto) {
  const int n = MultiByteToWideChar(CP_ACP, 0, texto, -1, nullptr, 0);
  std::wstring r(n > 0 ? static_cast<std::size_t>(n - 1) : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, texto, -1, &r[0], n);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: CopiaArchivoBench ORIGEN DESTINO\n");
    return 2;
  }
  win32::PaginaCodigosWin32 paginaCodigos;
  win32::ArchivosWin32 real;
  ArchivosCronometrados archivos(real);
  win32::RelojWin32 reloj;
  VentanaDeBanco ventana;
  platform::Plataforma p;
  p.paginaCodigos = &paginaCodigos;
  p.archivos = &archivos;
  p.reloj = &reloj;
  p.ventana = &ventana;
  platform::GuardaPlataforma puertos(p);

  const std::wstring origen = Ancho(argv[1]), destino = Ancho(argv[2]);
  const LARGE_INTEGER t0 = Ahora();
  CopiaArchivo(origen, destino);
  const double total = Segundos(t0, Ahora());
  if (ventana.Mensajes() > 0) return 1;
  using A = ArchivosCronometrados;
  std::printf(
      "segundos %.3f leer %.3f escribir %.3f vaciar %.3f vaciar-al-fondo %.3f reemplazar %.3f otras %.3f cesiones %d\n",
      total, archivos.Tiempo(A::kLeer), archivos.Tiempo(A::kEscribir), archivos.Tiempo(A::kVaciar),
      archivos.Tiempo(A::kVaciarAlFondo), archivos.Tiempo(A::kReemplazar), archivos.Tiempo(A::kOtras),
      ventana.Cesiones());
  return 0;
}
