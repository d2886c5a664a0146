// Files and folders, as the run-time offers them over kernel32: the listing of
// files by wildcard pattern, numbered files for text lines and for bytes, the
// creation of folders, and what a copy needs to put a file in place of another
// in one move. Paths and lines are ANSI bytes. Every failure raises
// calverin::ErrorEjecucion with the run-time's number (52 bad name or number,
// 53 file not found, 55 already open, 57 device I/O error, 61 disk full,
// 62 input past the end, 67 too many files, 68 device unavailable,
// 70 permission denied, 75 path or file access error, 76 path not found).
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

class Archivos {
 public:
  virtual ~Archivos() = default;

  // --- The listing by pattern ------------------------------------------------
  // There is one listing at a time: PrimerNombre starts a new one, which ends
  // the listing in progress, and SiguienteNombre goes on with it.
  //
  // Starts the listing of the pattern (a path whose last part may hold the
  // wildcards * and ?; a pattern that ends in "\" lists everything in that
  // folder) and returns the first name (the name only, without its folder), or
  // the empty text when nothing matches. Ordinary files are always listed,
  // folders only when conCarpetas is true (then "." and ".." are listed as in
  // any folder), hidden and system files and folders never. A folder that does
  // not exist lists nothing; a drive or network share that is not there raises
  // 68, a malformed pattern 52.
  virtual std::string PrimerNombre(const std::string& patron, bool conCarpetas) = 0;
  // The next name of the listing in progress, or the empty text when there is
  // no more (the listing is then over). Raises 5 when no listing is in progress.
  virtual std::string SiguienteNombre() = 0;

  // --- Numbered files (1 to 255) ---------------------------------------------
  enum class Modo {
    Entrada,          // text lines, for reading; the file must exist (53)
    Salida,           // text lines, for writing; creates the file or empties it
    BinarioLectura,   // bytes, for reading only; the file must exist (53)
    BinarioEscritura, // bytes, reading and writing; created when missing, kept otherwise
  };
  // The lowest number not in use. Raises 67 when all are in use.
  virtual std::int16_t ArchivoLibre() = 0;
  // Opens the file under the number (52 for a number outside 1..255, 55 for
  // one already in use). The position starts at the beginning.
  virtual void Abre(std::int16_t numero, const std::string& ruta, Modo modo) = 0;
  // The file's length in bytes. Raises 6 (overflow) for a file of 2 GiB or more.
  virtual std::int32_t Longitud(std::int16_t numero) = 0;
  // Reads the next tamano bytes into datos, or raises 62 when the file holds
  // fewer (nothing is then read).
  virtual void Lee(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano) = 0;
  // Writes the bytes at the current position (61 when the disk is full).
  virtual void Escribe(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano) = 0;
  // The next line, without its end (CR LF, LF or a lone CR); 62 at the end.
  virtual std::string LeeLinea(std::int16_t numero) = 0;
  // True when nothing is left to read.
  virtual bool FinArchivo(std::int16_t numero) = 0;
  // Writes the line followed by CR LF.
  virtual void EscribeLinea(std::int16_t numero, const std::string& linea) = 0;
  // Closes the file; a number that is not open is left alone.
  virtual void Cierra(std::int16_t numero) = 0;

  // --- Folders and whole files ---------------------------------------------
  // Creates one folder (its parent must exist: 76; a name already taken: 75).
  // A final "\" is allowed.
  virtual void CreaCarpeta(const std::string& ruta) = 0;
  // Creates a new empty file with a name of its own in the folder and returns
  // its path (GetTempFileNameA).
  virtual std::string CreaTemporal(const std::string& carpeta) = 0;
  // Puts the file nuevo in place of destino in one move, replacing destino when
  // it exists (MoveFileExA with MOVEFILE_REPLACE_EXISTING). Raises 70 when
  // nuevo is in use, 75 when destino cannot be replaced (in use, read-only, a
  // folder, no rights).
  virtual void Reemplaza(const std::string& nuevo, const std::string& destino) = 0;
  // Deletes a file.
  virtual void Borra(const std::string& ruta) = 0;
  // True when both paths name one and the same existing file, however they are
  // written. False otherwise, and on any failure.
  virtual bool MismoArchivo(const std::string& ruta1, const std::string& ruta2) = 0;
};

}  // namespace calverin::platform
