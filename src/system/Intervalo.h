// Long loops on the window's thread (a scan of the dump, a copy) hand the
// window its events by the time passed, not at every turn: often enough that
// it repaints and answers, and no more often (under Wine every yield is a
// round trip to the server).
#pragma once
#include <cstdint>

namespace calverin {

// How often a long loop yields, and how often it shows its progress.
inline constexpr std::uint32_t kCadaCesion = 50;    // ms
inline constexpr std::uint32_t kCadaProgreso = 250;  // ms

// A stretch of time on the system's clock, that comes round again.
class Intervalo {
 public:
  explicit Intervalo(std::uint32_t milisegundos);
  // True when the stretch has passed since it began or since the last true.
  bool Cumplido();
  // The milliseconds still to pass before it is done; 0 when it is.
  std::uint32_t Falta();

 private:
  std::uint32_t largo_;
  std::uint32_t desde_;
};

// Yields to the window's events when kCadaCesion has passed since the last
// yield; true when it yielded.
class Cesion {
 public:
  Cesion() : intervalo_(kCadaCesion) {}
  bool Cede();

 private:
  Intervalo intervalo_;
};

}  // namespace calverin
