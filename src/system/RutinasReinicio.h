// Rutinas: the restart of Windows.
#pragma once

namespace calverin {

// Asks Windows for a restart (forced: programs are ended without being asked)
// and returns at once; on the NT family the shutdown privilege is enabled
// first. Nothing is reported when Windows refuses.
void ReiniciaWindows(bool forzado);
// Whether Windows is of the NT family.
bool EsWindowsNT();
// Enables the shutdown privilege in the token of the program's own process.
void HabilitaApagado();

}  // namespace calverin
