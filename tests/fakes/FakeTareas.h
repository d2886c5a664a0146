// Threads for the tests: a task started is held until the test runs it (or
// never, as a server that does not answer), or run at once when inmediatas
// is set; no thread is ever made, so every test stays on one thread.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Tareas.h"

namespace calverin::fakes {

class FakeTareas : public platform::Tareas {
 public:
  // Run each task at once, inside Inicia (as a thread that ends before the
  // caller looks again).
  bool inmediatas = true;
  // No thread can be started (CreateThread fails).
  bool sinHilos = false;

  bool Inicia(std::function<void()> trabajo) override {
    ++iniciadas;
    if (sinHilos) return false;
    if (inmediatas) {
      trabajo();
    } else {
      pendientes.push_back(std::move(trabajo));
    }
    return true;
  }
  // Runs the tasks held so far, in the order they were started.
  void EjecutaPendientes() {
    std::vector<std::function<void()>> t;
    t.swap(pendientes);
    for (auto& f : t) f();
  }

  std::vector<std::function<void()>> pendientes;
  std::size_t iniciadas = 0;
};

}  // namespace calverin::fakes
