// The ports that the program's layers use, gathered in one place. The program
// (or a test) installs one set at its start (GuardaPlataforma); the layers
// reach it through Sistema().
#pragma once
#include <cstdint>

#include "platform/Archivos.h"
#include "platform/BaseDatos.h"
#include "platform/Elevacion.h"
#include "platform/InstaladorOdbc.h"
#include "platform/Perfil.h"
#include "platform/Procesos.h"
#include "platform/Programa.h"
#include "platform/Regional.h"
#include "platform/Registro.h"
#include "platform/Reloj.h"
#include "platform/Reinicio.h"
#include "platform/Tareas.h"
#include "platform/Texto.h"
#include "platform/Ventana.h"

namespace calverin::platform {

// Using a port that was never installed is a programming error: the program
// ends at once, naming the port.
[[noreturn]] void PuertoNoInstalado(const char* nombre);

// One port of the set: used like a pointer to it, and checked at every use.
template <typename T>
class Puerto {
 public:
  explicit constexpr Puerto(const char* nombre) : nombre_(nombre) {}
  Puerto& operator=(T* p) {
    p_ = p;
    return *this;
  }
  T* operator->() const { return &Exige(); }
  T& operator*() const { return Exige(); }
  // The port, or null when none is installed (for code that can do without).
  T* Instalado() const { return p_; }

 private:
  T& Exige() const {
    if (p_ == nullptr) PuertoNoInstalado(nombre_);
    return *p_;
  }
  T* p_ = nullptr;
  const char* nombre_;
};

struct Plataforma {
  Puerto<PaginaCodigos> paginaCodigos{"paginaCodigos"};
  Puerto<Perfil> perfil{"perfil"};
  Puerto<Registro> registro{"registro"};
  Puerto<Programa> programa{"programa"};
  Puerto<Ventana> ventana{"ventana"};
  Puerto<Reinicio> reinicio{"reinicio"};
  Puerto<Archivos> archivos{"archivos"};
  Puerto<Procesos> procesos{"procesos"};
  Puerto<BaseDatos> baseDatos{"baseDatos"};
  Puerto<Regional> regional{"regional"};
  Puerto<InstaladorOdbc> instaladorOdbc{"instaladorOdbc"};
  Puerto<Elevacion> elevacion{"elevacion"};
  Puerto<Reloj> reloj{"reloj"};
  Puerto<Tareas> tareas{"tareas"};
};

// The installed set.
Plataforma& Sistema();
void InstalaPlataforma(const Plataforma& p);
// Counts the installations: what the layers above keep for one set of ports
// (the numbered files open on it, its listing in progress) starts afresh when
// this changes, as with a new start of the program.
std::uint64_t NumeroDeInstalacion();

// Installs a set of ports for its own life and puts back the set that was
// installed before: the program's entry point, the fakes and the tests.
class GuardaPlataforma {
 public:
  explicit GuardaPlataforma(const Plataforma& p) : anterior_(Sistema()) { InstalaPlataforma(p); }
  ~GuardaPlataforma() { InstalaPlataforma(anterior_); }
  GuardaPlataforma(const GuardaPlataforma&) = delete;
  GuardaPlataforma& operator=(const GuardaPlataforma&) = delete;
  // The set that was installed before this guard.
  const Plataforma& Anterior() const { return anterior_; }

 private:
  Plataforma anterior_;
};

}  // namespace calverin::platform
