// The answers of the processes port that the launching routines rely on, as
// cases that hold on every platform: the unit tests run them over the
// in-memory processes (fakes/FakeProcesos) and its clock, the Wine tests over
// kernel32 and user32 with the stand-in "ventanas" (a program that shows a
// window with a given caption for a given time, then ends). What a case
// expects is what Windows does; where the two runs disagree, the fake is
// wrong, unless the case is marked as a Wine quirk.
//
// Each test program includes this header once and defines
// CreaEntornoProcesos().
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Procesos.h"

namespace calverin::pruebas {

class EntornoProcesos {
 public:
  virtual ~EntornoProcesos() = default;
  virtual platform::Procesos& Procesos() = 0;
  // A folder of the test's own whose name has blanks in it (ANSI, no final
  // backslash).
  virtual std::string Carpeta() const = 0;
  // Puts a program at carpeta\nombre (nombre ends with ".exe") and says what
  // to write after its path on a command line, so that, once started, it
  // shows a top-level window captioned titulo for about milisegundos and
  // then ends with the exit code codigoSalida.
  virtual std::string PonPrograma(const std::string& nombre, const std::string& titulo, std::uint32_t milisegundos,
                                  std::uint32_t codigoSalida = 0) = 0;
  // Lets time pass until the condition holds, at most limite ms; the
  // condition's last answer.
  virtual bool Espera(const std::function<bool()>& condicion, std::uint32_t limite) = 0;
  // A message for the test's thread comes now; and the thread handles every
  // message waiting in its queue.
  virtual void LlegaMensaje() = 0;
  virtual void AtiendeMensajes() = 0;
};

std::unique_ptr<EntornoProcesos> CreaEntornoProcesos();

class CasosProcesos : public ::testing::Test {
 protected:
  CasosProcesos() : e(CreaEntornoProcesos()) {}
  ~CasosProcesos() override {
    // Every process started is waited for (they all end by themselves) and
    // its handle closed.
    for (platform::Manejador h : abiertos_) {
      P().WaitForSingleObject(h, 20000);
      P().CloseHandle(h);
    }
  }
  platform::Procesos& P() { return e->Procesos(); }
  platform::Manejador Arranca(const std::string& linea) {
    const platform::Manejador h = P().CreateProcessA(linea, platform::kSW_SHOWNORMAL);
    if (h != 0) abiertos_.push_back(h);
    return h;
  }
  void Olvida(platform::Manejador h) {
    abiertos_.erase(std::remove(abiertos_.begin(), abiertos_.end(), h), abiertos_.end());
  }

  std::unique_ptr<EntornoProcesos> e;

 private:
  std::vector<platform::Manejador> abiertos_;
};

// The program of a command line is its first token; Windows adds ".exe" to a
// name without an extension, and tries an unquoted path with blanks piece by
// piece ("c:\a b\c.exe x" is first "c:\a", then "c:\a b\c.exe") until one is
// a program (CreateProcess, lpCommandLine).
TEST_F(CasosProcesos, QueProgramaArrancaCadaLineaDeComandos) {
  const std::string carpeta = e->Carpeta();
  const std::string args = e->PonPrograma("prueba uno.exe", "", 0);
  struct Caso {
    const char* que;
    std::string linea;
    bool arranca;
  };
  std::string mayusculas = carpeta;
  for (auto& c : mayusculas) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Caso casos[] = {
      {"the path in quotes", "\"" + carpeta + "\\prueba uno.exe\" " + args, true},
      {"the path in quotes, without .exe", "\"" + carpeta + "\\prueba uno\" " + args, true},
      {"the path in other case", "\"" + mayusculas + "\\PRUEBA UNO.EXE\" " + args, true},
      {"the path with blanks, without quotes", carpeta + "\\prueba uno.exe " + args, true},
      {"a program that is not there", "\"" + carpeta + "\\no existe.exe\" " + args, false},
      {"a name found nowhere", "programa-que-no-existe-en-ninguna-parte", false},
      {"an empty line", "", false},
  };
  for (const Caso& c : casos) {
    const platform::Manejador h = Arranca(c.linea);
    EXPECT_EQ(h != 0, c.arranca) << c.que << ": " << c.linea;
    if (h != 0) {
      EXPECT_EQ(P().WaitForSingleObject(h, 20000), platform::kWAIT_OBJECT_0) << c.que;
    }
  }
}

// A wait says whether the process ended, the limit ran out first, or no wait
// could be made (a handle already closed).
TEST_F(CasosProcesos, LoQueDiceLaEspera) {
  const std::string linea = "\"" + e->Carpeta() + "\\espera.exe\" " + e->PonPrograma("espera.exe", "", 1500);
  const platform::Manejador h = Arranca(linea);
  ASSERT_NE(h, 0u);
  struct Paso {
    const char* que;
    std::uint32_t limite;
    std::uint32_t resultado;
  };
  const Paso pasos[] = {
      {"no wait while it runs", 0, platform::kWAIT_TIMEOUT},
      {"until it ends", platform::kINFINITE, platform::kWAIT_OBJECT_0},
      {"an ended process stays ended", 0, platform::kWAIT_OBJECT_0},
  };
  for (const Paso& p : pasos) EXPECT_EQ(P().WaitForSingleObject(h, p.limite), p.resultado) << p.que;
  EXPECT_TRUE(P().CloseHandle(h));
  Olvida(h);
  EXPECT_FALSE(P().CloseHandle(h)) << "a handle closed twice";
  EXPECT_EQ(P().WaitForSingleObject(h, 0), platform::kWAIT_FAILED) << "a wait on a closed handle";
}

// The code a process ended with, as its program gave it; STILL_ACTIVE while
// it runs; nothing for a handle already closed.
TEST_F(CasosProcesos, ElCodigoDeSalida) {
  struct Caso {
    const char* que;
    std::uint32_t codigo;
  };
  const Caso casos[] = {{"a program that ends well", 0}, {"an installer that failed", 1603}, {"another code", 3}};
  int n = 0;
  for (const Caso& c : casos) {
    const std::string nombre = "salida" + std::to_string(n++) + ".exe";
    const std::string linea = "\"" + e->Carpeta() + "\\" + nombre + "\" " + e->PonPrograma(nombre, "", 1000, c.codigo);
    const platform::Manejador h = Arranca(linea);
    ASSERT_NE(h, 0u) << c.que;
    std::uint32_t codigo = 0;
    EXPECT_TRUE(P().GetExitCodeProcess(h, codigo)) << c.que;
    EXPECT_EQ(codigo, platform::kSTILL_ACTIVE) << c.que << ": while it runs";
    ASSERT_EQ(P().WaitForSingleObject(h, 20000), platform::kWAIT_OBJECT_0) << c.que;
    EXPECT_TRUE(P().GetExitCodeProcess(h, codigo)) << c.que;
    EXPECT_EQ(codigo, c.codigo) << c.que;
    EXPECT_TRUE(P().CloseHandle(h));
    Olvida(h);
    EXPECT_FALSE(P().GetExitCodeProcess(h, codigo)) << c.que << ": a closed handle";
  }
}

// The wait on a process or a message: a message waiting in the queue ends it
// at once, and keeps ending it until the thread handles it; the process's end
// comes first when both are there.
TEST_F(CasosProcesos, LaEsperaDeUnProcesoOUnMensaje) {
  const std::string linea = "\"" + e->Carpeta() + "\\atento.exe\" " + e->PonPrograma("atento.exe", "", 1500);
  e->AtiendeMensajes();
  const platform::Manejador h = Arranca(linea);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(P().MsgWaitForMultipleObjects(h, 0), platform::kWAIT_TIMEOUT) << "nothing yet";
  e->LlegaMensaje();
  EXPECT_EQ(P().MsgWaitForMultipleObjects(h, platform::kINFINITE), platform::kWAIT_MENSAJE) << "a message came";
  EXPECT_EQ(P().MsgWaitForMultipleObjects(h, 0), platform::kWAIT_MENSAJE) << "still waiting to be handled";
  e->AtiendeMensajes();
  EXPECT_EQ(P().MsgWaitForMultipleObjects(h, platform::kINFINITE), platform::kWAIT_OBJECT_0) << "until it ends";
  e->LlegaMensaje();
  EXPECT_EQ(P().MsgWaitForMultipleObjects(h, 0), platform::kWAIT_OBJECT_0) << "ended, with a message waiting";
  e->AtiendeMensajes();
  EXPECT_TRUE(P().CloseHandle(h));
  Olvida(h);
  EXPECT_EQ(P().MsgWaitForMultipleObjects(h, 0), platform::kWAIT_FAILED) << "a wait on a closed handle";
}

// FindWindowA(NULL, caption): the whole caption, without regard to case
// (FindWindow: "the search is not case-sensitive"), while the window is
// there.
TEST_F(CasosProcesos, LaVentanaDeOtroProgramaPorSuTitulo) {
  const std::string titulo = "Ventana de Casos Calverin";
  const std::string linea =
      "\"" + e->Carpeta() + "\\ventana.exe\" " + e->PonPrograma("ventana.exe", titulo, 2000);
  ASSERT_NE(Arranca(linea), 0u);
  ASSERT_TRUE(e->Espera([&] { return P().FindWindowA(titulo) != 0; }, 15000)) << "the window did not come";
  struct Caso {
    std::string titulo;
    bool encontrada;
  };
  const Caso casos[] = {
      {titulo, true},
      {"VENTANA DE CASOS CALVERIN", true},
      {"ventana de casos calverin", true},
      {"Ventana de Casos", false},
      {titulo + " ", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(P().FindWindowA(c.titulo) != 0, c.encontrada) << "[" << c.titulo << "]";
  EXPECT_TRUE(e->Espera([&] { return P().FindWindowA(titulo) == 0; }, 15000)) << "the window did not go";
}

}  // namespace calverin::pruebas
