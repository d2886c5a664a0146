#include "fakes/FakePlataforma.h"

namespace calverin::fakes {

platform::Plataforma FakePlataforma::Puertos(FakePlataforma& w) {
  platform::Plataforma p;
  p.paginaCodigos = &w.paginaCodigos;
  p.perfil = &w.perfil;
  p.registro = &w.registro;
  p.programa = &w.programa;
  p.ventana = &w.ventana;
  p.reinicio = &w.reinicio;
  p.archivos = &w.archivos;
  p.procesos = &w.procesos;
  p.baseDatos = &w.baseDatos;
  p.regional = &w.regional;
  p.instaladorOdbc = &w.instaladorOdbc;
  p.elevacion = &w.elevacion;
  p.reloj = &w.reloj;
  p.tareas = &w.tareas;
  return p;
}

// The members are made before the guard (declared last) installs them.
FakePlataforma::FakePlataforma() : guarda_(Puertos(*this)) {
  // One working folder for the whole process, as in Windows.
  programa.alCambiarCarpeta = [this](const std::wstring& c) { archivos.carpetaActual = paginaCodigos.AAnsi(c); };
}

FakePlataforma::~FakePlataforma() = default;

}  // namespace calverin::fakes
