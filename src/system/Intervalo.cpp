#include "system/Intervalo.h"

#include "platform/Plataforma.h"

namespace calverin {

Intervalo::Intervalo(std::uint32_t milisegundos)
    : largo_(milisegundos), desde_(platform::Sistema().reloj->GetTickCount()) {}

bool Intervalo::Cumplido() {
  const std::uint32_t ahora = platform::Sistema().reloj->GetTickCount();
  if (static_cast<std::uint32_t>(ahora - desde_) < largo_) return false;
  desde_ = ahora;
  return true;
}

std::uint32_t Intervalo::Falta() {
  const std::uint32_t pasado = platform::Sistema().reloj->GetTickCount() - desde_;
  return pasado >= largo_ ? 0 : largo_ - pasado;
}

bool Cesion::Cede() {
  if (!intervalo_.Cumplido()) return false;
  platform::Sistema().ventana->CedeEventos();
  return true;
}

}  // namespace calverin
