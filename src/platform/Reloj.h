// The system's clock, for loops that yield to the window now and then by
// the time passed rather than at every turn, and the local date and time for
// the names of files kept aside.
#pragma once
#include <cstdint>

namespace calverin::platform {

// The local date and time, as GetLocalTime gives them (SYSTEMTIME's fields
// that the program uses).
struct FechaHora {
  std::uint16_t anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
};

class Reloj {
 public:
  virtual ~Reloj() = default;
  // The date and time of the machine's time zone now.
  virtual FechaHora GetLocalTime() = 0;
  // Milliseconds since the system started; wraps to 0 after 49.7 days, so
  // only differences (in unsigned arithmetic) mean anything.
  virtual std::uint32_t GetTickCount() = 0;
};

}  // namespace calverin::platform
