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
  p.baseDatos = &baseDatos;
  p.regional = &regional;
  p.instaladorOdbc = &instaladorOdbc;
  p.elevacion = &elevacion;
  platform::InstalaPlataforma(p);
  // One working folder for the whole process, as in Windows.
  programa.alCambiarCarpeta = [this](const std::wstring& c) { archivos.carpetaActual = paginaCodigos.AAnsi(c); };
}

FakePlataforma::~FakePlataforma() { platform::InstalaPlataforma(anterior_); }

}  // namespace calverin::fakes
