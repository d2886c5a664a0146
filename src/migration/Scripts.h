// The two batch scripts that make and restore the dump "RespaldoQMV.sql" in
// the program's folder. Each writing replaces the whole script: its lines in
// the OEM code page, the one the batch interpreter reads them in (see
// system/Lotes.h), each ended by CR LF. Errors pass to the caller.
#pragma once
#include <string>

namespace calverin {

// The dump, in the program's folder: written by the one script, verified,
// and fed to the new server by the other.
inline constexpr const wchar_t* kArchivoRespaldo = L"RespaldoQMV.sql";

// Writes "respalda.bat": the old installation's dump program, from the
// client-tools folder rutaBin (which ends with a backslash), dumps every
// database into "RespaldoQMV.sql". A rutaBin with a control character in it
// (a line break would add commands to the script), or with a character that
// the OEM code page lacks (the script would name another folder), is refused:
// an error box names "Ruta BIN" and the settings file, nothing is written (a
// script already there is left as it was) and the result is false.
bool CreaRespalda(const std::wstring& rutaBin);

// Writes "restaura.bat": the new installation's command-line client, found
// through the value "Location" that its installer writes, feeds the dump to
// the new server as root, whatever that server's configuration says: a first
// connection raises the server's max_allowed_packet to kPaqueteRestauracion,
// and the one that reads the dump keeps the old server's rules in its session
// (not strict, a 0 kept in an AUTO_INCREMENT column, invalid dates allowed,
// latin1 for the client and for the databases and tables created), going on
// past a failing statement. A "Location" with a control character in it, or
// one that the OEM code page lacks, is refused as rutaBin is above, the box
// naming the registry key and value.
bool CreaRestaura();

// How a folder is written inside the scripts' double quotes: as it is, but
// with every "%" doubled (a batch file would expand it) and without double
// quotes (a file name cannot hold one, and it would end the quoted text).
std::wstring CarpetaEnScript(const std::wstring& carpeta);

}  // namespace calverin
