// Rutinas: files and folders.
//
// The two tests list the path through the platform's listing by pattern, so a
// path may hold wildcards, and each test ends any listing in progress.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Archivos.h"

namespace calverin {

// True when an ordinary file (not a folder, not hidden, not system) matches
// the path. False for the empty text and on any error.
bool ExisteArchivo(const std::wstring& ruta);
// True when the listing of the path with folders included yields a name (an
// ordinary file that matches counts too); for a path that ends in "\", as
// CreaRuta gives it, that is exactly when the folder exists. False on any
// error.
bool ExisteCarpeta(const std::wstring& ruta);
// Creates the folder and every missing level above it, ignoring every failure
// on the way; true when the folder exists at the end. A path of blanks only
// shows an error message and gives false.
bool CreaRuta(std::wstring ruta);
// Copies the source's bytes to the destination, 30000 bytes at a time,
// yielding to the window's events before each chunk. Files of any size are
// copied: lengths and offsets are 64-bit, in the 32-bit build too. The new
// bytes go to a file beside the destination, which takes the destination's
// place only when it holds all of them: a copy that fails leaves the
// destination as it was. The first error (a full disk, a source that cannot
// be read, a destination that cannot be written or replaced) stops the copy
// and is shown in one message box that names both files; nothing is
// returned. alCopiar, when given, is told after each chunk written the bytes
// of the file copied so far (what it last told is what a failed copy had
// written when it stopped).
void CopiaArchivo(const std::wstring& origen, const std::wstring& destino,
                  const std::function<void(std::int64_t)>& alCopiar = {});
// True when both paths name one and the same existing file (not a folder),
// however they are written. False otherwise, and on any failure.
bool MismoArchivo(const std::wstring& ruta1, const std::wstring& ruta2);
// The size in bytes of the file at the path, as it is now (also while another
// program writes it: the file is opened for no access, which no sharing
// refuses); -1 when it cannot be measured (missing, a folder, any error).
std::int64_t TamanoArchivo(const std::wstring& ruta);
// True when another program holds the file open (it cannot be opened for
// itself alone: a sharing violation); false when it is free or not there.
bool ArchivoEnUso(const std::wstring& ruta);
// A small text file as lines (the program's ANSI code page, CR LF): written
// whole, replacing the file, or read whole. Raise the file's errors; the file
// is closed either way.
void EscribeLineas(const std::wstring& ruta, const std::vector<std::wstring>& lineas);
std::vector<std::wstring> LeeLineas(const std::wstring& ruta);
// Appends one line (the program's ANSI code page, then CR LF) at the end of a
// text file, which is made when it is not there. The line goes in one write
// through a handle that only appends, and the file stays shared with readers
// and with other programs appending: two runs of the program may write to
// one file, and nothing already in it is ever written over. The file is not
// taken under a number (the numbered files of the run are left as they are).
// Raises the file's error; the file is closed either way.
void AgregaLinea(const std::wstring& ruta, const std::wstring& linea);
// Gives the file the DACL of what the program writes and runs: full control
// for the administrators and the system, nothing for anyone else, and nothing
// inherited from its folder (where other users may be let in), so that no
// other user reads the data or edits what the program runs. The DACL stays
// with the file when it is written over or moved. Raises the file's error (53
// when it is not there).
void ProtegeArchivo(const std::wstring& ruta);
// Writes the lines (as EscribeLineas does) to a new file beside ruta, gives
// it the program's DACL (as ProtegeArchivo), puts its bytes on the disk, and
// then moves it into ruta's place in one move, replacing the file there
// (MoveFileEx with MOVEFILE_REPLACE_EXISTING): ruta holds either its old
// bytes or all the new ones, never part of them. Any failure on the way (a
// full disk, a folder where no file can be made, a ruta in use) deletes the
// new file, leaves ruta as it was, and raises the file's error.
void ReemplazaConLineas(const std::wstring& ruta, const std::vector<std::wstring>& lineas);
// Gives a report that the user is asked to read (what the verification or the
// restore check found) the DACL of a report: full control for the
// administrators and the system, reading for the machine's users (BUILTIN\Users),
// nothing else and nothing inherited; so that a user who is not elevated opens
// it from Explorer, and nobody but the administrators changes it. Stays with
// the file as ProtegeArchivo's does; raises the file's error likewise.
void ProtegeReporte(const std::wstring& ruta);
// The entries that each of the two gives a file, in order.
std::vector<platform::EntradaDacl> DaclDelPrograma();
std::vector<platform::EntradaDacl> DaclDeReporte();
// Deletes the file; raises the file's error (53 when it is not there).
void BorraArchivo(const std::wstring& ruta);
// Gives the file a new name (in the same folder, or another on the same
// drive), never over an existing file; raises the file's error (75 when the
// new name is taken).
void RenombraArchivo(const std::wstring& ruta, const std::wstring& nueva);

}  // namespace calverin
