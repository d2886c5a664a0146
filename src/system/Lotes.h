// Rutinas: the batch files that the program writes and then runs.
//
// The command interpreter reads a batch file in the console's code page,
// which is the OEM code page of the system (850 on a Western European
// Windows), not the ANSI one of the program's other files: a folder written
// in ANSI bytes would name another folder there ("Aplicación" in 1252 bytes
// reads as "Aplicaci¾n" in 850). The lines of a batch file are written in the
// OEM code page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace calverin {

// Writes the batch file whole, replacing it: each line in the OEM code page,
// ended by CR LF. Raises the file's errors; the file is closed either way. A
// character that the code page lacks would be written as '?': the caller
// refuses such a text first (FueraDeLote).
void EscribeLote(const std::wstring& ruta, const std::vector<std::wstring>& lineas);

// The characters of the text that a batch file cannot hold, because the OEM
// code page lacks them, each once, in the order they come; empty when every
// character fits.
std::wstring FueraDeLote(const std::wstring& texto);

// The number of the code page in which batch files are written (GetOEMCP),
// for the messages that name it.
std::uint32_t PaginaDeLote();

}  // namespace calverin
