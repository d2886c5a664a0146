#include "system/RutinasProcesos.h"

#include "platform/Plataforma.h"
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

std::int32_t AbreDocumento(const std::wstring& archivo, platform::VentanaSO propietaria) {
  auto& sistema = Sistema();
  const auto resultado = sistema.procesos->ShellExecuteA(
      propietaria, AAnsi(archivo), AAnsi(sistema.programa->Carpeta()), platform::kSW_SHOWMAXIMIZED);
  return static_cast<std::int32_t>(resultado);
}

platform::VentanaSO BuscaVentana(const std::wstring& titulo) {
  return Sistema().procesos->FindWindowA(AAnsi(titulo));
}

}  // namespace calverin
