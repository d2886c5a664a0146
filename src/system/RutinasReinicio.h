// Rutinas: the restart of Windows.
#pragma once

namespace calverin {

// Asks Windows for a restart (forced: programs are ended without being asked)
// and returns at once; on the NT family the shutdown privilege is enabled
// first. False when Windows refused it (no privilege, a program that refuses
// to end): the log says so, and the caller tells the user.
bool ReiniciaWindows(bool forzado);
// Whether Windows is of the NT family.
bool EsWindowsNT();
// Enables the shutdown privilege in the token of the program's own process.
void HabilitaApagado();

}  // namespace calverin
