// Files and folders over kernel32: FindFirstFileA/FindNextFileA for the
// listing, CreateFileA/ReadFile/WriteFile for the numbered files,
// CreateDirectoryA, GetTempFileNameA, MoveFileExA and DeleteFileA.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/Archivos.h"

namespace calverin::win32 {

// The run-time's number for a Windows error code: of a call that opens or
// names a file (alAbrir), or of a read or a write.
std::int32_t NumeroDeError(DWORD codigo, bool alAbrir);

class ArchivosWin32 final : public platform::Archivos {
 public:
  ArchivosWin32() = default;
  ~ArchivosWin32() override;
  ArchivosWin32(const ArchivosWin32&) = delete;
  ArchivosWin32& operator=(const ArchivosWin32&) = delete;

  std::string PrimerNombre(const std::string& patron, bool conCarpetas) override;
  std::string SiguienteNombre() override;
  std::int16_t ArchivoLibre() override;
  void Abre(std::int16_t numero, const std::string& ruta, Modo modo) override;
  std::int32_t Longitud(std::int16_t numero) override;
  void Lee(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano) override;
  void Escribe(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano) override;
  std::string LeeLinea(std::int16_t numero) override;
  bool FinArchivo(std::int16_t numero) override;
  void EscribeLinea(std::int16_t numero, const std::string& linea) override;
  void Cierra(std::int16_t numero) override;
  void CreaCarpeta(const std::string& ruta) override;
  std::string CreaTemporal(const std::string& carpeta) override;
  void Reemplaza(const std::string& nuevo, const std::string& destino) override;
  void Borra(const std::string& ruta) override;
  bool MismoArchivo(const std::string& ruta1, const std::string& ruta2) override;

 private:
  struct Abierto {
    HANDLE h = INVALID_HANDLE_VALUE;
    Modo modo = Modo::Entrada;
    std::string bufer;      // text read ahead, for the lines
    std::size_t inicio = 0; // where the next line starts in it
  };
  Abierto& DeNumero(std::int16_t numero);
  // Reads the next block of a text file into the buffer; false at the end.
  bool Llena(Abierto& a);
  void EscribeTodo(HANDLE h, const char* datos, std::size_t tamano);
  void TerminaListado();

  std::map<std::int16_t, Abierto> abiertos_;
  HANDLE busqueda_ = INVALID_HANDLE_VALUE;
  bool listando_ = false;
  bool conCarpetas_ = false;
};

}  // namespace calverin::win32
