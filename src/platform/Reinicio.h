// Version, privileges and the restart of Windows, as kernel32, advapi32 and
// user32 offer them, with their records in the Windows layouts.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

struct OSVERSIONINFOA_ {
  std::uint32_t dwOSVersionInfoSize;
  std::uint32_t dwMajorVersion;
  std::uint32_t dwMinorVersion;
  std::uint32_t dwBuildNumber;
  std::uint32_t dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA_) == 148, "OSVERSIONINFOA is 148 bytes");

struct LUID_ {
  std::uint32_t LowPart;
  std::int32_t HighPart;
};
struct LUID_AND_ATTRIBUTES_ {
  LUID_ Luid;
  std::uint32_t Attributes;
};
// TOKEN_PRIVILEGES with one entry.
struct TOKEN_PRIVILEGES_1 {
  std::uint32_t PrivilegeCount;
  LUID_AND_ATTRIBUTES_ Privileges[1];
};
static_assert(sizeof(LUID_AND_ATTRIBUTES_) == 12, "LUID_AND_ATTRIBUTES is 12 bytes");
static_assert(sizeof(TOKEN_PRIVILEGES_1) == 16, "TOKEN_PRIVILEGES with one entry is 16 bytes");

constexpr std::uint32_t kVER_PLATFORM_WIN32_NT = 2;
constexpr std::uint32_t kTOKEN_ADJUST_PRIVILEGES = 0x20;
constexpr std::uint32_t kTOKEN_QUERY = 0x8;
constexpr std::uint32_t kSE_PRIVILEGE_ENABLED = 2;
constexpr std::uint32_t kEWX_REBOOT = 2;
constexpr std::uint32_t kEWX_FORCE = 4;

using Manejador = std::uintptr_t;

class Reinicio {
 public:
  virtual ~Reinicio() = default;
  virtual bool GetVersionExA(OSVERSIONINFOA_& info) = 0;
  virtual Manejador GetCurrentProcess() = 0;
  virtual bool OpenProcessToken(Manejador proceso, std::uint32_t acceso, Manejador& token) = 0;
  // An empty system name means the local system.
  virtual bool LookupPrivilegeValueA(const std::string& sistema, const std::string& nombre, LUID_& luid) = 0;
  virtual bool AdjustTokenPrivileges(Manejador token, bool desactivarTodos, const TOKEN_PRIVILEGES_1& nuevo,
                                     std::uint32_t longitud, TOKEN_PRIVILEGES_1* anterior,
                                     std::uint32_t* longitudDevuelta) = 0;
  virtual bool ExitWindowsEx(std::uint32_t opciones, std::uint32_t reservado) = 0;
  virtual bool CloseHandle(Manejador h) = 0;
};

}  // namespace calverin::platform
