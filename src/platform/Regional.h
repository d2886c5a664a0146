// The user's regional settings, as kernel32 offers them. Texts are ANSI bytes.
#pragma once
#include <cstdint>
#include <string>

namespace calverin::platform {

constexpr std::uint32_t kLOCALE_USER_DEFAULT = 0x0400;
constexpr std::uint32_t kLOCALE_STHOUSAND = 0x000F;  // the thousands separator

class Regional {
 public:
  virtual ~Regional() = default;
  // The value of one item of a locale; the empty text when the call fails.
  virtual std::string GetLocaleInfoA(std::uint32_t localidad, std::uint32_t dato) = 0;
};

}  // namespace calverin::platform
