// How a box sends the user to run one step by hand.
#pragma once
#include <cstdint>
#include <string>

namespace calverin {

// The sentence that tells how to run one step alone, for a box that asks for
// it: the program put in manual mode (the value "Proceso automático" of the
// section [Programa] of the settings file archivoIni set to N; the mode is read
// at start-up only, so the program is started again), only that step ticked,
// named by its caption, and "Iniciar" pressed.
std::wstring ExplicaPasoManual(std::uint8_t paso, const std::wstring& archivoIni);

}  // namespace calverin
