#include "win32/ArchivosWin32.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/Error.h"

namespace calverin::win32 {

namespace {

constexpr std::size_t kBloque = 65536;

[[noreturn]] void FallaAlAbrir() { LanzaError(NumeroDeError(GetLastError(), true)); }
[[noreturn]] void FallaAlUsar() { LanzaError(NumeroDeError(GetLastError(), false)); }

// The root of a path with a drive letter ("C:\") or of a network path
// ("\\servidor\recurso\"); empty for a relative path.
std::string RaizDe(const std::string& ruta) {
  if (ruta.size() >= 2 && ruta[1] == ':') return ruta.substr(0, 2) + "\\";
  if (ruta.compare(0, 2, "\\\\") == 0) {
    auto barra = ruta.find('\\', 2);
    if (barra != std::string::npos) barra = ruta.find('\\', barra + 1);
    return (barra == std::string::npos ? ruta : ruta.substr(0, barra)) + "\\";
  }
  return std::string();
}

bool Aceptable(const WIN32_FIND_DATAA& d, bool conCarpetas) {
  if (d.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return false;
  return conCarpetas || !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::int32_t NumeroDeError(DWORD codigo, bool alAbrir) {
  switch (codigo) {
    case ERROR_FILE_NOT_FOUND: return 53;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY: return 76;
    case ERROR_TOO_MANY_OPEN_FILES: return 67;
    case ERROR_ACCESS_DENIED:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_NOT_SAME_DEVICE: return 75;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return 70;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DEV_NOT_EXIST: return 68;
    case ERROR_NOT_READY: return 71;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return 61;
    case ERROR_HANDLE_EOF: return 62;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return 52;
    default: return alAbrir ? 75 : 57;
  }
}

ArchivosWin32::~ArchivosWin32() {
  TerminaListado();
  for (auto& [numero, a] : abiertos_) CloseHandle(a.h);
}

// --- The listing ---------------------------------------------------------------------

void ArchivosWin32::TerminaListado() {
  if (busqueda_ != INVALID_HANDLE_VALUE) FindClose(busqueda_);
  busqueda_ = INVALID_HANDLE_VALUE;
  listando_ = false;
}

std::string ArchivosWin32::PrimerNombre(const std::string& patron, bool conCarpetas) {
  TerminaListado();
  std::string p = patron;
  // FindFirstFileA lists nothing for a folder's name with a final backslash:
  // everything in that folder is meant.
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) p += '*';
  WIN32_FIND_DATAA d;
  const HANDLE h = FindFirstFileA(p.c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES) return std::string();
    if (e == ERROR_PATH_NOT_FOUND) {
      // A folder that is not there lists nothing; a drive or share that is
      // not there is an error.
      const std::string raiz = RaizDe(p);
      if (!raiz.empty() && GetDriveTypeA(raiz.c_str()) == DRIVE_NO_ROOT_DIR) LanzaError(68);
      return std::string();
    }
    LanzaError(NumeroDeError(e, true));
  }
  busqueda_ = h;
  listando_ = true;
  conCarpetas_ = conCarpetas;
  if (Aceptable(d, conCarpetas_)) return d.cFileName;
  return SiguienteNombre();
}

std::string ArchivosWin32::SiguienteNombre() {
  if (!listando_) LanzaError(5);
  WIN32_FIND_DATAA d;
  while (busqueda_ != INVALID_HANDLE_VALUE && FindNextFileA(busqueda_, &d)) {
    if (Aceptable(d, conCarpetas_)) return d.cFileName;
  }
  TerminaListado();
  return std::string();
}

// --- Numbered files --------------------------------------------------------------------

std::int16_t ArchivosWin32::ArchivoLibre() {
  for (std::int16_t n = 1; n <= 255; ++n) {
    if (!abiertos_.count(n)) return n;
  }
  LanzaError(67);
}

void ArchivosWin32::Abre(std::int16_t numero, const std::string& ruta, Modo modo) {
  if (numero < 1 || numero > 255) LanzaError(52);
  if (abiertos_.count(numero)) LanzaError(55);
  DWORD acceso = GENERIC_READ, compartir = FILE_SHARE_READ | FILE_SHARE_WRITE, disposicion = OPEN_EXISTING;
  switch (modo) {
    case Modo::Entrada:
    case Modo::BinarioLectura:
      break;
    case Modo::Salida:
      acceso = GENERIC_WRITE;
      compartir = FILE_SHARE_READ;
      disposicion = CREATE_ALWAYS;
      break;
    case Modo::BinarioEscritura:
      acceso = GENERIC_READ | GENERIC_WRITE;
      compartir = FILE_SHARE_READ;
      disposicion = OPEN_ALWAYS;
      break;
  }
  const HANDLE h = CreateFileA(ruta.c_str(), acceso, compartir, nullptr, disposicion, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) FallaAlAbrir();
  Abierto a;
  a.h = h;
  a.modo = modo;
  abiertos_[numero] = a;
}

ArchivosWin32::Abierto& ArchivosWin32::DeNumero(std::int16_t numero) {
  auto it = abiertos_.find(numero);
  if (it == abiertos_.end()) LanzaError(52);
  return it->second;
}

std::int32_t ArchivosWin32::Longitud(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  LARGE_INTEGER tamano;
  if (!GetFileSizeEx(a.h, &tamano)) FallaAlUsar();
  if (tamano.QuadPart > std::numeric_limits<std::int32_t>::max()) LanzaError(6);
  return static_cast<std::int32_t>(tamano.QuadPart);
}

void ArchivosWin32::Lee(std::int16_t numero, std::uint8_t* datos, std::uint32_t tamano) {
  Abierto& a = DeNumero(numero);
  if (a.modo != Modo::BinarioLectura && a.modo != Modo::BinarioEscritura) LanzaError(54);
  LARGE_INTEGER cero{}, posicion, total;
  if (!SetFilePointerEx(a.h, cero, &posicion, FILE_CURRENT) || !GetFileSizeEx(a.h, &total)) FallaAlUsar();
  if (posicion.QuadPart + tamano > total.QuadPart) LanzaError(62);
  std::uint32_t leidos = 0;
  while (leidos < tamano) {
    DWORD n = 0;
    if (!ReadFile(a.h, datos + leidos, tamano - leidos, &n, nullptr)) FallaAlUsar();
    if (n == 0) LanzaError(62);
    leidos += n;
  }
}

void ArchivosWin32::EscribeTodo(HANDLE h, const char* datos, std::size_t tamano) {
  std::size_t escritos = 0;
  while (escritos < tamano) {
    const DWORD pedir = static_cast<DWORD>(std::min<std::size_t>(tamano - escritos, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(h, datos + escritos, pedir, &n, nullptr)) FallaAlUsar();
    if (n == 0) LanzaError(61);
    escritos += n;
  }
}

void ArchivosWin32::Escribe(std::int16_t numero, const std::uint8_t* datos, std::uint32_t tamano) {
  Abierto& a = DeNumero(numero);
  if (a.modo == Modo::Entrada) LanzaError(54);
  if (a.modo == Modo::BinarioLectura) LanzaError(75);
  EscribeTodo(a.h, reinterpret_cast<const char*>(datos), tamano);
}

bool ArchivosWin32::Llena(Abierto& a) {
  a.bufer.erase(0, a.inicio);
  a.inicio = 0;
  std::vector<char> bloque(kBloque);
  DWORD n = 0;
  if (!ReadFile(a.h, bloque.data(), static_cast<DWORD>(bloque.size()), &n, nullptr)) FallaAlUsar();
  a.bufer.append(bloque.data(), n);
  return n > 0;
}

std::string ArchivosWin32::LeeLinea(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  if (a.modo != Modo::Entrada) LanzaError(54);
  if (a.inicio >= a.bufer.size() && !Llena(a)) LanzaError(62);
  std::string linea;
  for (;;) {
    const auto fin = a.bufer.find_first_of("\r\n", a.inicio);
    if (fin == std::string::npos) {
      linea.append(a.bufer, a.inicio, std::string::npos);
      a.inicio = a.bufer.size();
      if (!Llena(a)) return linea;
      continue;
    }
    linea.append(a.bufer, a.inicio, fin - a.inicio);
    a.inicio = fin + 1;
    if (a.bufer[fin] == '\r') {
      if (a.inicio >= a.bufer.size()) Llena(a);
      if (a.inicio < a.bufer.size() && a.bufer[a.inicio] == '\n') ++a.inicio;
    }
    return linea;
  }
}

bool ArchivosWin32::FinArchivo(std::int16_t numero) {
  Abierto& a = DeNumero(numero);
  if (a.modo == Modo::Entrada) return a.inicio >= a.bufer.size() && !Llena(a);
  LARGE_INTEGER cero{}, posicion, total;
  if (!SetFilePointerEx(a.h, cero, &posicion, FILE_CURRENT) || !GetFileSizeEx(a.h, &total)) FallaAlUsar();
  return posicion.QuadPart >= total.QuadPart;
}

void ArchivosWin32::EscribeLinea(std::int16_t numero, const std::string& linea) {
  Abierto& a = DeNumero(numero);
  if (a.modo != Modo::Salida) LanzaError(54);
  const std::string conFin = linea + "\r\n";
  EscribeTodo(a.h, conFin.data(), conFin.size());
}

void ArchivosWin32::Cierra(std::int16_t numero) {
  auto it = abiertos_.find(numero);
  if (it == abiertos_.end()) return;
  // What was written reaches the disk before anyone relies on it (a copy
  // puts its file in place of another right after closing it).
  if (it->second.modo == Modo::Salida || it->second.modo == Modo::BinarioEscritura) FlushFileBuffers(it->second.h);
  CloseHandle(it->second.h);
  abiertos_.erase(it);
}

// --- Folders and whole files ----------------------------------------------------------

void ArchivosWin32::CreaCarpeta(const std::string& ruta) {
  if (!CreateDirectoryA(ruta.c_str(), nullptr)) FallaAlAbrir();
}

std::string ArchivosWin32::CreaTemporal(const std::string& carpeta) {
  char nombre[MAX_PATH + 1] = {};
  if (GetTempFileNameA(carpeta.c_str(), "cal", 0, nombre) == 0) FallaAlAbrir();
  return nombre;
}

void ArchivosWin32::Reemplaza(const std::string& nuevo, const std::string& destino) {
  if (!MoveFileExA(nuevo.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    FallaAlAbrir();
  }
}

void ArchivosWin32::Borra(const std::string& ruta) {
  if (!DeleteFileA(ruta.c_str())) FallaAlAbrir();
}

bool ArchivosWin32::MismoArchivo(const std::string& ruta1, const std::string& ruta2) {
  auto identidad = [](const std::string& ruta, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE h = CreateFileA(ruta.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  BY_HANDLE_FILE_INFORMATION a, b;
  if (!identidad(ruta1, a) || !identidad(ruta2, b)) return false;
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace calverin::win32
