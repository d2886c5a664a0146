// The module Rutinas: the general routines on which the wizard's steps stand.
#pragma once
#include "system/RutinasIni.h"
#include "system/Cadenas.h"
#include "system/RutinasReinicio.h"
#include "system/RutinasElevacion.h"
#include "system/RutinasInicio.h"
#include "system/RutinasArchivos.h"
#include "system/RutinasProcesos.h"
#include "system/Lotes.h"
