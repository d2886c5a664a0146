#include "system/RutinasProcesos.h"

#include "platform/Plataforma.h"
#include "system/Intervalo.h"
#include "system/Texto.h"

namespace calverin {

using platform::Sistema;

bool EjecutaYEspera(const std::wstring& lineaComandos, std::uint32_t milisegundos) {
  auto& sistema = Sistema();
  // The handle comes from the start itself, so a process that ends at once is
  // still waited for (its handle stays valid until it is closed).
  const platform::Manejador proceso = sistema.procesos->CreateProcessA(
      AAnsi(lineaComandos), platform::kSW_SHOWNORMAL);
  if (proceso == 0) return false;
  sistema.ventana->CedeEventos();
  const bool esperado =
      sistema.procesos->WaitForSingleObject(proceso, milisegundos) != platform::kWAIT_FAILED;
  sistema.procesos->CloseHandle(proceso);
  return esperado;
}

bool EjecutaAtendiendo(const std::wstring& lineaComandos, std::uint32_t cada,
                       const std::function<void()>& alPasar) {
  auto& sistema = Sistema();
  const platform::Manejador proceso = sistema.procesos->CreateProcessA(
      AAnsi(lineaComandos), platform::kSW_SHOWNORMAL);
  if (proceso == 0) return false;
  // Closed however the wait ends: the window's events may raise.
  struct Cierra {
    platform::Manejador h;
    ~Cierra() { Sistema().procesos->CloseHandle(h); }
  } cierra{proceso};
  sistema.ventana->CedeEventos();
  Intervalo aviso(cada);
  bool terminado = false;
  for (;;) {
    // Asleep until the process ends, a message comes, or it is time to tell.
    const std::uint32_t r = sistema.procesos->MsgWaitForMultipleObjects(proceso, aviso.Falta());
    if (r == platform::kWAIT_OBJECT_0) {
      terminado = true;
      break;
    }
    if (r == platform::kWAIT_MENSAJE) {
      sistema.ventana->CedeEventos();
    } else if (r != platform::kWAIT_TIMEOUT) {
      break;
    }
    if (aviso.Cumplido() && alPasar) alPasar();
  }
  return terminado;
}

std::int32_t AbreDocumento(const std::wstring& archivo, platform::VentanaSO propietaria) {
  auto& sistema = Sistema();
  const auto resultado = sistema.procesos->ShellExecuteA(
      propietaria, AAnsi(archivo), AAnsi(sistema.programa->Carpeta()), platform::kSW_SHOWMAXIMIZED);
  return static_cast<std::int32_t>(resultado);
}

platform::Manejador AbreYConserva(const std::wstring& archivo, platform::VentanaSO propietaria) {
  auto& sistema = Sistema();
  std::intptr_t instancia = 0;
  return sistema.procesos->ShellExecuteExA(propietaria, AAnsi(archivo), AAnsi(sistema.programa->Carpeta()),
                                           platform::kSW_SHOWMAXIMIZED, instancia);
}

bool SigueEnMarcha(platform::Manejador proceso) {
  return proceso != 0 && Sistema().procesos->WaitForSingleObject(proceso, 0) == platform::kWAIT_TIMEOUT;
}

void CierraProceso(platform::Manejador proceso) {
  if (proceso != 0) Sistema().procesos->CloseHandle(proceso);
}

platform::VentanaSO BuscaVentana(const std::wstring& titulo) {
  return Sistema().procesos->FindWindowA(AAnsi(titulo));
}

}  // namespace calverin
