// The system's clock, for loops that yield to the window now and then by
// the time passed rather than at every turn.
#pragma once
#include <cstdint>

namespace calverin::platform {

class Reloj {
 public:
  virtual ~Reloj() = default;
  // Milliseconds since the system started; wraps to 0 after 49.7 days, so
  // only differences (in unsigned arithmetic) mean anything.
  virtual std::uint32_t GetTickCount() = 0;
};

}  // namespace calverin::platform
