// Running and waiting, opening documents, and the installer watch, over the
// real Windows functions (Wine) and the stand-ins "ventanas" (top-level
// windows with given captions for given times) and "eco" (standard input to
// standard output), built beside this program in standins\.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // RegDeleteTreeA, for cleaning up
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "migration/Scripts.h"
#include "platform/Plataforma.h"
#include "system/Rutinas.h"
#include "wine/Fixtures.h"
#include "wine/VentanaAnotadora.h"
#include "win32/ArchivosWin32.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/ProcesosWin32.h"
#include "win32/RelojWin32.h"
#include "win32/VentanaWin32.h"
#include "wizard/frmCalverin.h"

namespace calverin::pruebas {
namespace {

using platform::kINFINITE;

std::string CarpetaStandins() {
  char ruta[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, ruta, MAX_PATH);
  std::string r = ruta;
  return r.substr(0, r.find_last_of('\\')) + "\\standins\\";
}

void Escribe(const std::string& ruta, const std::string& bytes) {
  std::ofstream f(ruta, std::ios::binary);
  f << bytes;
}

std::string Lee(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Existe(const std::string& ruta) { return GetFileAttributesA(ruta.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Waits up to limite ms for the condition, looking every 50 ms.
bool Espera(const std::function<bool()>& condicion, DWORD limite = 15000) {
  const DWORD inicio = GetTickCount();
  while (!condicion()) {
    if (GetTickCount() - inicio > limite) return false;
    Sleep(50);
  }
  return true;
}

// The real processes, with every FindWindowA noted with its answer.
class ProcesosAnotados : public platform::Procesos {
 public:
  platform::Manejador CreateProcessA(const std::string& l, int m) override { return real_.CreateProcessA(l, m); }
  std::uint32_t WaitForSingleObject(platform::Manejador o, std::uint32_t ms) override {
    return real_.WaitForSingleObject(o, ms);
  }
  std::uint32_t MsgWaitForMultipleObjects(platform::Manejador o, std::uint32_t ms) override {
    return real_.MsgWaitForMultipleObjects(o, ms);
  }
  bool CloseHandle(platform::Manejador o) override { return real_.CloseHandle(o); }
  bool GetExitCodeProcess(platform::Manejador o, std::uint32_t& codigo) override {
    return real_.GetExitCodeProcess(o, codigo);
  }
  platform::VentanaSO FindWindowA(const std::string& titulo) override {
    const auto r = real_.FindWindowA(titulo);
    busquedas.emplace_back(titulo, r != 0);
    return r;
  }
  std::intptr_t ShellExecuteA(platform::VentanaSO v, const std::string& a, const std::string& c, int m) override {
    return real_.ShellExecuteA(v, a, c, m);
  }
  platform::Manejador ShellExecuteExA(platform::VentanaSO v, const std::string& a, const std::string& c, int m,
                                      std::intptr_t& i) override {
    return real_.ShellExecuteExA(v, a, c, m, i);
  }
  std::vector<std::pair<std::string, bool>> busquedas;

 private:
  win32::ProcesosWin32 real_;
};

class ProcesosReales : public ::testing::Test {
 protected:
  // The test's own folder is the program's folder and the working folder.
  ProcesosReales() {
    GetCurrentDirectoryA(MAX_PATH, carpetaAnterior_);
    SetCurrentDirectoryA(base.c_str());
  }
  ~ProcesosReales() override { SetCurrentDirectoryA(carpetaAnterior_); }
  std::wstring W(const std::string& s) { return paginaCodigos_.DeAnsi(s); }

 private:
  CarpetaTemporal carpeta_{"Calverin Procesos "};

 protected:
  std::string base = carpeta_.Ruta();
  const std::string standins = CarpetaStandins();
  ProcesosAnotados procesos;
  VentanaAnotadora ventana;

 private:
  win32::PaginaCodigosWin32 paginaCodigos_;
  win32::ArchivosWin32 archivos_;
  win32::RelojWin32 reloj_;
  ProgramaEnCarpeta programa_{paginaCodigos_.DeAnsi(base)};

 protected:
  GuardaPlataforma plataforma{[this](platform::Plataforma& p) {
    p.paginaCodigos = &paginaCodigos_;
    p.procesos = &procesos;
    p.archivos = &archivos_;
    p.programa = &programa_;
    p.ventana = &ventana;
    p.reloj = &reloj_;
  }};

 private:
  char carpetaAnterior_[MAX_PATH + 1] = {};
};

TEST_F(ProcesosReales, UnBatEntreComillasConBlancosSeEjecutaYSeEspera) {
  const std::string carpeta = base + "\\con blancos";
  CreateDirectoryA(carpeta.c_str(), nullptr);
  Escribe(carpeta + "\\entrada.txt", "primera\r\nsegunda\r\n");
  Escribe(carpeta + "\\pausa.txt", "0|Pausa del bat|1000\r\n");
  Escribe(carpeta + "\\prueba.bat",
          "@echo off\r\n"
          "echo hola>\"" + carpeta + "\\salida.txt\"\r\n"
          "\"" + standins + "eco.exe\" < \"" + carpeta + "\\entrada.txt\" > \"" + carpeta + "\\copia.txt\"\r\n"
          "\"" + standins + "ventanas.exe\" \"" + carpeta + "\\pausa.txt\"\r\n"
          "echo fin>\"" + carpeta + "\\fin.txt\"\r\n");

  EXPECT_TRUE(EjecutaYEspera(W("\"" + carpeta + "\\prueba.bat\""), kINFINITE));

  // Everything the script does is done when the wait returns.
  EXPECT_EQ(Lee(carpeta + "\\fin.txt"), "fin\r\n");
  EXPECT_EQ(Lee(carpeta + "\\salida.txt"), "hola\r\n");
  EXPECT_EQ(Lee(carpeta + "\\copia.txt"), "primera\r\nsegunda\r\n");
  EXPECT_EQ(ventana.cesiones, 1);
  EXPECT_TRUE(ventana.mensajes.empty());
}

// The batch interpreter reads a script in the console's code page, the OEM
// one (Windows: the active console code page of chcp; Wine's cmd as well, as
// this shows): the dump script that CreaRespalda writes reaches the client
// tools in a folder with an accent, and the same line in ANSI bytes, as the
// scripts were once written, names another folder and runs nothing. The
// dump program is a copy of "ventanas", which notes its command line in
// "<first argument>.log" in the working folder (the program's folder) and
// ends.
TEST_F(ProcesosReales, ElInterpreteLeeElScriptEnLaPaginaOem) {
  const std::string herramientas = base + "\\Herramientas Espa\xF1" "a";  // ANSI (1252)
  ASSERT_TRUE(CreateDirectoryA(herramientas.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((herramientas + "\\bin").c_str(), nullptr));
  ASSERT_TRUE(CopyFileA((standins + "ventanas.exe").c_str(), (herramientas + "\\bin\\mysqldump.exe").c_str(), FALSE));
  const std::string bat = base + "\\respalda.bat", nota = base + "\\--all-databases.log";
  struct Caso {
    const char* que;
    bool oem;
    std::string enScript;  // how the folder's letter stands in the script's bytes
    bool corre;
  };
  const Caso casos[] = {
      {"written by CreaRespalda, in the OEM code page (437 here)", true, "Espa\xA4" "a", true},
      {"the same line in ANSI bytes", false, "Espa\xF1" "a", false},
  };
  for (const Caso& c : casos) {
    DeleteFileA(nota.c_str());
    if (c.oem) {
      ASSERT_TRUE(CreaRespalda(W(herramientas + "\\bin\\"))) << c.que;
    } else {
      EscribeLineas(W(bat), {L"@echo off", W("\"" + herramientas + "\\bin\\mysqldump\" --all-databases --force "
                                               ">RespaldoQMV.sql")});
    }
    EXPECT_NE(Lee(bat).find("\\Herramientas " + c.enScript + "\\bin\\mysqldump\""), std::string::npos)
        << c.que << ": " << Lee(bat);
    EXPECT_TRUE(EjecutaYEspera(W("\"" + bat + "\""), kINFINITE)) << c.que;
    EXPECT_EQ(Existe(nota), c.corre) << c.que;
    if (c.corre) {
      EXPECT_NE(Lee(nota).find(herramientas + "\\bin\\mysqldump"), std::string::npos) << c.que << ": " << Lee(nota);
    }
  }
  EXPECT_TRUE(ventana.mensajes.empty());
}

// While the script runs, messages that come to the thread are handed to the
// window's events, and the progress is told every so often; the wait ends when
// the script has done everything. The script's window stays up for 20 s
// unless the test closes it, which it does only once the window has handled
// five messages and the progress has been told twice: the wait cannot end
// before that.
TEST_F(ProcesosReales, MientrasCorreElScriptLaVentanaAtiendeSusMensajes) {
  Escribe(base + "\\larga.txt", "0|Atendiendo Calverin|20000\r\n");
  Escribe(base + "\\atiende.bat",
          "@echo off\r\n"
          "\"" + standins + "ventanas.exe\" \"" + base + "\\larga.txt\"\r\n"
          "echo fin>\"" + base + "\\fin.txt\"\r\n");
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts to it
  const DWORD hilo = GetCurrentThreadId();
  std::atomic<bool> basta{false};
  std::thread cartero([&] {
    while (!basta) {
      PostThreadMessageA(hilo, WM_USER, 0, 0);
      Sleep(50);
    }
  });
  int atendidos = 0, avisos = 0;
  bool cerrada = false;
  ventana.alCeder = [&] {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_USER) ++atendidos;
    }
    if (!cerrada && atendidos >= 5 && avisos >= 2) {
      const HWND larga = ::FindWindowA(nullptr, "Atendiendo Calverin");
      if (larga != nullptr) cerrada = PostMessageA(larga, WM_CLOSE, 0, 0) != 0;
    }
  };
  const bool r = EjecutaAtendiendo(W("\"" + base + "\\atiende.bat\""), 100, [&] { ++avisos; });
  basta = true;
  cartero.join();
  EXPECT_TRUE(r);
  EXPECT_TRUE(cerrada) << "the script's window was closed by the test, not by its own time";
  EXPECT_EQ(Lee(base + "\\fin.txt"), "fin\r\n") << "the script ran to its end before the wait returned";
  EXPECT_GE(atendidos, 5);
  EXPECT_GE(avisos, 2);
}

TEST_F(ProcesosReales, UnProgramaQueNoExisteDaFalsoSinEsperar) {
  EXPECT_FALSE(EjecutaYEspera(W("\"" + base + "\\no existe.exe\" /x"), kINFINITE));
  EXPECT_FALSE(EjecutaYEspera(L"programa-que-no-existe-en-ninguna-parte", kINFINITE));
  EXPECT_EQ(ventana.cesiones, 0);
  EXPECT_TRUE(ventana.mensajes.empty());
}

TEST_F(ProcesosReales, UnProcesoQueYaTerminoAntesDeLaEsperaSeEsperaBien) {
  // The process ends during the yield before the wait.
  Escribe(base + "\\nada.txt", "");
  ventana.alCeder = [] { Sleep(1500); };
  EXPECT_TRUE(EjecutaYEspera(W("\"" + standins + "ventanas.exe\" \"" + base + "\\nada.txt\""), kINFINITE));
  EXPECT_TRUE(Existe(base + "\\nada.txt.log"));
}

TEST_F(ProcesosReales, UnLimiteQueSeAcabaDaVerdadero) {
  Escribe(base + "\\larga.txt", "0|Ventana larga|3000\r\n");
  EXPECT_TRUE(EjecutaYEspera(W("\"" + standins + "ventanas.exe\" \"" + base + "\\larga.txt\""), 200));
  // It was not waited for: its window comes up afterwards.
  EXPECT_TRUE(Espera([] { return ::FindWindowA(nullptr, "Ventana larga") != nullptr; }));
  EXPECT_TRUE(Espera([] { return ::FindWindowA(nullptr, "Ventana larga") == nullptr; }));
}

TEST_F(ProcesosReales, SeVeLaVentanaDeOtroProgramaYSuCierre) {
  Escribe(base + "\\guion.txt", "0|Ventana de Prueba Calverin|1500\r\n");
  auto& p = *platform::Sistema().procesos;
  const auto proceso = p.CreateProcessA("\"" + standins + "ventanas.exe\" \"" + base + "\\guion.txt\"",
                                        platform::kSW_SHOWNORMAL);
  ASSERT_NE(proceso, 0u);
  EXPECT_TRUE(Espera([&] { return p.FindWindowA("Ventana de Prueba Calverin") != 0; }));
  // The caption is compared without regard to case.
  EXPECT_NE(p.FindWindowA("VENTANA DE PRUEBA CALVERIN"), 0u);
  EXPECT_EQ(p.FindWindowA("Ventana de Prueba"), 0u);
  EXPECT_TRUE(Espera([&] { return p.FindWindowA("Ventana de Prueba Calverin") == 0; }));
  EXPECT_EQ(p.WaitForSingleObject(proceso, 15000), platform::kWAIT_OBJECT_0);
  EXPECT_TRUE(p.CloseHandle(proceso));
}

// A package type whose open command is the "ventanas" stand-in, registered
// where Wine looks for it, and removed at the end.
class ConPaquete : public ProcesosReales {
 protected:
  ConPaquete() {
    HKEY k = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.calvpkg", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                    nullptr);
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("CalverinPrueba.Paquete"), 23);
    RegCloseKey(k);
    const std::string orden = "\"" + standins + "ventanas.exe\" \"%1\"";
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CalverinPrueba.Paquete\\shell\\open\\command", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(orden.c_str()),
                   static_cast<DWORD>(orden.size() + 1));
    RegCloseKey(k);
  }
  ~ConPaquete() override {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\CalverinPrueba.Paquete");
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Classes\\.calvpkg");
  }
};

TEST_F(ConPaquete, AbreDocumentoConElProgramaAsociadoMaximizado) {
  Escribe(base + "\\paquete.calvpkg", "0|Paquete abierto|200\r\n");
  const std::int32_t r = AbreDocumento(L"paquete.calvpkg", 0);
  EXPECT_GT(r, 32);
  ASSERT_TRUE(Espera([&] { return Existe(base + "\\paquete.calvpkg.log"); }));
  const std::string registro = Lee(base + "\\paquete.calvpkg.log");
  // "<command line>|<working folder>|<show command>"
  EXPECT_NE(registro.find("paquete.calvpkg"), std::string::npos) << registro;
  EXPECT_NE(registro.find("|" + base + "|3\r\n"), std::string::npos) << registro;
}

TEST_F(ConPaquete, AbreDocumentoDeUnArchivoQueNoExiste) {
  EXPECT_LE(AbreDocumento(L"no-existe.calvpkg", 0), 32);
}

TEST_F(ConPaquete, InstalaYEsperaConLaVentanaReal) {
  // Two installer windows, one after the other, as the server's package
  // shows them.
  Escribe(base + "\\servidor.calvpkg", "500|Instalador de prueba|1500\r\n1000|Configuracion de prueba|1500\r\n");
  frmCalverin form;
  win32::VentanaWin32 real(GetModuleHandleA(nullptr), form);
  plataforma.Cambia([&](platform::Plataforma& p) { p.ventana = &real; });

  form.InstalaYEspera(L"servidor.calvpkg", L"Instalador de prueba", L"Configuracion de prueba");

  EXPECT_FALSE(real.Timer2Activo());
  EXPECT_FALSE(form.VentanaEncontrada);
  EXPECT_EQ(form.TituloVentana, L"Configuracion de prueba");
  // Each window was seen, and then seen gone, well before the limit.
  auto visto = [&](const std::string& titulo, bool encontrado) {
    for (const auto& [t, r] : procesos.busquedas) {
      if (t == titulo && r == encontrado) return true;
    }
    return false;
  };
  EXPECT_TRUE(visto("Instalador de prueba", true));
  EXPECT_TRUE(visto("Configuracion de prueba", true));
  ASSERT_FALSE(procesos.busquedas.empty());
  EXPECT_EQ(procesos.busquedas.back(), std::make_pair(std::string("Configuracion de prueba"), false));
  EXPECT_LT(form.Segundos, 20.0f);
  EXPECT_TRUE(Existe(base + "\\servidor.calvpkg.log"));
}

TEST_F(ConPaquete, InstalaYEsperaSinPaqueteNoAbreNada) {
  frmCalverin form;
  form.InstalaYEspera(L"no-existe.calvpkg", L"Instalador de prueba", L"");
  EXPECT_TRUE(procesos.busquedas.empty());
  EXPECT_EQ(ventana.enfoques, 0);
  EXPECT_FALSE(Existe(base + "\\no-existe.calvpkg.log"));
}

}  // namespace
}  // namespace calverin::pruebas
