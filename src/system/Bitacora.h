// Rutinas: the run's log, "Calverin.log" in the program's folder, which a
// technician reads after a run: when the program started and as what, each
// step's start and end, each command line run and its exit code, each
// installer window seen, the verification's and the restore check's
// summaries, each box shown and the answer given.
//
// Each line is the local date and time ("2026-12-16 09:05:07"), two blanks
// and the text on one line (its own line ends become " | "), in the ANSI
// code page, ending CR LF, appended to what earlier runs wrote (AgregaLinea).
// The file is opened for each line and closed again: a run ended by force
// loses nothing it wrote, and a technician may open it while the program
// runs.
//
// It is a log: writing it never stops nor changes the run. A line that
// cannot be written (a read-only folder, a full disk, the file in use, ports
// not installed) is dropped without a word, and nothing is raised.
//
// Root's password never reaches it: while a secret is held here
// (OcultaEnBitacora), every line that holds it, as typed or as the SQL
// literal that a server message may quote, has it written as asterisks.
#pragma once
#include <string>

namespace calverin {

inline constexpr const wchar_t* kArchivoBitacora = L"Calverin.log";

// Appends the line.
void AnotaBitacora(const std::wstring& texto) noexcept;

// Holds a secret for the lines to come, until OlvidaSecretosBitacora, which
// wipes the log's copies of it (BorraSecreto).
void OcultaEnBitacora(const std::wstring& secreto) noexcept;
void OlvidaSecretosBitacora() noexcept;

// The text up to its first line end.
std::wstring PrimeraLinea(const std::wstring& texto);

}  // namespace calverin
