// The user's regional settings, from kernel32.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Regional.h"

namespace calverin::win32 {

class RegionalWin32 final : public platform::Regional {
 public:
  // ::GetLocaleInfoA, the whole value however long.
  std::string GetLocaleInfoA(std::uint32_t localidad, std::uint32_t dato) override;
};

}  // namespace calverin::win32
