#include "system/ErroresArchivos.h"

#include "platform/Archivos.h"
#include "platform/Error.h"

namespace calverin {

std::int32_t NumeroDeErrorDeArchivo(std::uint32_t codigo, bool alAbrir) {
  using namespace platform;
  switch (codigo) {
    case kERROR_FILE_NOT_FOUND: return 53;
    case kERROR_PATH_NOT_FOUND:
    case kERROR_DIRECTORY: return 76;
    case kERROR_TOO_MANY_OPEN_FILES: return 67;
    case kERROR_ACCESS_DENIED:
    case kERROR_FILE_EXISTS:
    case kERROR_ALREADY_EXISTS:
    case kERROR_NOT_SAME_DEVICE: return 75;
    case kERROR_SHARING_VIOLATION:
    case kERROR_LOCK_VIOLATION: return 70;
    case kERROR_INVALID_DRIVE:
    case kERROR_BAD_NETPATH:
    case kERROR_BAD_NET_NAME:
    case kERROR_DEV_NOT_EXIST: return 68;
    case kERROR_NOT_READY: return 71;
    case kERROR_HANDLE_DISK_FULL:
    case kERROR_DISK_FULL: return 61;
    case kERROR_HANDLE_EOF: return 62;
    case kERROR_INVALID_NAME:
    case kERROR_BAD_PATHNAME:
    case kERROR_FILENAME_EXCED_RANGE: return 52;
    default: return alAbrir ? 75 : 57;
  }
}

void LanzaErrorDeArchivo(std::uint32_t codigo, bool alAbrir) { LanzaError(NumeroDeErrorDeArchivo(codigo, alAbrir)); }

}  // namespace calverin
