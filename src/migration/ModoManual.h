// How a box sends the user to run one step by hand.
#pragma once
#include <cstdint>
#include <string>

namespace calverin {

// The sentence that tells how to run one step alone, for a box that asks for
// it. In automatic mode: the program put in manual mode (the value "Proceso
// automático" of the section [Programa] of the settings file archivoIni set
// to N; the mode is read at start-up only, so the program is started again),
// only that step ticked, named by its caption, and "Iniciar" pressed; then the
// way back to the automatic run, which goes on at the step it was at (a manual
// pass saves no step). In manual mode: only that step ticked and "Iniciar".
std::wstring ExplicaPasoManual(std::uint8_t paso, bool automatico, const std::wstring& archivoIni);

}  // namespace calverin
