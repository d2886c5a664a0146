// Rutinas: the run-time's number for a Windows error of the files port.
#pragma once
#include <cstdint>

namespace calverin {

// The run-time's number for Windows' code of a failed file call: of a call
// that opens or names a file (alAbrir: CreateFileA, FindFirstFileA,
// CreateDirectoryA, GetTempFileNameA, MoveFileExA, DeleteFileA), or of a read
// or a write. 53 file not found, 76 path not found, 75 path or file access
// error, 70 permission denied, 68 device unavailable, 71 disk not ready,
// 61 disk full, 62 input past the end, 67 too many files, 52 bad file name;
// any other code 75 when opening, 57 (device I/O error) when reading or
// writing.
std::int32_t NumeroDeErrorDeArchivo(std::uint32_t codigo, bool alAbrir);

// Raises the run-time error for that code.
[[noreturn]] void LanzaErrorDeArchivo(std::uint32_t codigo, bool alAbrir);

}  // namespace calverin
