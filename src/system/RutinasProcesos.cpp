#include "system/RutinasProcesos.h"

#include "platform/Plataforma.h"
#include "system/Bitacora.h"
#include "system/Intervalo.h"
#include "system/Texto.h"

namespace calverin {

using platform::Sistema;

namespace {

// The command line in the log as it starts, or that it did not.
platform::Manejador Arranca(const std::wstring& lineaComandos) {
  const platform::Manejador proceso =
      Sistema().procesos->CreateProcessA(AAnsi(lineaComandos), platform::kSW_SHOWNORMAL);
  AnotaBitacora((proceso != 0 ? L"Se ejecuta: " : L"No se pudo ejecutar: ") + lineaComandos);
  return proceso;
}

// How the wait for the command line ended, in the log: its exit code once
// it has ended.
void AnotaFinal(const std::wstring& lineaComandos, platform::Manejador proceso, std::uint32_t espera) {
  std::wstring como;
  std::uint32_t codigo = 0;
  if (espera == platform::kWAIT_FAILED) {
    como = L"No se pudo esperar a que terminara";
  } else if (!Sistema().procesos->GetExitCodeProcess(proceso, codigo)) {
    como = L"Termin\u00f3 (sin c\u00f3digo de salida)";
  } else if (codigo == platform::kSTILL_ACTIVE) {
    como = L"Sigue en marcha al dejar de esperarlo";
  } else {
    como = L"Termin\u00f3 con el c\u00f3digo de salida " + std::to_wstring(codigo);
  }
  AnotaBitacora(como + L": " + lineaComandos);
}

}  // namespace

bool EjecutaYEspera(const std::wstring& lineaComandos, std::uint32_t milisegundos) {
  auto& sistema = Sistema();
  // The handle comes from the start itself, so a process that ends at once is
  // still waited for (its handle stays valid until it is closed).
  const platform::Manejador proceso = Arranca(lineaComandos);
  if (proceso == 0) return false;
  sistema.ventana->CedeEventos();
  const std::uint32_t espera = sistema.procesos->WaitForSingleObject(proceso, milisegundos);
  AnotaFinal(lineaComandos, proceso, espera);
  sistema.procesos->CloseHandle(proceso);
  return espera != platform::kWAIT_FAILED;
}

bool EjecutaAtendiendo(const std::wstring& lineaComandos, std::uint32_t cada,
                       const std::function<void()>& alPasar, const std::function<void()>& alArrancar) {
  auto& sistema = Sistema();
  const platform::Manejador proceso = Arranca(lineaComandos);
  if (proceso == 0) return false;
  // Closed however the wait ends: the window's events may raise.
  struct Cierra {
    platform::Manejador h;
    ~Cierra() { Sistema().procesos->CloseHandle(h); }
  } cierra{proceso};
  if (alArrancar) alArrancar();
  sistema.ventana->CedeEventos();
  Intervalo aviso(cada);
  for (;;) {
    // Asleep until the process ends, a message comes, or it is time to tell.
    const std::uint32_t r = sistema.procesos->MsgWaitForMultipleObjects(proceso, aviso.Falta());
    if (r == platform::kWAIT_OBJECT_0) {
      AnotaFinal(lineaComandos, proceso, r);
      return true;
    }
    if (r == platform::kWAIT_MENSAJE) {
      sistema.ventana->CedeEventos();
    } else if (r != platform::kWAIT_TIMEOUT) {
      AnotaFinal(lineaComandos, proceso, platform::kWAIT_FAILED);
      return false;
    }
    if (aviso.Cumplido() && alPasar) alPasar();
  }
}

std::int32_t AbreDocumento(const std::wstring& archivo, platform::VentanaSO propietaria) {
  auto& sistema = Sistema();
  const auto resultado = sistema.procesos->ShellExecuteA(
      propietaria, AAnsi(archivo), AAnsi(sistema.programa->Carpeta()), platform::kSW_SHOWMAXIMIZED);
  AnotaBitacora((resultado > 32 ? L"Se abre: " : L"No se pudo abrir (error " + std::to_wstring(resultado) + L"): ") +
                archivo);
  return static_cast<std::int32_t>(resultado);
}

platform::Manejador AbreYConserva(const std::wstring& archivo, platform::VentanaSO propietaria) {
  auto& sistema = Sistema();
  std::intptr_t instancia = 0;
  const platform::Manejador proceso = sistema.procesos->ShellExecuteExA(
      propietaria, AAnsi(archivo), AAnsi(sistema.programa->Carpeta()), platform::kSW_SHOWMAXIMIZED, instancia);
  if (instancia <= 32) {
    AnotaBitacora(L"No se pudo abrir (error " + std::to_wstring(instancia) + L"): " + archivo);
  } else {
    AnotaBitacora(L"Se abre: " + archivo);
  }
  return proceso;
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
