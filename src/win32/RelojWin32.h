// The clock from kernel32.
#pragma once
#include "platform/Reloj.h"

namespace calverin::win32 {

class RelojWin32 final : public platform::Reloj {
 public:
  std::uint32_t GetTickCount() override;
  platform::FechaHora GetLocalTime() override;
};

}  // namespace calverin::win32
