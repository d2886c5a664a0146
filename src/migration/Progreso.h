// What the migration's long tasks (the verification of the dump, the restore
// of the folders) show while they run, and nothing more: one status text, in
// view only while a task runs, that may keep a fixed first line with a count
// under it; a progress bar under it; and the hourglass. The window implements it over its status label
// and its cursor; the migration never sees the window.
//
// Each operation may raise ErrorEjecucion, as the window's own calls may; the
// task decides whether it goes on.
#pragma once
#include <string>

namespace calverin {

class Progreso {
 public:
  virtual ~Progreso() = default;

  // Brings the status text into view, or out of it.
  virtual void MuestraEstado(bool visible) = 0;
  // The whole status text.
  virtual void PonEstado(const std::wstring& texto) = 0;
  // The status text, as it reads now, becomes its fixed first line.
  virtual void FijaEncabezado() = 0;
  // The status text becomes the fixed first line and, on the line under it,
  // the count.
  virtual void PonCuenta(const std::wstring& cuenta) = 0;
  // The progress bar under the status text, in view at the share done (0 to
  // 100), or out of view (a negative share).
  virtual void PonBarra(int porcentaje) = 0;
  // The hourglass over the window (true), or the ordinary pointer.
  virtual void PonEspera(bool espera) = 0;
};

}  // namespace calverin
