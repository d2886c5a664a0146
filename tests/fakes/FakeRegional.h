// The user's regional settings in memory: a Spanish Windows by default.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/Regional.h"

namespace calverin::fakes {

class FakeRegional : public platform::Regional {
 public:
  // The user's items, by their LOCALE_ number.
  std::map<std::uint32_t, std::string> datos{{platform::kLOCALE_STHOUSAND, "."}};

  std::string GetLocaleInfoA(std::uint32_t localidad, std::uint32_t dato) override;
};

}  // namespace calverin::fakes
