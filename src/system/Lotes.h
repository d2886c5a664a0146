// Rutinas: the batch files that the program writes and then runs.
//
// What the program runs is what it wrote: a batch file gets the program's
// DACL as it is written (ProtegeArchivo: the administrators and the system
// only), and just before it runs its bytes are compared with those written,
// while nobody may write it (LoteReservado).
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

#include "platform/Archivos.h"

namespace calverin {

// Writes the batch file whole, replacing it: each line in the OEM code page,
// ended by CR LF; then gives it the program's DACL and keeps its bytes for
// LoteReservado. Raises the file's errors (the DACL's too); the file is
// closed either way. A character that the code page lacks would be written as
// '?': the caller refuses such a text first (FueraDeLote).
void EscribeLote(const std::wstring& ruta, const std::vector<std::wstring>& lineas);

// A batch file about to run, held from its check to the end of this object:
// opened for reading with reading alone shared, so that no program may write
// it meanwhile (and one that holds it open for writing makes the opening
// fail), and its bytes compared with those that EscribeLote wrote last at
// that path since the ports were installed (the program's start). The batch
// interpreter, which only reads it, still opens it.
class LoteReservado {
 public:
  explicit LoteReservado(const std::wstring& ruta);
  ~LoteReservado();
  LoteReservado(const LoteReservado&) = delete;
  LoteReservado& operator=(const LoteReservado&) = delete;
  // True when the file holds exactly the bytes written; false when they
  // differ, when it was not written in this run of the program, or when it
  // cannot be opened so (missing, held for writing by another program).
  bool Intacto() const { return intacto_; }

 private:
  platform::Manejador h_ = platform::kSinManejador;
  bool intacto_ = false;
};

// The characters of the text that a batch file cannot hold, because the OEM
// code page lacks them, each once, in the order they come; empty when every
// character fits.
std::wstring FueraDeLote(const std::wstring& texto);

// The number of the code page in which batch files are written (GetOEMCP),
// for the messages that name it.
std::uint32_t PaginaDeLote();

}  // namespace calverin
