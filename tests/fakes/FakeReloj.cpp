#include "fakes/FakeReloj.h"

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
}

void FakeReloj::AvanzaBloqueado(std::int64_t milisegundos) {
  MiraTimer();
  ahora_ += milisegundos;
  if (corriendo_ && proximo_ <= ahora_) {
    pendiente_ = true;
    while (proximo_ <= ahora_) proximo_ += kIntervaloTimer2;
  }
}

void FakeReloj::Conecta(FakeVentana& ventana, platform::EventosVentana& eventos) {
  ventana.alCeder = [this] { Cede(); };
  timerActivo = [&ventana] { return ventana.Timer2Activo(); };
  alCumplirTimer = [&eventos] { eventos.AlCumplirTimer2(); };
}

}  // namespace calverin::fakes
