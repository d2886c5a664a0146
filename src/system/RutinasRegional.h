// Rutinas: the user's regional settings, in the program's wide texts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Regional.h"

namespace calverin {

// The value of one item of a locale (GetLocaleInfoA, e.g.
// InfoRegional(platform::kLOCALE_USER_DEFAULT, platform::kLOCALE_STHOUSAND)),
// converted from the installed code page; the empty text when the call fails.
std::wstring InfoRegional(std::uint32_t localidad, std::uint32_t dato);

}  // namespace calverin
