// Rutinas: the run-time's numbered files, for text lines and for bytes, over
// the files port.
//
// A file is opened under a number from 1 to 255 and named by it until it is
// closed. The table of numbers, the error rules (52 a number outside 1..255 or
// not open, 54 a mode that does not allow the operation, 55 a number already
// in use, 62 input past the end, 67 every number in use, and Windows' errors
// as the run-time numbers them: ErroresArchivos.h), the reading ahead in
// blocks and the line ends live here, once, whatever the port below.
//
// Text lines: a line ends at CR LF, at a lone LF or at a lone CR; a CR LF that
// falls across two of the blocks read ahead is still one line end. Lines are
// written with CR LF. Bytes and lines are ANSI, unchanged.
//
// The layers above speak wide texts: a path, a line written or a line read
// has an overload (or a twin named ...Ancha) that takes or gives the wide
// text and converts it here, in the installed code page. The byte calls stay
// for what is read raw (a scan of a large file by blocks); TextoDeArchivo
// turns what they read into text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/Archivos.h"

namespace calverin {

enum class ModoArchivo {
  Entrada,           // text lines, for reading; the file must exist (53)
  Salida,            // text lines, for writing; creates the file or empties it
  BinarioLectura,    // bytes, for reading only; the file must exist (53)
  BinarioEscritura,  // bytes, reading and writing; created when missing, kept otherwise
};

class ArchivosNumerados {
 public:
  // A text file opened for reading is read ahead in blocks of this many bytes.
  static constexpr std::size_t kBloqueLectura = 65536;

  explicit ArchivosNumerados(platform::Archivos& puerto) : puerto_(puerto) {}
  // The table is forgotten with its object; the files still open in it are
  // not closed (the port they were opened on may be gone by then).
  ~ArchivosNumerados() = default;
  ArchivosNumerados(const ArchivosNumerados&) = delete;
  ArchivosNumerados& operator=(const ArchivosNumerados&) = delete;

  // The lowest number not in use. Raises 67 when all are in use.
  std::int16_t ArchivoLibre();
  // Opens the file under the number (52 for a number outside 1..255, 55 for
  // one in use, else Windows' error when the file cannot be opened). The
  // position starts at the beginning.
  void Abre(std::int16_t numero, const std::string& ruta, ModoArchivo modo);
  // The same, for the program's wide path.
  void Abre(std::int16_t numero, const std::wstring& ruta, ModoArchivo modo);
  // Closes the file; a number that is not open is left alone. What was written
  // reaches the disk first.
  void Cierra(std::int16_t numero);
  // Writes what was written to the file onto the disk now, and raises
  // Windows' error when that fails (57, 61 for a full disk, ...). The file
  // stays open.
  void Vacia(std::int16_t numero);
  // The file's handle on the files port, for a call that the numbered files
  // do not make themselves (52 for a number not in use).
  platform::Manejador ManejadorDe(std::int16_t numero);
  // How many numbers are in use.
  int Abiertos() const { return static_cast<int>(abiertos_.size()); }

  // The file's length in bytes (LOF). Raises 6 (overflow) at 2 GiB or more.
  std::int32_t Longitud(std::int16_t numero);
  // The file's length in bytes, whatever it is (64-bit, no overflow): for a
  // file that may be of 2 GiB or more, such as one that is copied.
  std::int64_t LongitudLarga(std::int16_t numero);
  // True when nothing is left to read (EOF).
  bool FinArchivo(std::int16_t numero);

  // --- Bytes (the binary modes) -------------------------------------------
  // Reads the next tamano bytes into datos, or raises 62 when the file holds
  // fewer (nothing is then read); 54 in a text mode.
  void LeeBytes(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano);
  // Writes the bytes at the current position (61 when the disk is full). 54
  // for a file opened with Entrada, 75 with BinarioLectura.
  void EscribeBytes(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano);

  // --- Text lines -----------------------------------------------------------
  // The next line, without its end; 62 at the end, 54 in another mode than
  // Entrada.
  std::string LeeLinea(std::int16_t numero);
  // The same line as the program's wide text.
  std::wstring LeeLineaAncha(std::int16_t numero);
  // The same for a reader in a hurry: the next line into linea (its storage
  // is reused), or false at the end, where nothing is raised.
  bool SiguienteLinea(std::int16_t numero, std::string& linea);
  // The same, as the program's wide text.
  bool SiguienteLinea(std::int16_t numero, std::wstring& linea);
  // The next bytes of a file opened with Entrada, raw, line ends and all: at
  // most tamano of them into destino; 0 at the end. What the line reading has
  // read ahead comes first, then the file itself, in reads of up to tamano
  // bytes at once, so a scan of a large file may take it in big blocks.
  // Lines and blocks may be mixed: each goes on where the other stopped.
  std::size_t LeeBloque(std::int16_t numero, char* destino, std::size_t tamano);
  // Writes the line followed by CR LF; 54 in another mode than Salida.
  void EscribeLinea(std::int16_t numero, const std::string& linea);
  // The same for the program's wide text, written in the ANSI code page.
  void EscribeLinea(std::int16_t numero, const std::wstring& linea);

 private:
  struct Abierto {
    platform::Manejador h = platform::kSinManejador;
    ModoArchivo modo = ModoArchivo::Entrada;
    std::int64_t posicion = 0;  // bytes read or written through the handle
    std::int64_t tamanoVisto = -1;  // the file's size when last asked (-1: not yet)
    std::string bufer;          // text read ahead, for the lines
    std::size_t inicio = 0;     // where the next line starts in it
  };
  Abierto& DeNumero(std::int16_t numero);
  Abierto& DeEntrada(std::int16_t numero);
  // Reads the next block of a text file onto the end of the buffer (dropping
  // what was already taken); false at the end of the file.
  bool Llena(Abierto& a);
  void EscribeTodo(Abierto& a, const char* datos, std::size_t tamano);
  std::int64_t Tamano(const Abierto& a);

  platform::Archivos& puerto_;
  std::map<std::int16_t, Abierto> abiertos_;
};

// The numbered files of the program: one table for the ports installed now,
// on their files port. A new installation of ports starts a new table.
ArchivosNumerados& Numerados();

// Bytes read from a text file (a line from SiguienteLinea, a piece of
// LeeBloque that ends where a line does) as the program's wide text.
std::wstring TextoDeArchivo(const std::string& bytes);

}  // namespace calverin
