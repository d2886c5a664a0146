// Run-time errors of the platform, numbered as the run-time numbers them.
#pragma once
#include <cstdint>
#include <string>

namespace calverin {

// One error type for the whole program: a run-time error number and its
// Spanish description. Routines that handle errors catch this, and only this.
class ErrorEjecucion {
 public:
  ErrorEjecucion(std::int32_t numero, std::wstring descripcion)
      : numero_(numero), descripcion_(std::move(descripcion)) {}
  std::int32_t Numero() const { return numero_; }
  const std::wstring& Descripcion() const { return descripcion_; }

 private:
  std::int32_t numero_;
  std::wstring descripcion_;
};

// Spanish description of a run-time error number (a generic one for numbers
// outside the table).
std::wstring DescripcionError(std::int32_t numero);

// Raises the run-time error with its standard description.
[[noreturn]] void LanzaError(std::int32_t numero);

}  // namespace calverin
