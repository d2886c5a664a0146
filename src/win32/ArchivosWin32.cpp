#include "win32/ArchivosWin32.h"

#include <aclapi.h>

#include <array>
#include <cstring>

namespace calverin::win32 {

namespace p = calverin::platform;

// The port's copies of Windows' numbers are Windows' own.
static_assert(p::kERROR_FILE_NOT_FOUND == ERROR_FILE_NOT_FOUND && p::kERROR_PATH_NOT_FOUND == ERROR_PATH_NOT_FOUND &&
              p::kERROR_TOO_MANY_OPEN_FILES == ERROR_TOO_MANY_OPEN_FILES &&
              p::kERROR_ACCESS_DENIED == ERROR_ACCESS_DENIED && p::kERROR_INVALID_HANDLE == ERROR_INVALID_HANDLE &&
              p::kERROR_INVALID_DRIVE == ERROR_INVALID_DRIVE && p::kERROR_NOT_SAME_DEVICE == ERROR_NOT_SAME_DEVICE &&
              p::kERROR_NO_MORE_FILES == ERROR_NO_MORE_FILES && p::kERROR_NOT_READY == ERROR_NOT_READY &&
              p::kERROR_CRC == ERROR_CRC && p::kERROR_SHARING_VIOLATION == ERROR_SHARING_VIOLATION &&
              p::kERROR_LOCK_VIOLATION == ERROR_LOCK_VIOLATION && p::kERROR_HANDLE_EOF == ERROR_HANDLE_EOF &&
              p::kERROR_HANDLE_DISK_FULL == ERROR_HANDLE_DISK_FULL && p::kERROR_BAD_NETPATH == ERROR_BAD_NETPATH &&
              p::kERROR_DEV_NOT_EXIST == ERROR_DEV_NOT_EXIST && p::kERROR_BAD_NET_NAME == ERROR_BAD_NET_NAME &&
              p::kERROR_FILE_EXISTS == ERROR_FILE_EXISTS && p::kERROR_DISK_FULL == ERROR_DISK_FULL &&
              p::kERROR_INVALID_NAME == ERROR_INVALID_NAME && p::kERROR_BAD_PATHNAME == ERROR_BAD_PATHNAME &&
              p::kERROR_ALREADY_EXISTS == ERROR_ALREADY_EXISTS &&
              p::kERROR_FILENAME_EXCED_RANGE == ERROR_FILENAME_EXCED_RANGE && p::kERROR_DIRECTORY == ERROR_DIRECTORY);
static_assert(p::kGENERIC_READ == GENERIC_READ && p::kGENERIC_WRITE == GENERIC_WRITE &&
              p::kFILE_APPEND_DATA == FILE_APPEND_DATA &&
              p::kFILE_SHARE_READ == FILE_SHARE_READ && p::kFILE_SHARE_WRITE == FILE_SHARE_WRITE &&
              p::kFILE_SHARE_DELETE == FILE_SHARE_DELETE && p::kCREATE_ALWAYS == CREATE_ALWAYS &&
              p::kOPEN_EXISTING == OPEN_EXISTING && p::kOPEN_ALWAYS == OPEN_ALWAYS);
static_assert(p::kFILE_ATTRIBUTE_READONLY == FILE_ATTRIBUTE_READONLY &&
              p::kFILE_ATTRIBUTE_HIDDEN == FILE_ATTRIBUTE_HIDDEN && p::kFILE_ATTRIBUTE_SYSTEM == FILE_ATTRIBUTE_SYSTEM &&
              p::kFILE_ATTRIBUTE_DIRECTORY == FILE_ATTRIBUTE_DIRECTORY &&
              p::kFILE_ATTRIBUTE_ARCHIVE == FILE_ATTRIBUTE_ARCHIVE);
static_assert(p::kMOVEFILE_REPLACE_EXISTING == MOVEFILE_REPLACE_EXISTING &&
              p::kMOVEFILE_WRITE_THROUGH == MOVEFILE_WRITE_THROUGH && p::kDRIVE_NO_ROOT_DIR == DRIVE_NO_ROOT_DIR &&
              p::kDRIVE_FIXED == DRIVE_FIXED && p::kDRIVE_REMOTE == DRIVE_REMOTE);
// A handle fits the port's Manejador in both builds.
static_assert(sizeof(HANDLE) <= sizeof(p::Manejador));

namespace {

HANDLE Nativo(p::Manejador h) { return reinterpret_cast<HANDLE>(h); }
p::Manejador DelPuerto(HANDLE h) { return reinterpret_cast<p::Manejador>(h); }
std::uint32_t Resultado(BOOL ok) { return ok ? p::kERROR_SUCCESS : GetLastError(); }

// The well-known SID of an account of the port; false for Otra.
bool SidDe(p::Cuenta cuenta, BYTE (&sid)[SECURITY_MAX_SID_SIZE]) {
  DWORD n = sizeof sid;
  switch (cuenta) {
    case p::Cuenta::Administradores:
      return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &n) != 0;
    case p::Cuenta::Sistema:
      return CreateWellKnownSid(WinLocalSystemSid, nullptr, sid, &n) != 0;
    case p::Cuenta::Usuarios:
      return CreateWellKnownSid(WinBuiltinUsersSid, nullptr, sid, &n) != 0;
    default:
      return false;
  }
}

p::Cuenta CuentaDe(PSID sid) {
  for (p::Cuenta c : {p::Cuenta::Administradores, p::Cuenta::Sistema, p::Cuenta::Usuarios}) {
    BYTE conocido[SECURITY_MAX_SID_SIZE];
    if (SidDe(c, conocido) && EqualSid(sid, conocido)) return c;
  }
  return p::Cuenta::Otra;
}

void Copia(const WIN32_FIND_DATAA& d, p::DatosBusqueda& datos) {
  datos.atributos = d.dwFileAttributes;
  datos.nombre = d.cFileName;
}

}  // namespace

std::uint32_t ArchivosWin32::CreateFileA(const std::string& ruta, std::uint32_t acceso, std::uint32_t compartir,
                                         std::uint32_t disposicion, Manejador& h) {
  const HANDLE n =
      ::CreateFileA(ruta.c_str(), acceso, compartir, nullptr, disposicion, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (n == INVALID_HANDLE_VALUE) return GetLastError();
  h = DelPuerto(n);
  return p::kERROR_SUCCESS;
}

std::uint32_t ArchivosWin32::ReadFile(Manejador h, void* datos, std::uint32_t tamano, std::uint32_t& leidos) {
  DWORD n = 0;
  const BOOL ok = ::ReadFile(Nativo(h), datos, tamano, &n, nullptr);
  leidos = n;
  return Resultado(ok);
}

std::uint32_t ArchivosWin32::WriteFile(Manejador h, const void* datos, std::uint32_t tamano,
                                       std::uint32_t& escritos) {
  DWORD n = 0;
  const BOOL ok = ::WriteFile(Nativo(h), datos, tamano, &n, nullptr);
  escritos = n;
  return Resultado(ok);
}

std::uint32_t ArchivosWin32::GetFileSizeEx(Manejador h, std::int64_t& tamano) {
  LARGE_INTEGER t;
  if (!::GetFileSizeEx(Nativo(h), &t)) return GetLastError();
  tamano = t.QuadPart;
  return p::kERROR_SUCCESS;
}

std::uint32_t ArchivosWin32::FlushFileBuffers(Manejador h) { return Resultado(::FlushFileBuffers(Nativo(h))); }

std::uint32_t ArchivosWin32::CloseHandle(Manejador h) { return Resultado(::CloseHandle(Nativo(h))); }

std::uint32_t ArchivosWin32::GetFileInformationByHandle(Manejador h, p::IdentidadArchivo& identidad) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(Nativo(h), &info)) return GetLastError();
  identidad.atributos = info.dwFileAttributes;
  identidad.volumen = info.dwVolumeSerialNumber;
  identidad.indice = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return p::kERROR_SUCCESS;
}

std::uint32_t ArchivosWin32::FindFirstFileA(const std::string& patron, Manejador& h, p::DatosBusqueda& datos) {
  WIN32_FIND_DATAA d;
  const HANDLE n = ::FindFirstFileA(patron.c_str(), &d);
  if (n == INVALID_HANDLE_VALUE) return GetLastError();
  h = DelPuerto(n);
  Copia(d, datos);
  return p::kERROR_SUCCESS;
}

std::uint32_t ArchivosWin32::FindNextFileA(Manejador h, p::DatosBusqueda& datos) {
  WIN32_FIND_DATAA d;
  if (!::FindNextFileA(Nativo(h), &d)) return GetLastError();
  Copia(d, datos);
  return p::kERROR_SUCCESS;
}

std::uint32_t ArchivosWin32::FindClose(Manejador h) { return Resultado(::FindClose(Nativo(h))); }

std::uint32_t ArchivosWin32::GetDriveTypeA(const std::string& raiz) { return ::GetDriveTypeA(raiz.c_str()); }

std::uint32_t ArchivosWin32::CreateDirectoryA(const std::string& ruta) {
  return Resultado(::CreateDirectoryA(ruta.c_str(), nullptr));
}

std::uint32_t ArchivosWin32::GetTempFileNameA(const std::string& carpeta, const std::string& prefijo,
                                              std::string& nombre) {
  char n[MAX_PATH + 1] = {};
  if (::GetTempFileNameA(carpeta.c_str(), prefijo.c_str(), 0, n) == 0) return GetLastError();
  nombre = n;
  return p::kERROR_SUCCESS;
}

std::uint32_t ArchivosWin32::MoveFileExA(const std::string& existente, const std::string& nuevo,
                                         std::uint32_t opciones) {
  return Resultado(::MoveFileExA(existente.c_str(), nuevo.c_str(), opciones));
}

std::uint32_t ArchivosWin32::DeleteFileA(const std::string& ruta) { return Resultado(::DeleteFileA(ruta.c_str())); }

std::uint32_t ConstruyeDacl(const std::vector<p::EntradaDacl>& entradas, std::vector<BYTE>& memoria) {
  std::vector<std::array<BYTE, SECURITY_MAX_SID_SIZE>> sids(entradas.size());
  DWORD tamano = sizeof(ACL);
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    if (!SidDe(entradas[i].cuenta, sid)) return ERROR_INVALID_PARAMETER;
    std::memcpy(sids[i].data(), sid, sizeof sid);
    tamano += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sids[i].data());
  }
  memoria.assign(tamano, 0);
  auto* acl = reinterpret_cast<PACL>(memoria.data());
  if (!InitializeAcl(acl, tamano, ACL_REVISION)) return GetLastError();
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    // No inheritance flags: the entry is the file's own.
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, 0, entradas[i].acceso, sids[i].data())) return GetLastError();
  }
  return ERROR_SUCCESS;
}

void LeeDacl(const ACL* lista, p::Dacl& dacl) {
  // No DACL at all lets everyone do anything: read as one entry that says so.
  if (lista == nullptr) dacl.entradas.push_back({p::Cuenta::Otra, p::kFILE_ALL_ACCESS, true, false});
  for (DWORD i = 0; lista != nullptr && i < lista->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(lista), i, &ace)) continue;
    const auto* cabecera = static_cast<ACE_HEADER*>(ace);
    if (cabecera->AceType != ACCESS_ALLOWED_ACE_TYPE && cabecera->AceType != ACCESS_DENIED_ACE_TYPE) continue;
    // Both kinds share one layout: header, mask, SID.
    const auto* permitida = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    p::EntradaDacl e;
    e.cuenta = CuentaDe(const_cast<DWORD*>(&permitida->SidStart));
    e.acceso = permitida->Mask;
    e.permite = cabecera->AceType == ACCESS_ALLOWED_ACE_TYPE;
    e.heredada = (cabecera->AceFlags & INHERITED_ACE) != 0;
    dacl.entradas.push_back(e);
  }
}

std::uint32_t ArchivosWin32::SetNamedSecurityInfoA(const std::string& ruta, const std::vector<p::EntradaDacl>& entradas) {
  std::vector<BYTE> memoria;
  if (const auto codigo = ConstruyeDacl(entradas, memoria)) return codigo;
  auto* acl = reinterpret_cast<PACL>(memoria.data());
  std::vector<char> nombre(ruta.begin(), ruta.end());
  nombre.push_back('\0');
  return ::SetNamedSecurityInfoA(nombre.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 acl, nullptr);
}

std::uint32_t ArchivosWin32::GetNamedSecurityInfoA(const std::string& ruta, p::Dacl& dacl) {
  PACL lista = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD r = ::GetNamedSecurityInfoA(ruta.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                          &lista, nullptr, &descriptor);
  if (r != ERROR_SUCCESS) return r;
  dacl = p::Dacl{};
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision)) dacl.protegida = (control & SE_DACL_PROTECTED) != 0;
  LeeDacl(lista, dacl);
  LocalFree(descriptor);
  return ERROR_SUCCESS;
}

}  // namespace calverin::win32
