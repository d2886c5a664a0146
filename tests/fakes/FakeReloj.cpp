#include "fakes/FakeReloj.h"

#include <algorithm>
#include <utility>

namespace calverin::fakes {

void FakeReloj::MiraTimer() {
  const bool activo = timerActivo && timerActivo();
  if (activo && !corriendo_) {
    corriendo_ = true;
    proximo_ = ahora_ + kIntervaloTimer2;
  } else if (!activo) {
    corriendo_ = false;
    pendiente_ = false;
  }
}

void FakeReloj::Tick() {
  ticks.push_back(ahora_);
  if (alCumplirTimer) alCumplirTimer();
  MiraTimer();
}

void FakeReloj::Avanza(std::int64_t milisegundos) {
  const std::int64_t fin = ahora_ + milisegundos;
  MiraTimer();
  if (pendiente_) {
    pendiente_ = false;
    Tick();
  }
  while (corriendo_ && proximo_ <= fin) {
    ahora_ = proximo_;
    proximo_ += kIntervaloTimer2;
    Tick();
  }
  if (ahora_ < fin) ahora_ = fin;
  if (alAvanzar && milisegundos > 0) alAvanzar(ahora_);
}

void FakeReloj::AvanzaBloqueado(std::int64_t milisegundos) {
  MiraTimer();
  ahora_ += milisegundos;
  if (corriendo_ && proximo_ <= ahora_) {
    pendiente_ = true;
    while (proximo_ <= ahora_) proximo_ += kIntervaloTimer2;
  }
  if (alAvanzar && milisegundos > 0) alAvanzar(ahora_);
}

void FakeReloj::LlegaMensaje(std::int64_t en, std::function<void()> accion) {
  mensajes_.push_back({en, std::move(accion)});
}

std::int64_t FakeReloj::ProximoMensaje() {
  MiraTimer();
  if (pendiente_) return ahora_;
  std::int64_t proximo = corriendo_ ? proximo_ : kNunca;
  for (const auto& m : mensajes_) proximo = std::min(proximo, std::max(m.en, ahora_));
  return proximo;
}

void FakeReloj::Cede() {
  // Handled in the order they came; a message's action may bring others.
  for (;;) {
    auto llegado = mensajes_.end();
    for (auto it = mensajes_.begin(); it != mensajes_.end(); ++it) {
      if (it->en <= ahora_ && (llegado == mensajes_.end() || it->en < llegado->en)) llegado = it;
    }
    if (llegado == mensajes_.end()) break;
    const auto accion = std::move(llegado->accion);
    mensajes_.erase(llegado);
    ++mensajesAtendidos;
    if (accion) accion();
  }
  Avanza(paso);
}

void FakeReloj::Conecta(FakeVentana& ventana, platform::EventosVentana& eventos) {
  ventana.alCeder = [this] { Cede(); };
  timerActivo = [&ventana] { return ventana.Timer2Activo(); };
  alCumplirTimer = [&eventos] { eventos.AlCumplirTimer2(); };
}

}  // namespace calverin::fakes
