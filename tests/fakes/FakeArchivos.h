// A file system in memory behind the thin files port: drives and network
// shares with their free space, folders, files with attributes, handles with
// their sharing, files in use by other programs, the listing by pattern, and
// switches that make operations fail. Every call answers with the code that
// Windows gives. Names are compared without regard to case, as Windows does;
// '/' and '\' both separate folders. A file's bytes are kept sparse
// (BytesDispersos.h), so files of several GiB, mostly zeros, fit; sizes and
// positions are 64-bit, as Windows' are.
//
// It follows Windows where Windows is documented to differ from Wine: a run
// of '?' that meets the end of a name or a '.' matches fewer characters, down
// to none ("datos?" lists "datos" too; Wine 8 lists only "datos1"...). Where
// nothing says otherwise it does what a test under Wine showed: trailing dots
// of a pattern are ignored ("*." lists everything), a drive root lists no "."
// and "..".
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/BytesDispersos.h"
#include "platform/Archivos.h"

namespace calverin::fakes {

class FakeArchivos : public platform::Archivos {
 public:
  using Manejador = platform::Manejador;
  static constexpr std::uint32_t kSoloLectura = platform::kFILE_ATTRIBUTE_READONLY;
  static constexpr std::uint32_t kOculto = platform::kFILE_ATTRIBUTE_HIDDEN;
  static constexpr std::uint32_t kSistema = platform::kFILE_ATTRIBUTE_SYSTEM;
  static constexpr std::uint32_t kCarpeta = platform::kFILE_ATTRIBUTE_DIRECTORY;
  static constexpr std::uint32_t kModificado = platform::kFILE_ATTRIBUTE_ARCHIVE;  // the archive bit of new files

  enum class Operacion {
    Listar,         // FindFirstFileA of a pattern in that folder
    Abrir,          // CreateFileA
    Longitud,       // GetFileSizeEx
    Leer,           // ReadFile calls that reach the byte desde or beyond
    Escribir,       // WriteFile calls that reach the byte desde or beyond
    Vaciar,         // FlushFileBuffers of a file in that folder
    CrearCarpeta,   // CreateDirectoryA
    CrearTemporal,  // GetTempFileNameA in that folder
    Reemplazar,     // MoveFileExA onto that destination
    Borrar,         // DeleteFileA
    Proteger,       // SetNamedSecurityInfoA
  };

  // A machine with a drive C: and its root as the current folder.
  FakeArchivos();

  // The current folder, against which relative paths are taken.
  std::string carpetaActual = "C:\\";

  // --- The world -------------------------------------------------------------
  // A drive ("D:") or a network share ("\\servidor\recurso"); espacioLibre in
  // bytes, negative for no limit.
  void AgregaUnidad(const std::string& raiz, std::int64_t espacioLibre = -1);
  void PonEspacioLibre(const std::string& raiz, std::int64_t bytes);
  // A folder, with every missing level above it.
  void PonCarpeta(const std::string& ruta, std::uint32_t atributos = 0);
  // A file with its bytes, with every missing folder above it.
  void PonArchivo(const std::string& ruta, const std::string& contenido, std::uint32_t atributos = 0);
  // A file of tamano bytes, all zeros but for the blocks, each at its offset
  // (as a sparse file holds them), with every missing folder above it.
  void PonArchivoDisperso(const std::string& ruta, std::int64_t tamano,
                          const std::map<std::int64_t, std::string>& bloques);
  void PonAtributos(const std::string& ruta, std::uint32_t atributos);
  // The size that GetFileSizeEx reports for the file, for a file too big to
  // hold in memory (its bytes stay as they are).
  void PonTamano(const std::string& ruta, std::int64_t tamano);
  // A file in use by another program that shares it with nobody: opening it
  // for reading or writing, or deleting it, gives a sharing violation, putting
  // another file in its place access denied.
  void Bloquea(const std::string& ruta, bool bloqueado = true);
  // The operation on that path fails with Windows' error codigo, from now on
  // (veces negative) or for the next veces calls.
  void Falla(Operacion op, const std::string& ruta, std::uint32_t codigo, std::int64_t desde = 0, int veces = -1);

  // --- Looking at it ---------------------------------------------------------
  bool Existe(const std::string& ruta) const;
  bool EsCarpeta(const std::string& ruta) const;
  std::string Contenido(const std::string& ruta) const;
  // The file's length (-1 when there is no such file), and n of its bytes from
  // an offset (fewer at its end): for a file too large to look at whole.
  std::int64_t Tamano(const std::string& ruta) const;
  std::string Trozo(const std::string& ruta, std::int64_t desde, std::int64_t n) const;
  // True when both files are there with the same length and bytes.
  bool MismosBytes(const std::string& ruta1, const std::string& ruta2) const;
  // How many pages of bytes the file keeps (BytesDispersos::Paginas).
  std::size_t PaginasGuardadas(const std::string& ruta) const;
  std::uint32_t Atributos(const std::string& ruta) const;
  // The names in a folder, hidden and system ones too, in listing order.
  std::vector<std::string> Nombres(const std::string& carpeta) const;
  // True when any name or file content holds these bytes (not all zeros).
  bool Guarda(const std::string& bytes) const;
  // True when the file's DACL is the one the program gives what it writes:
  // protected, full control for the administrators and the system, no entry
  // for anyone else.
  bool SoloAdministradores(const std::string& ruta) const;
  // Which of the program's DACLs the file has: none set (what its folder
  // gives it), ProtegeArchivo's, ProtegeReporte's (ProtegeArchivo's and
  // reading for the machine's users), or another one.
  enum class Proteccion { Ninguna, SoloAdministradores, LecturaUsuarios, Otra };
  Proteccion ProteccionDe(const std::string& ruta) const;
  // Files open through CreateFileA and not closed yet.
  int ArchivosAbiertos() const { return static_cast<int>(abiertos_.size()); }

  struct Acceso {
    std::string ruta;  // the file's name
    std::uint32_t tamano;
  };
  struct Intento {
    std::string ruta;
    std::uint32_t error;  // Windows' code; 0 when it was done
  };
  std::vector<Acceso> lecturas;         // every ReadFile that read something
  std::vector<Acceso> escrituras;       // every WriteFile that wrote
  std::vector<Intento> carpetas;        // every CreateDirectoryA
  std::vector<std::string> listados;    // every FindFirstFileA
  std::vector<std::string> temporales;  // every file made by GetTempFileNameA
  std::vector<Intento> reemplazos;      // every MoveFileExA, by destination
  struct Vaciado {
    std::string ruta;  // the file's name
    std::uint64_t tamano;  // its length then
  };
  std::vector<Vaciado> vaciados;        // every FlushFileBuffers done
  // The destination of every MoveFileExA that moved a file written since its
  // last FlushFileBuffers: bytes that may not be on the disk yet.
  std::vector<std::string> movidosSinVaciar;

  // --- The port ----------------------------------------------------------------
  std::uint32_t CreateFileA(const std::string& ruta, std::uint32_t acceso, std::uint32_t compartir,
                            std::uint32_t disposicion, Manejador& h) override;
  std::uint32_t ReadFile(Manejador h, void* datos, std::uint32_t tamano, std::uint32_t& leidos) override;
  std::uint32_t WriteFile(Manejador h, const void* datos, std::uint32_t tamano, std::uint32_t& escritos) override;
  std::uint32_t GetFileSizeEx(Manejador h, std::int64_t& tamano) override;
  std::uint32_t FlushFileBuffers(Manejador h) override;
  std::uint32_t CloseHandle(Manejador h) override;
  std::uint32_t GetFileInformationByHandle(Manejador h, platform::IdentidadArchivo& identidad) override;
  std::uint32_t FindFirstFileA(const std::string& patron, Manejador& h, platform::DatosBusqueda& datos) override;
  std::uint32_t FindNextFileA(Manejador h, platform::DatosBusqueda& datos) override;
  std::uint32_t FindClose(Manejador h) override;
  std::uint32_t GetDriveTypeA(const std::string& raiz) override;
  std::uint32_t CreateDirectoryA(const std::string& ruta) override;
  std::uint32_t GetTempFileNameA(const std::string& carpeta, const std::string& prefijo, std::string& nombre) override;
  std::uint32_t MoveFileExA(const std::string& existente, const std::string& nuevo, std::uint32_t opciones) override;
  std::uint32_t DeleteFileA(const std::string& ruta) override;
  // A file's DACL as Windows keeps it: the one set stays with the file, also
  // when it is written over (CREATE_ALWAYS) or moved, and goes with it when it
  // is deleted. A file or folder whose DACL was never set has what it inherits
  // from a folder such as C:\Calverin: full control for the administrators
  // and the system, read and execute (0x1200A9) and modify (0x1301BF) for
  // other accounts (the users, the authenticated users), every entry
  // inherited, not protected. (Wine keeps none: see RutinasArchivosCasos.h.)
  // No access is refused for a DACL: the program runs as an administrator.
  std::uint32_t SetNamedSecurityInfoA(const std::string& ruta,
                                      const std::vector<platform::EntradaDacl>& entradas) override;
  std::uint32_t GetNamedSecurityInfoA(const std::string& ruta, platform::Dacl& dacl) override;
  std::vector<Intento> protecciones;  // every SetNamedSecurityInfoA

 private:
  struct Entrada {
    std::string nombre;   // as written when it was made
    std::string padre;    // the folder's key; empty for a root
    bool carpeta = false;
    std::uint32_t atributos = 0;
    BytesDispersos datos;
    std::optional<std::int64_t> tamano;  // the size reported, when PonTamano set one
    bool bloqueada = false;
    std::uint64_t indice = 0;  // the file's own number on its volume
    bool sinVaciar = false;    // written since its last FlushFileBuffers
    std::optional<platform::Dacl> dacl;  // set by SetNamedSecurityInfoA
  };
  struct Unidad {
    std::int64_t libre = -1;
    std::uint32_t serie = 0;
  };
  // A path taken apart: its root's key and its parts, as written.
  struct Ruta {
    std::string raiz;              // key of the root ("C:", "\\SERVIDOR\RECURSO")
    bool raizCompleta = true;      // false for "\\servidor" without a share
    std::vector<std::string> partes;
    bool barraFinal = false;
  };
  struct Abierto {
    std::string clave;
    std::string raiz;
    std::uint32_t acceso = 0;
    std::uint32_t compartir = 0;
    std::int64_t posicion = 0;
  };
  struct Regla {
    Operacion op;
    std::string clave;
    std::uint32_t codigo;
    std::int64_t desde;
    int veces;
  };
  // Thrown inside the fake with the code that the call gives.
  struct Fallo {
    std::uint32_t codigo;
  };

  std::optional<Ruta> Resuelve(const std::string& ruta) const;
  Ruta ResuelveOFalla(const std::string& ruta) const;  // ERROR_INVALID_NAME for a malformed path
  static std::string Clave(const Ruta& r, std::size_t partes);
  static std::string Clave(const Ruta& r) { return Clave(r, r.partes.size()); }
  std::string ClaveDe(const std::string& ruta) const;
  const Entrada* Busca(const std::string& clave) const;
  Entrada* Busca(const std::string& clave);
  // The folder that holds the path's last part; ERROR_PATH_NOT_FOUND when it
  // is not there.
  Entrada& Padre(const Ruta& r);
  Entrada& Crea(const Ruta& r, std::size_t partes, bool carpeta, std::uint32_t atributos);
  std::vector<const Entrada*> Hijos(const std::string& clave) const;
  bool AbiertoPorNosotros(const std::string& clave) const;
  // A new handle on the file with that access and sharing would clash with
  // one already open.
  bool ChocaCon(const std::string& clave, std::uint32_t acceso, std::uint32_t compartir) const;
  void Comprueba(Operacion op, const std::string& clave, std::int64_t posicion = 0, std::int64_t tamano = 0);
  Abierto* DeManejador(Manejador h);
  Manejador NuevoManejador();
  template <typename F>
  static std::uint32_t Llamada(F&& f);

  // The port's calls may come from more than one thread (a copy flushes its
  // file from a thread of its own): one call at a time. A copy of the fake
  // has a lock of its own.
  struct Cerrojo {
    std::recursive_mutex m;
    Cerrojo() = default;
    Cerrojo(const Cerrojo&) {}
    Cerrojo& operator=(const Cerrojo&) { return *this; }
  };
  Cerrojo cerrojo_;
  std::map<std::string, Entrada> entradas_;  // by key: the upper-case full path
  std::map<std::string, Unidad> unidades_;   // by the root's key
  std::map<Manejador, Abierto> abiertos_;
  std::map<Manejador, std::vector<platform::DatosBusqueda>> busquedas_;  // the names still to give, last first
  std::vector<Regla> reglas_;
  Manejador siguienteManejador_ = 0x100;
  std::uint64_t siguienteIndice_ = 1;
  unsigned contadorTemporales_ = 0x1e4d;
};

}  // namespace calverin::fakes
