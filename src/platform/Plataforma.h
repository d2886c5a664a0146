// The ports that the program's layers use, gathered in one place. The program
// (or a test) installs one set at its start; the layers reach it through
// Sistema().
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
#include "platform/Reinicio.h"
#include "platform/Texto.h"
#include "platform/Ventana.h"

namespace calverin::platform {

struct Plataforma {
  PaginaCodigos* paginaCodigos = nullptr;
  Perfil* perfil = nullptr;
  Registro* registro = nullptr;
  Programa* programa = nullptr;
  Ventana* ventana = nullptr;
  Reinicio* reinicio = nullptr;
  Archivos* archivos = nullptr;
  Procesos* procesos = nullptr;
  BaseDatos* baseDatos = nullptr;
  Regional* regional = nullptr;
  InstaladorOdbc* instaladorOdbc = nullptr;
  Elevacion* elevacion = nullptr;
};

// The installed set. Using a port that was never installed is a programming
// error and ends the program.
Plataforma& Sistema();
void InstalaPlataforma(const Plataforma& p);
// Counts the installations: what the layers above keep for one set of ports
// (the numbered files open on it, its listing in progress) starts afresh when
// this changes, as with a new start of the program.
std::uint64_t NumeroDeInstalacion();

}  // namespace calverin::platform
