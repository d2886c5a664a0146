// Files and folders over kernel32, one method to a call: CreateFileA,
// ReadFile, WriteFile, GetFileSizeEx, FlushFileBuffers, CloseHandle,
// GetFileInformationByHandle, FindFirstFileA/FindNextFileA/FindClose,
// GetDriveTypeA, CreateDirectoryA, GetTempFileNameA, MoveFileExA, DeleteFileA;
// and a file's DACL from advapi32: SetNamedSecurityInfoA and
// GetNamedSecurityInfoA.
//
// Every method gives Windows' own answer: 0 (kERROR_SUCCESS) when the call
// succeeded, else the code that GetLastError gives after it
// (platform/ErroresWindows.h). Nothing here
// knows the run-time's numbers, its numbered files or its one listing at a
// time: system/ArchivosNumerados.h and system/ListadoArchivos.h build them.
// Paths, names and bytes are ANSI.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ErroresWindows.h"

namespace calverin::platform {

// An open file or a listing in progress. kSinManejador is none.
using Manejador = std::uintptr_t;
constexpr Manejador kSinManejador = 0;

// CreateFileA's access, sharing and creation (winnt.h, winbase.h).
constexpr std::uint32_t kGENERIC_READ = 0x80000000u;
constexpr std::uint32_t kGENERIC_WRITE = 0x40000000u;
// FILE_APPEND_DATA alone (without GENERIC_WRITE): every WriteFile of the
// handle goes to the file's end, wherever its position stands, as one piece;
// two handles appending to one file never write over each other.
constexpr std::uint32_t kFILE_APPEND_DATA = 0x0004;
constexpr std::uint32_t kFILE_SHARE_READ = 0x1;
constexpr std::uint32_t kFILE_SHARE_WRITE = 0x2;
constexpr std::uint32_t kFILE_SHARE_DELETE = 0x4;
constexpr std::uint32_t kCREATE_ALWAYS = 2;
constexpr std::uint32_t kOPEN_EXISTING = 3;
constexpr std::uint32_t kOPEN_ALWAYS = 4;

// File attributes.
constexpr std::uint32_t kFILE_ATTRIBUTE_READONLY = 0x01;
constexpr std::uint32_t kFILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr std::uint32_t kFILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr std::uint32_t kFILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t kFILE_ATTRIBUTE_ARCHIVE = 0x20;

// MoveFileExA's flags.
constexpr std::uint32_t kMOVEFILE_REPLACE_EXISTING = 0x1;
constexpr std::uint32_t kMOVEFILE_WRITE_THROUGH = 0x8;

// GetDriveTypeA's answers that the layers above tell apart.
constexpr std::uint32_t kDRIVE_NO_ROOT_DIR = 1;
constexpr std::uint32_t kDRIVE_FIXED = 3;
constexpr std::uint32_t kDRIVE_REMOTE = 4;

// What FindFirstFileA and FindNextFileA give of one name.
struct DatosBusqueda {
  std::uint32_t atributos = 0;
  std::string nombre;  // cFileName: the name only, without its folder
};

// The accounts that the program's DACLs name, by their well-known SIDs: the
// group of the administrators (S-1-5-32-544), the system (S-1-5-18) and the
// group of the machine's users (S-1-5-32-545). Any other SID reads as Otra.
enum class Cuenta { Administradores, Sistema, Usuarios, Otra };

// FILE_ALL_ACCESS, full control of a file, and FILE_GENERIC_READ, reading its
// data, attributes and permissions (winnt.h).
constexpr std::uint32_t kFILE_ALL_ACCESS = 0x001F01FF;
constexpr std::uint32_t kFILE_GENERIC_READ = 0x00120089;

// One access-control entry of a file's DACL.
struct EntradaDacl {
  Cuenta cuenta = Cuenta::Otra;
  std::uint32_t acceso = 0;  // the access mask
  bool permite = true;       // ACCESS_ALLOWED_ACE_TYPE; false: ACCESS_DENIED_ACE_TYPE
  bool heredada = false;     // INHERITED_ACE: it came from the folder
  bool operator==(const EntradaDacl& o) const {
    return cuenta == o.cuenta && acceso == o.acceso && permite == o.permite && heredada == o.heredada;
  }
};

// What GetNamedSecurityInfoA gives of a file's DACL.
struct Dacl {
  bool protegida = false;  // SE_DACL_PROTECTED: the folder's inheritable entries do not reach it
  std::vector<EntradaDacl> entradas;  // in their order (other kinds of entry left out)
};

// What GetFileInformationByHandle gives that tells one file from another.
struct IdentidadArchivo {
  std::uint32_t atributos = 0;
  std::uint32_t volumen = 0;  // dwVolumeSerialNumber
  std::uint64_t indice = 0;   // nFileIndexHigh and nFileIndexLow
};

class Archivos {
 public:
  virtual ~Archivos() = default;

  // --- Open files ------------------------------------------------------------
  // CreateFileA(ruta, acceso, compartir, NULL, disposicion,
  // FILE_ATTRIBUTE_NORMAL, NULL); h is the new handle when it succeeds.
  virtual std::uint32_t CreateFileA(const std::string& ruta, std::uint32_t acceso, std::uint32_t compartir,
                                    std::uint32_t disposicion, Manejador& h) = 0;
  // ReadFile of at most tamano bytes at the file's position; leidos is how
  // many came (0 at the end, which is no error).
  virtual std::uint32_t ReadFile(Manejador h, void* datos, std::uint32_t tamano, std::uint32_t& leidos) = 0;
  // WriteFile at the file's position; escritos is how many went.
  virtual std::uint32_t WriteFile(Manejador h, const void* datos, std::uint32_t tamano,
                                  std::uint32_t& escritos) = 0;
  virtual std::uint32_t GetFileSizeEx(Manejador h, std::int64_t& tamano) = 0;
  virtual std::uint32_t FlushFileBuffers(Manejador h) = 0;
  virtual std::uint32_t CloseHandle(Manejador h) = 0;
  virtual std::uint32_t GetFileInformationByHandle(Manejador h, IdentidadArchivo& identidad) = 0;

  // --- Listings --------------------------------------------------------------
  // FindFirstFileA: every name that matches, folders, hidden and system ones,
  // "." and ".." included, as Windows gives them. h is the listing's handle
  // when it succeeds (kERROR_FILE_NOT_FOUND when nothing matches).
  virtual std::uint32_t FindFirstFileA(const std::string& patron, Manejador& h, DatosBusqueda& datos) = 0;
  // kERROR_NO_MORE_FILES after the last name.
  virtual std::uint32_t FindNextFileA(Manejador h, DatosBusqueda& datos) = 0;
  virtual std::uint32_t FindClose(Manejador h) = 0;
  // The kind of drive at a root ("C:\", "\\servidor\recurso\"); not an error code.
  virtual std::uint32_t GetDriveTypeA(const std::string& raiz) = 0;

  // --- Folders and whole files ---------------------------------------------
  virtual std::uint32_t CreateDirectoryA(const std::string& ruta) = 0;
  // GetTempFileNameA(carpeta, prefijo, 0, ...): a new empty file with a name
  // of its own in the folder; nombre is its path.
  virtual std::uint32_t GetTempFileNameA(const std::string& carpeta, const std::string& prefijo,
                                         std::string& nombre) = 0;
  virtual std::uint32_t MoveFileExA(const std::string& existente, const std::string& nuevo,
                                    std::uint32_t opciones) = 0;
  virtual std::uint32_t DeleteFileA(const std::string& ruta) = 0;

  // --- Who may use a file ----------------------------------------------------
  // SetNamedSecurityInfoA(ruta, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION |
  // PROTECTED_DACL_SECURITY_INFORMATION, NULL, NULL, dacl, NULL): the file's
  // DACL becomes exactly these entries, each allowing its access to its
  // account (Administradores, Sistema or Usuarios; its permite and heredada
  // are not read), none inheritable, and protected: nothing inherited from
  // the folder stays or comes.
  virtual std::uint32_t SetNamedSecurityInfoA(const std::string& ruta, const std::vector<EntradaDacl>& entradas) = 0;
  // GetNamedSecurityInfoA(ruta, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
  // ...): the file's DACL as it stands.
  virtual std::uint32_t GetNamedSecurityInfoA(const std::string& ruta, Dacl& dacl) = 0;
};

}  // namespace calverin::platform
