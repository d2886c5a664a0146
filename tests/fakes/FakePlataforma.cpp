#include "fakes/FakePlataforma.h"

namespace calverin::fakes {

FakePlataforma::FakePlataforma() : anterior_(platform::Sistema()) {
  platform::Plataforma p;
  p.paginaCodigos = &paginaCodigos;
  p.perfil = &perfil;
  p.registro = &registro;
  p.programa = &programa;
  p.ventana = &ventana;
  p.reinicio = &reinicio;
  p.archivos = &archivos;
  p.procesos = &procesos;
  platform::InstalaPlataforma(p);
}

FakePlataforma::~FakePlataforma() { platform::InstalaPlataforma(anterior_); }

}  // namespace calverin::fakes
