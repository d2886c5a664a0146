// Rutinas: administrator rights at start-up.
#pragma once
namespace calverin {

// Makes sure that the program runs with administrator rights, before it reads
// or writes anything of its own. True: it does, and start-up goes on. False:
// the program must end now, having changed nothing; either it has started
// itself again elevated, or that start failed (the user declined the
// elevation, ...) and an error message box said so.
//
// The manifest asks for no elevation (asInvoker): Windows does not start a
// program that demands it from the Run key at logon, and the wizard must come
// back by itself after its restart step. So the program asks for the rights
// itself, once it runs.
bool AseguraAdministrador();
// Whether the program's process runs with administrator rights: its token is
// elevated. A Windows without UAC (before Vista, whose GetTokenInformation
// does not know TokenElevation) has no elevation to ask for: yes there.
bool EsAdministrador();
// Starts the program again with the verb "runas" (elevated, after the user's
// consent): the same executable, the same command line arguments, the same
// working folder. Windows' error code: 0 when it started.
long RelanzaComoAdministrador();

}  // namespace calverin
