// A whole Windows in memory: every fake, installed as the program's ports for
// the life of this object.
#pragma once
#include "fakes/FakeArchivos.h"
#include "fakes/FakeBaseDatos.h"
#include "fakes/FakeElevacion.h"
#include "fakes/FakeInstaladorOdbc.h"
#include "fakes/FakePaginaCodigos.h"
#include "fakes/FakePerfil.h"
#include "fakes/FakeProcesos.h"
#include "fakes/FakePrograma.h"
#include "fakes/FakeRegional.h"
#include "fakes/FakeRegistro.h"
#include "fakes/FakeReinicio.h"
#include "fakes/FakeReloj.h"
#include "fakes/FakeTareas.h"
#include "fakes/FakeVentana.h"
#include "platform/Plataforma.h"

namespace calverin::fakes {

class FakePlataforma {
 public:
  FakePlataforma();
  ~FakePlataforma();
  FakePlataforma(const FakePlataforma&) = delete;
  FakePlataforma& operator=(const FakePlataforma&) = delete;

  FakePaginaCodigos paginaCodigos;
  FakePerfil perfil;
  FakeRegistro registro;
  FakePrograma programa;
  FakeVentana ventana;
  FakeReinicio reinicio;
  FakeReloj reloj;
  FakeArchivos archivos;
  FakeProcesos procesos{reloj};
  FakeBaseDatos baseDatos;
  FakeRegional regional;
  FakeInstaladorOdbc instaladorOdbc;
  FakeElevacion elevacion;
  FakeTareas tareas;

 private:
  static platform::Plataforma Puertos(FakePlataforma& w);
  platform::GuardaPlataforma guarda_;
};

}  // namespace calverin::fakes
