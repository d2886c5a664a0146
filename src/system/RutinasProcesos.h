// Rutinas: starting programs and opening documents.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Procesos.h"

namespace calverin {

// Starts the command line in a normal window that takes the focus, yields
// once to the window's events, and waits for the process it started to end or
// for the milliseconds to run out (platform::kINFINITE: no limit). True when
// the wait could be made (the process ended, or the time ran out); false when
// nothing was started or the wait failed. Shows no message.
bool EjecutaYEspera(const std::wstring& lineaComandos, std::uint32_t milisegundos);

// Opens the file with the program that Windows associates with it, maximised,
// with the program's folder as its working folder. Returns what ShellExecuteA
// returned (above 32 on success).
std::int32_t AbreDocumento(const std::wstring& archivo, platform::VentanaSO propietaria);

// A top-level window whose caption is exactly the title (FindWindowA), or 0
// when there is none.
platform::VentanaSO BuscaVentana(const std::wstring& titulo);

}  // namespace calverin
