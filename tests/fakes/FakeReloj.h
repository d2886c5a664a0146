// A clock for the tests, in milliseconds from 0, that drives the window's
// Timer2 and the passing of time at every yield. Processes and windows of
// FakeProcesos live on it.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "fakes/FakeVentana.h"
#include "platform/Reloj.h"
#include "platform/Ventana.h"

namespace calverin::fakes {

class FakeReloj : public platform::Reloj {
 public:
  // The system's clock is this one, from a start of its own.
  // Each reading may move the clock on by a little, as the work between
  // two readings takes time, with the window's thread busy.
  std::uint32_t GetTickCount() override {
    if (porLectura > 0) AvanzaBloqueado(porLectura);
    return static_cast<std::uint32_t>(arranque + ahora_);
  }
  std::uint32_t arranque = 0xFFFF0000u;  // near the wrap: only differences count
  // The local date and time: fecha at the clock's 0, moved on with it (by
  // whole seconds within the day; the tests' runs are short).
  platform::FechaHora fecha{2026, 12, 16, 9, 5, 7};
  platform::FechaHora GetLocalTime() override {
    platform::FechaHora f = fecha;
    const std::int64_t s = f.hora * 3600 + f.minuto * 60 + f.segundo + ahora_ / 1000;
    f.hora = static_cast<std::uint16_t>((s / 3600) % 24);
    f.minuto = static_cast<std::uint16_t>((s / 60) % 60);
    f.segundo = static_cast<std::uint16_t>(s % 60);
    return f;
  }
  std::int64_t porLectura = 0;
  static constexpr std::int64_t kIntervaloTimer2 = 500;

  std::int64_t Ahora() const { return ahora_; }

  // The time one yield to the window's events takes.
  std::int64_t paso = 100;

  // Moves the clock on. While the timer runs, its ticks fall due every 500 ms
  // from the moment it was switched on, and each runs at its own time on the
  // way. A timer switched on runs its first tick 500 ms later. The clock
  // looks at the timer only when it moves: a timer switched off and on again
  // between two yields keeps its phase.
  void Avanza(std::int64_t milisegundos);
  // A yield: the clock moves on by one step.
  // Messages that have come are handled first.
  void Cede();
  // Moves the clock while the window's thread is blocked (a wait on a
  // process): no tick runs meanwhile; ticks missed come as one tick at the
  // next yield, as Windows sends one timer message for any number missed.
  void AvanzaBloqueado(std::int64_t milisegundos);

  // A message that comes to the window from outside (a click, a repaint,
  // another program reading a control) at that time of the clock. It waits in
  // the window's queue until the first yield at or after that time, which
  // runs what it does (accion, if any).
  void LlegaMensaje(std::int64_t en, std::function<void()> accion = {});
  // The time at which the window's queue next holds a message: now when one
  // is already waiting (a message that has come, or a tick missed while the
  // thread was blocked), else the next message to come or the next tick of a
  // running timer; kNunca when nothing will come.
  static constexpr std::int64_t kNunca = std::numeric_limits<std::int64_t>::max();
  std::int64_t ProximoMensaje();
  // Called whenever the clock has moved, with the time it shows: the world
  // outside the program going on (a file that another program writes grows).
  std::function<void(std::int64_t)> alAvanzar;
  // Messages that came and were handled by a yield.
  int mensajesAtendidos = 0;

  // The timer: whether it is switched on, and what a tick runs.
  std::function<bool()> timerActivo;
  std::function<void()> alCumplirTimer;

  // Hooks the clock into the fake window: each yield of the window moves the
  // clock one step, the timer is the window's Timer2, and its ticks call the
  // handler's AlCumplirTimer2.
  void Conecta(FakeVentana& ventana, platform::EventosVentana& eventos);

  // The times at which ticks ran.
  std::vector<std::int64_t> ticks;

 private:
  void MiraTimer();
  void Tick();
  struct Mensaje {
    std::int64_t en;
    std::function<void()> accion;
  };
  std::vector<Mensaje> mensajes_;

  std::int64_t ahora_ = 0;
  bool corriendo_ = false;   // the timer was seen on
  bool pendiente_ = false;   // a tick was missed while the thread was blocked
  std::int64_t proximo_ = 0; // when the next tick falls due
};

}  // namespace calverin::fakes
