// Processes, top-level windows and the shell, in memory, on the fake clock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <limits>
#include <string>
#include <vector>

#include "fakes/FakeReloj.h"
#include "platform/Procesos.h"

namespace calverin::fakes {

// Thrown by WaitForSingleObject when it would wait for ever: an INFINITE wait
// on a process that nothing will end. Tests catch it where the real program
// would hang.
struct EsperaInterminable {};

class FakeProcesos : public platform::Procesos {
 public:
  static constexpr std::int64_t kNunca = std::numeric_limits<std::int64_t>::max();

  explicit FakeProcesos(FakeReloj& reloj) : reloj_(reloj) {}

  // --- The world ------------------------------------------------------------
  // A program that can be started: its path (compared without regard to case;
  // ".exe" may be left out of the command line), and how long its process runs
  // (kNunca: until the test ends it with Termina), and the code it ends with.
  void AgregaPrograma(const std::string& ruta, std::int64_t duracion = 0, std::uint32_t codigoSalida = 0);
  // A top-level window with that caption exists from desde (included) to
  // hasta (excluded), in the clock's milliseconds.
  void AgregaVentana(const std::string& titulo, std::int64_t desde, std::int64_t hasta = kNunca);
  // Ends the i-th started process now.
  void Termina(std::size_t i);

  // Called at the start of every WaitForSingleObject and
  // MsgWaitForMultipleObjects, before it looks at the process: what happens
  // in the world while the program waits.
  std::function<void(platform::Manejador)> alEsperar;
  // The next wait fails (WAIT_FAILED) without waiting.
  bool fallaProximaEspera = false;
  // What ShellExecuteA returns.
  std::intptr_t resultadoShellExecute = 42;

  // --- The port ---------------------------------------------------------------
  platform::Manejador CreateProcessA(const std::string& lineaComandos, int mostrar) override;
  std::uint32_t WaitForSingleObject(platform::Manejador objeto, std::uint32_t milisegundos) override;
  // Waits on the clock, as a blocked thread does, until the process ends or
  // the window's queue holds a message (FakeReloj::ProximoMensaje: a message
  // that comes, a tick of a running Timer2), whichever is first; throws
  // EsperaInterminable when neither will ever come and there is no limit.
  std::uint32_t MsgWaitForMultipleObjects(platform::Manejador objeto, std::uint32_t milisegundos) override;
  bool CloseHandle(platform::Manejador objeto) override;
  // The program's code once the process has ended on the clock (a process
  // ended with Termina: that code too), kSTILL_ACTIVE before; false for a
  // closed or unknown handle.
  bool GetExitCodeProcess(platform::Manejador proceso, std::uint32_t& codigo) override;
  platform::VentanaSO FindWindowA(const std::string& titulo) override;
  std::intptr_t ShellExecuteA(platform::VentanaSO propietaria, const std::string& archivo,
                              const std::string& carpeta, int mostrar) override;
  // The same opening (through ShellExecuteA, so that what a test hangs there
  // sees it), and a process started for it that runs for the time set for
  // the file in duracionApertura (compared without regard to case; a file
  // not named there: 0, the process has ended at once), or none when the
  // opening failed.
  std::map<std::string, std::int64_t> duracionApertura;
  platform::Manejador ShellExecuteExA(platform::VentanaSO propietaria, const std::string& archivo,
                                      const std::string& carpeta, int mostrar, std::intptr_t& instancia) override;

  // --- What happened ----------------------------------------------------------
  struct Proceso {
    std::string lineaComandos;
    int mostrar = 0;
    std::int64_t inicio = 0;
    std::int64_t fin = kNunca;   // when it ends (or ended)
    std::uint32_t codigoSalida = 0;
    platform::Manejador manejador = 0;
    bool cerrado = false;        // its handle was closed
  };
  struct Espera {
    platform::Manejador objeto;
    std::uint32_t milisegundos;
    std::uint32_t resultado;
    std::int64_t desde, hasta;   // the clock before and after
  };
  struct Apertura {
    platform::VentanaSO propietaria;
    std::string archivo, carpeta;
    int mostrar;
  };
  std::vector<Proceso> procesos;       // every process started
  std::vector<std::string> fallidos;   // command lines that started nothing
  std::vector<Espera> esperas;         // both kinds of wait
  std::vector<Apertura> aperturas;     // every ShellExecuteA
  int busquedas = 0;                   // FindWindowA calls
  // Every call of the port, in order ("CreateProcessA", "WaitForSingleObject",
  // "MsgWaitForMultipleObjects", "CloseHandle", "GetExitCodeProcess",
  // "FindWindowA", "ShellExecuteA"); tests may add their own.
  std::vector<std::string> sucesos;

  int ManejadoresAbiertos() const;

 private:
  std::uint32_t Espera(const char* llamada, platform::Manejador objeto, std::uint32_t milisegundos, bool conMensajes);
  struct ProgramaConocido {
    std::string ruta;
    std::int64_t duracion;
    std::uint32_t codigoSalida;
  };
  struct VentanaConocida {
    std::string titulo;
    std::int64_t desde, hasta;
  };
  Proceso* Busca(platform::Manejador objeto);

  FakeReloj& reloj_;
  std::vector<ProgramaConocido> programas_;
  std::vector<VentanaConocida> ventanas_;
};

}  // namespace calverin::fakes
