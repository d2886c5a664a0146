// Rutinas: starting programs and opening documents.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Procesos.h"

namespace calverin {

// Starts the command line in a normal window that takes the focus, yields
// once to the window's events, and waits for the process it started to end or
// for the milliseconds to run out (platform::kINFINITE: no limit). True when
// the wait could be made (the process ended, or the time ran out); false when
// nothing was started or the wait failed. Shows no message.
bool EjecutaYEspera(const std::wstring& lineaComandos, std::uint32_t milisegundos);

// The same start, and a wait with no time limit during which the window keeps
// handling its events: the wait wakes for each message, hands the window its
// events, and goes on until the process has ended. Every cada milliseconds on
// the system's clock while the process runs, alPasar is called (when given):
// the caller shows how the work is going. alArrancar (when given) is called
// once, as soon as the process has started, before the first wait. Whatever
// the window's events do meanwhile (a click that starts something else, a
// close) is the caller's to guard against. True when the process was waited
// for to its end; false when nothing was started or the wait failed. Shows no
// message.
bool EjecutaAtendiendo(const std::wstring& lineaComandos, std::uint32_t cada,
                       const std::function<void()>& alPasar, const std::function<void()>& alArrancar = {});

// Opens the file with the program that Windows associates with it, maximised,
// with the program's folder as its working folder. Returns what ShellExecuteA
// returned (above 32 on success).
std::int32_t AbreDocumento(const std::wstring& archivo, platform::VentanaSO propietaria);

// The same opening, keeping the process that Windows started for it (an
// installer package's installer): its handle, 0 when none was started or
// the opening failed. The caller closes it with CierraProceso.
platform::Manejador AbreYConserva(const std::wstring& archivo, platform::VentanaSO propietaria);
// True while the process runs (a wait of no time finds it running).
bool SigueEnMarcha(platform::Manejador proceso);
void CierraProceso(platform::Manejador proceso);

// A top-level window whose caption is exactly the title (FindWindowA), or 0
// when there is none.
platform::VentanaSO BuscaVentana(const std::wstring& titulo);

}  // namespace calverin
