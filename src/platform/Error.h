// Run-time errors of the platform, numbered as the run-time numbers them.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace calverin {

// One error type for the whole program: a run-time error number and its
// Spanish description. Routines that handle errors catch this, and only this.
class ErrorEjecucion {
 public:
  ErrorEjecucion(std::int32_t numero, std::wstring descripcion, std::int32_t nativo = 0, std::wstring estado = L"")
      : numero_(numero), descripcion_(std::move(descripcion)), nativo_(nativo), estado_(std::move(estado)) {}
  std::int32_t Numero() const { return numero_; }
  const std::wstring& Descripcion() const { return descripcion_; }
  // The number the database server gave the error (its own numbering, as
  // the ODBC driver passes it on), 0 when the error did not come from one.
  // A program decides on it, never on the words of the message, which
  // depend on the server's language.
  std::int32_t Nativo() const { return nativo_; }
  // The SQLSTATE of an error that came through ODBC (the driver manager's
  // own, such as IM002, when the driver never got the call); empty otherwise.
  const std::wstring& Estado() const { return estado_; }

 private:
  std::int32_t numero_;
  std::wstring descripcion_;
  std::int32_t nativo_;
  std::wstring estado_;
};

// Spanish description of a run-time error number (a generic one for numbers
// outside the table).
std::wstring DescripcionError(std::int32_t numero);

// Raises the run-time error with its standard description.
[[noreturn]] void LanzaError(std::int32_t numero);

// "On error, tell and go on", for one operation: runs it; a run-time error
// that it raises goes to avisa, which tells the user in the caller's own words
// (or lets an error that needs no telling pass), and the caller goes on with
// its next operation. True when the operation ran without an error. Only
// ErrorEjecucion is handled: anything else is no run-time error and goes on up.
template <typename Operacion, typename Aviso>
bool Intenta(Operacion&& operacion, Aviso&& avisa) {
  try {
    std::forward<Operacion>(operacion)();
    return true;
  } catch (const ErrorEjecucion& e) {
    std::forward<Aviso>(avisa)(e);
    return false;
  }
}

}  // namespace calverin
