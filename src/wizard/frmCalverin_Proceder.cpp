// The step runners: the automatic chain of passes and the manual pass.
#include <cstdint>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "migration/Carpetas.h"
#include "migration/Estimacion.h"
#include "migration/FilasRespaldo.h"
#include "migration/ModoManual.h"
#include "migration/Restauracion.h"
#include "migration/Scripts.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "system/Bitacora.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {

using platform::chkUnistal;
using platform::Control;
using platform::kHKEY_LOCAL_MACHINE;
using platform::lblUnistal;

namespace {

platform::Ventana& Vent() { return *platform::Sistema().ventana; }

// A step in the log: its number and caption, and what happens to it. (Also
// while an error leaves the step: nothing is raised from here.)
void AnotaPaso(std::uint8_t paso, const std::wstring& que) noexcept {
  try {
    AnotaBitacora(L"Paso " + std::to_wstring(paso) + L" (" + Vent().Texto(lblUnistal(paso)) + L"): " + que);
  } catch (...) {
  }
}

// A step's start in the log, and its end once Termina says so; a step left
// otherwise (a box stopped the run, an error came out of it) is noted as
// stopped.
class PasoAnotado {
 public:
  PasoAnotado(std::uint8_t paso, const wchar_t* como) : paso_(paso) { AnotaPaso(paso_, como); }
  ~PasoAnotado() {
    if (!cerrado_) AnotaPaso(paso_, L"detenido");
  }
  PasoAnotado(const PasoAnotado&) = delete;
  PasoAnotado& operator=(const PasoAnotado&) = delete;
  void Termina(const std::wstring& como = L"fin") {
    cerrado_ = true;
    AnotaPaso(paso_, como);
  }

 private:
  std::uint8_t paso_;
  bool cerrado_ = false;
};

std::wstring EntreComillas(const std::wstring& t) { return L"\"" + t + L"\""; }

std::wstring ComandoDesinstalar(const productos::ProductoViejo& producto) {
  return LeeRegistro(std::wstring(productos::kClaveDesinstalar) + producto.clave, L"UninstallString",
                     kHKEY_LOCAL_MACHINE);
}

bool Instala(frmCalverin& f, const productos::Paquete& p, bool conAviso = true) {
  return f.InstalaYEspera(p.archivo, p.ventana1, p.ventana2, conAviso);
}

void BorraArranque() { BorraRegistro(kClaveArranque, kValorArranque, kHKEY_LOCAL_MACHINE); }

void MensajeFaltaMysqldump(const std::wstring& rutaBin, const std::wstring& archivoIni) {
  // "Ruta BIN" is read again at each press: the value corrected is used then.
  Vent().MuestraMensaje(L"El programa 'MySQLDUMP.exe' no se encuentra en la ruta '" + rutaBin +
                            L"'. Escriba la carpeta donde est\u00e1 en el valor 'Ruta BIN' de la secci\u00f3n [MySQL] "
                            L"del archivo " + archivoIni + L", gu\u00e1rdelo y pulse Iniciar de nuevo.\r\nProceso detenido",
                        platform::kMB_ICONERROR, L"Atención");
}

void MensajeVerificacion(bool cancelado) {
  Vent().MuestraMensaje(L"Hay inconsistencias en el respaldo. Puede revisarlas en el archivo\r\n" +
                            EnCarpetaPrograma(L"Errores del respaldo.txt") + L"\r\n" +
                            (cancelado ? L"Proceso cancelado" : L"Atención"),
                        cancelado ? platform::kMB_ICONERROR : platform::kMB_ICONINFORMATION,
                        cancelado ? L"Errores detectados" : L"Alertas detectadas");
}

// The verification found counts of a verification that passed, and another
// server (or none that can be told) answering: nothing was changed, and the
// verified dump stands. The box names both servers and the way on: in a
// manual pass, on without the verification; in an automatic run, the old
// server started again while it is installed, else the manual pass.
void MensajeOtroServidor(const EstadoVerificacion& v, bool automatico) {
  const std::wstring paso = EntreComillas(Vent().Texto(lblUnistal(1)));
  std::wstring queHacer = L"Desmarque el paso " + paso + L" y pulse Iniciar: se sigue con el respaldo verificado.";
  if (automatico && !RecortaEspacios(ComandoDesinstalar(productos::kServidorViejo)).empty()) {
    queHacer = L"Ponga en marcha el servidor anterior y pulse Iniciar de nuevo.";
  } else if (automatico) {
    queHacer = L"Ponga el programa en modo manual y siga sin marcar el paso " + paso +
               L": se sigue con el respaldo verificado.";
  }
  const std::wstring verificado = v.Verificado.Conocida() ? L" (" + DescribeServidor(v.Verificado) + L")" : L"";
  std::wstring ahora;
  if (v.Actual.Conocida() && !v.Motivo.empty()) {
    ahora = L"El servidor que responde ahora (" + DescribeServidor(v.Actual) + L") " + v.Motivo + L".";
  } else if (v.Actual.Conocida()) {
    ahora = L"Ahora responde otro servidor (" + DescribeServidor(v.Actual) + L").";
  } else {
    ahora = L"No se pudo saber qu\u00e9 servidor responde ahora: " + v.Motivo;
  }
  Vent().MuestraMensaje(
      L"El respaldo ya se verific\u00f3 con el servidor anterior" + verificado + L", y sus datos est\u00e1n en el "
      L"respaldo verificado (" + EnCarpetaPrograma(kArchivoRespaldo) + L").\r\n" + ahora +
          L"\r\nNo se cambi\u00f3 nada: ni el respaldo, ni sus filas, ni el paso del proceso.\r\n\r\n" + queHacer,
      platform::kMB_ICONERROR, L"Atenci\u00f3n");
}

// The dump is whole, but values will not reach the new server as the old
// server keeps them (the verification's findings): the user decides before
// anything is removed. True to go on.
bool PreguntaHallazgos(const std::vector<Hallazgo>& hallazgos) {
  std::wstring resumen;
  for (const std::wstring& l : ResumenHallazgos(hallazgos)) resumen += L"\r\n  - " + l;
  return Vent().Pregunta(L"El respaldo est\u00e1 completo, pero hay valores que el servidor nuevo no guardar\u00e1 como "
                         L"el actual, o que solo admite porque la restauraci\u00f3n lo permite:" +
                             resumen +
                             L"\r\nEl detalle (tabla, columna y una fila de ejemplo) est\u00e1 en el archivo\r\n" +
                             EnCarpetaPrograma(L"Errores del respaldo.txt") +
                             L"\r\n\r\n\u00bfSeguir con la actualizaci\u00f3n? S\u00ed: se sigue con estos valores como se indica. "
                             L"No: el proceso se detiene sin desinstalar nada.",
                         platform::kMB_ICONEXCLAMATION, L"Valores que cambiar\u00e1n");
}

// Set while a restore of ours runs, until it has been found whole: a run that
// comes back to step 8 after it was broken off starts the restore again.
constexpr const wchar_t* kRestauracionEnCurso = L"Restauraci\u00f3n en curso";
// With the mark N: the counts the check that passed was made against
// (HuellaFilas). Other counts (a new dump verified since) are checked again.
constexpr const wchar_t* kRestauracionComprobada = L"Restauraci\u00f3n comprobada";

// How often the status label tells how a script is going.
constexpr std::uint32_t kCadaAviso = 1000;  // ms

// Minutes and seconds ("2:05"), with the hours before them past the hour
// ("1:02:05").
std::wstring Transcurrido(std::uint32_t milisegundos) {
  const std::uint32_t s = milisegundos / 1000;
  wchar_t texto[32];
  if (s >= 3600) {
    std::swprintf(texto, 32, L"%u:%02u:%02u", s / 3600, (s / 60) % 60, s % 60);
  } else {
    std::swprintf(texto, 32, L"%u:%02u", s / 60, s % 60);
  }
  return texto;
}

// What the status label's second line says while a step's script runs: for
// the dump, the dump's size so far in whole MB and the time since it started;
// for the restore, the time. Nothing for the other steps.
std::wstring Avance(std::uint8_t paso, std::uint32_t milisegundos) {
  if (paso == 0) {
    const std::int64_t bytes = TamanoArchivo(EnCarpetaPrograma(kArchivoRespaldo));
    const auto mb = static_cast<std::int32_t>(bytes < 0 ? 0 : bytes / (1024 * 1024));
    return L"Respaldo: " + FormatoMiles(mb) + L" MB \u00b7 " + Transcurrido(milisegundos) + L" transcurridos";
  }
  if (paso == 8) return L"Restauraci\u00f3n: " + Transcurrido(milisegundos) + L" transcurridos";
  return L"";
}

// The scripts that steps 0 and 8 run, in the program's folder.
std::wstring ScriptDelPaso(std::uint8_t paso) {
  if (paso == 0) return EnCarpetaPrograma(L"respalda.bat");
  if (paso == 8) return EnCarpetaPrograma(L"restaura.bat");
  return L"";
}

// How far the dump or the restore has gone, measured about once a second
// while its script runs (see Estimacion.h): the dump's bytes against the old
// server's data, summed on a thread of its own as the script starts; the
// restore's rows of the counted tables on the new server, asked on a thread
// of its own every kCadaSondeo, against the dump's rows in the counts file.
// A question that fails or does not come back leaves the estimate as it was.
class AvanceScript {
 public:
  AvanceScript(std::uint8_t paso, const std::wstring& archivoIni) : paso_(paso), estimacion_(paso == 0) {
    if (paso != 0 && paso != 8) return;
    ConfiguracionBdD config;
    try {
      config = LeeConfiguracionBdD(archivoIni);
    } catch (const ErrorEjecucion&) {
      return;  // no estimate: the status says what it always said
    }
    if (paso == 0) {
      tamano_.Pregunta([config] { return TamanoDatosServidor(config); });
      return;
    }
    try {
      filas_ = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    } catch (const ErrorEjecucion&) {
      return;  // no counts: nothing to measure against
    }
    if (FilasARestaurar(filas_).total <= 0) return;
    config_ = config;
    Pregunta();
  }

  // A measure now: what the questions brought, and the file's size. The text
  // of the estimate (empty while none is known).
  std::wstring Mide() {
    const std::uint32_t ahora = platform::Sistema().reloj->GetTickCount();
    if (paso_ == 0) {
      std::optional<std::int64_t> r;
      if (tamano_.Recoge(r) && r && *r > 0) total_ = *r;
      if (total_) {
        const std::int64_t bytes = TamanoArchivo(EnCarpetaPrograma(kArchivoRespaldo));
        estimacion_.Anota(ahora, bytes < 0 ? 0 : bytes, *total_);
      }
    } else if (config_) {
      std::optional<FilasRestauradas> r;
      if (filasNuevo_.Recoge(r) && r) {
        estimacion_.PonAproximada(r->aproximada);
        estimacion_.Anota(preguntada_, r->hechas, r->total);
      }
      if (!filasNuevo_.EnCurso() && static_cast<std::uint32_t>(ahora - preguntada_) >= kCadaSondeo) Pregunta();
    }
    return estimacion_.Texto();
  }
  const Estimacion& Estimado() const { return estimacion_; }

 private:
  void Pregunta() {
    preguntada_ = platform::Sistema().reloj->GetTickCount();
    const ConfiguracionBdD config = *config_;
    filasNuevo_.Pregunta([config, filas = filas_] { return FilasEnServidorNuevo(config, filas); });
  }

  std::uint8_t paso_;
  Estimacion estimacion_;
  Sondeo<std::int64_t> tamano_;
  std::optional<std::int64_t> total_;
  std::optional<ConfiguracionBdD> config_;
  std::vector<FilasTabla> filas_;
  Sondeo<FilasRestauradas> filasNuevo_;
  std::uint32_t preguntada_ = 0;
};

// Shows the command line in the status label (with a note under it, when
// there is one), runs it and waits for it while the window keeps handling its
// events (a second press of "&Iniciar" is ignored: see AlPulsarIniciar). The
// dump and the restore run for minutes: about once a second the label gets a
// last line that shows they go on, with the share done and the time left
// beside it once they are known, and the bar under the label shows the share.
// Returns once the process has ended.
//
// The dump and the restore run a script that the program wrote: it runs only
// when it still holds what the program wrote, and nobody may write it until
// it ends. A script changed since (by another user, another program) is not
// run: a box names it and the result is false. alArrancar (when given) is
// called once the checked script's process has started, and only then.
bool MuestraYEjecuta(Progreso& progreso, const std::wstring& archivoIni, std::uint8_t paso, const std::wstring& linea,
                     const std::wstring& nota = L"", const std::function<void()>& alArrancar = {}) {
  const std::wstring script = ScriptDelPaso(paso);
  std::optional<LoteReservado> reservado;
  if (!script.empty()) {
    reservado.emplace(script);
    if (!reservado->Intacto()) {
      Vent().MuestraMensaje(L"El archivo '" + script +
                                L"' no es el que escribi\u00f3 el programa: se cambi\u00f3 despu\u00e9s de escribirlo, "
                                L"o est\u00e1 abierto en otro programa. No se ejecut\u00f3.\r\nProceso detenido",
                            platform::kMB_ICONERROR, L"Atenci\u00f3n");
      return false;
    }
  }
  const std::wstring texto = nota.empty() ? linea : linea + L"\r\n" + nota;
  Vent().PonVisible(Control::Label1, true);
  Vent().PonTexto(Control::Label1, texto);
  Vent().CedeEventos();
  auto& reloj = *platform::Sistema().reloj;
  std::optional<AvanceScript> avance;
  if (paso == 0 || paso == 8) avance.emplace(paso, archivoIni);
  const std::uint32_t inicio = reloj.GetTickCount();
  std::function<void()> alPasar;
  if (avance) {
    alPasar = [&reloj, inicio, paso, &texto, &avance, &progreso] {
      const std::wstring estimado = avance->Mide();
      Vent().PonTexto(Control::Label1, texto + L"\r\n" + Avance(paso, reloj.GetTickCount() - inicio) +
                                           (estimado.empty() ? L"" : L" \u00b7 " + estimado));
      MuestraBarra(progreso, avance->Estimado());
    };
  }
  EjecutaAtendiendo(linea, kCadaAviso, alPasar, alArrancar);
  progreso.PonBarra(-1);
  return true;
}

// A dump or a restore of an earlier run that still goes on (the program was
// ended while its script ran, and the script did not end with it) holds the
// dump: another one on top of it would mix two dumps in one file, or restore
// the rows twice.
bool RespaldoLibre() {
  const std::wstring dump = EnCarpetaPrograma(kArchivoRespaldo);
  if (!ArchivoEnUso(dump)) return true;
  Vent().MuestraMensaje(L"El archivo '" + dump +
                            L"' est\u00e1 en uso: un respaldo o una restauraci\u00f3n anterior todav\u00eda sigue en "
                            L"curso. Espere a que termine y pulse Iniciar de nuevo.\r\nProceso detenido",
                        platform::kMB_ICONERROR, L"Atenci\u00f3n");
  return false;
}

// The dump, once its script has ended, is the program's: nobody else reads
// the data or changes what the restore will feed the new server. A dump that
// cannot be kept so stops the run (the verification has not read it yet).
// No dump (the dump program did not start) is the verification's to tell.
bool ProtegeRespaldo() {
  const std::wstring dump = EnCarpetaPrograma(kArchivoRespaldo);
  if (!ExisteArchivo(dump)) return true;
  try {
    ProtegeArchivo(dump);
  } catch (const ErrorEjecucion& e) {
    Vent().MuestraMensaje(L"No se pudo dejar el respaldo (" + dump +
                              L") solo al alcance de los administradores: " + e.Descripcion() +
                              L"\r\nProceso detenido",
                          platform::kMB_ICONERROR, L"Atenci\u00f3n");
    return false;
  }
  return true;
}

// The restore is not whole: the user may still go on with the differences
// (a table known to differ), or stop. True to go on.
bool MensajeRestauracion() {
  return Vent().Pregunta(L"La restauraci\u00f3n no trajo al servidor nuevo todas las filas del respaldo con sus valores. Puede revisar "
                         L"las diferencias en el archivo\r\n" +
                             EnCarpetaPrograma(kErroresRestauracion) +
                             L"\r\nEl respaldo y la carpeta de datos del servidor anterior siguen intactos.\r\n\r\n"
                             L"\u00bfSeguir de todos modos con estas diferencias? S\u00ed: el paso se da por hecho, "
                             L"se abre root y se sigue. No: el proceso se detiene.",
                         platform::kMB_ICONERROR, L"Errores detectados");
}

// How the user runs one step alone before step 8 (ExplicaPasoManual), and,
// in a manual pass, step 8 after it.
std::wstring PasoEnManual(std::uint8_t paso, bool automatico, const std::wstring& archivoIni) {
  const std::wstring hacer = ExplicaPasoManual(paso, automatico, archivoIni);
  if (automatico) return hacer;
  return hacer + L" Luego deje marcado solo el paso \"" + Vent().Texto(lblUnistal(8)) + L"\" y pulse Iniciar de nuevo.";
}

// The one thing to do for what kept the new server's state from being told.
std::wstring QueHacerSinEstado(CausaDesconocida causa, bool automatico, const std::wstring& archivoIni) {
  const bool conexion = causa == CausaDesconocida::Controlador || causa == CausaDesconocida::SinRespuesta;
  if (conexion &&
      RecortaEspacios(LeeRegistro(productos::kClaveServidorNuevo, L"Location", kHKEY_LOCAL_MACHINE)).empty()) {
    return L"El servidor nuevo no est\u00e1 instalado en este equipo (no tiene la clave del registro "
           L"HKEY_LOCAL_MACHINE\\" + std::wstring(productos::kClaveServidorNuevo) + L"). " +
           PasoEnManual(5, automatico, archivoIni);
  }
  switch (causa) {
    case CausaDesconocida::Filas:
      return L"Copie de nuevo en la carpeta del programa el archivo '" + EnCarpetaPrograma(kArchivoFilas) +
             L"' que dej\u00f3 la verificaci\u00f3n, junto al respaldo, y pulse Iniciar de nuevo; o, si el "
             L"servidor anterior sigue instalado: " + PasoEnManual(1, automatico, archivoIni);
    case CausaDesconocida::Controlador:
      return L"No est\u00e1 instalado el controlador ODBC '" + LeeConfiguracionBdD(archivoIni).controlador +
             L"' del servidor nuevo. " + PasoEnManual(7, automatico, archivoIni);
    case CausaDesconocida::SinRespuesta:
      return L"El servidor nuevo no responde: inicie su servicio (Panel de control, Herramientas administrativas, "
             L"Servicios) y pulse Iniciar de nuevo.";
    case CausaDesconocida::Otra:
      break;
  }
  return L"Corrija en el servidor nuevo lo que dice el mensaje (por ejemplo, repare la tabla que nombra) y pulse "
         L"Iniciar de nuevo.";
}

// The new server's state cannot be told: nothing is restored on a guess.
void MensajeEstadoDesconocido(const std::wstring& motivo, CausaDesconocida causa, bool automatico,
                              const std::wstring& archivoIni) {
  Vent().MuestraMensaje(L"No se pudo saber qu\u00e9 tiene el servidor nuevo de las bases de datos del respaldo: " +
                            motivo + L"\r\nNo se restaur\u00f3 nada. " +
                            QueHacerSinEstado(causa, automatico, archivoIni) + L"\r\nProceso detenido",
                        platform::kMB_ICONERROR, L"Atenci\u00f3n");
}

// Rows already in the dump's databases, from no restore of ours: they are
// left as they are. True to go on without the restore (and without its
// check); No is the default.
bool PreguntaSinRestaurar(const std::vector<std::wstring>& conFilas) {
  std::wstring bases;
  for (const std::wstring& b : conFilas) bases += L"\r\n    " + b;
  return Vent().Pregunta(L"Estas bases de datos del respaldo ya tienen filas en el servidor nuevo, que no dej\u00f3 "
                         L"una restauraci\u00f3n de este programa:" +
                             bases +
                             L"\r\nSe dejan como est\u00e1n: para no mezclar sus datos con los del respaldo, no se "
                             L"borran ni se restaura nada sobre ellas.\r\n\r\n\u00bfSeguir SIN restaurar el respaldo? "
                             L"S\u00ed: el respaldo no se restaura y sus datos no se comprueban; se abre root y se "
                             L"sigue. No: el proceso se detiene sin cambiar nada.",
                         platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n");
}

// Step 8 restores into the new server only: the server that answers must not
// be the one the dump was verified on (its uninstall may not have finished).
// Counts that do not name their server are taken as before. False (the user
// has been told, nothing was changed) when the old server answers, or when
// the server that answers cannot be told (as when what it holds cannot).
bool HablaConServidorNuevo(AccionesMigracion& acciones, bool automatico, std::wstring& archivoIni) {
  IdentidadServidor verificado;
  if (!HayFilasVerificadas(verificado) || !verificado.Conocida()) return true;
  IdentidadServidor actual;
  try {
    actual = acciones.ServidorQueResponde(archivoIni);
  } catch (const ErrorEjecucion& e) {
    AnotaBitacora(L"No se pudo saber qu\u00e9 servidor responde antes de restaurar: " + e.Descripcion());
    MensajeEstadoDesconocido(L"no se pudo saber qu\u00e9 servidor responde: " + e.Descripcion(), CausaDe(e), automatico,
                             archivoIni);
    return false;
  }
  if (actual != verificado) return true;
  AnotaBitacora(L"Antes de restaurar responde el servidor anterior (" + DescribeServidor(actual) + L"): no se restaura");
  // Its uninstall entry still there: its uninstaller did not finish. Gone:
  // the server was left running (a service the uninstaller did not remove).
  const std::wstring hacer =
      RecortaEspacios(ComandoDesinstalar(productos::kServidorViejo)).empty()
          ? L"Su desinstalaci\u00f3n termin\u00f3, pero qued\u00f3 en marcha: detenga su servicio (Panel de control, "
            L"Herramientas administrativas, Servicios), inicie el del servidor nuevo y pulse Iniciar de nuevo."
          : L"Su desinstalaci\u00f3n no termin\u00f3: ejecute su desinstalador. " +
                ExplicaPasoManual(3, automatico, archivoIni);
  Vent().MuestraMensaje(L"El servidor que responde es todav\u00eda el anterior (" + DescribeServidor(actual) +
                            L"), con el que se verific\u00f3 el respaldo.\r\n" + hacer +
                            L"\r\nNo se cambi\u00f3 nada.\r\nProceso detenido",
                        platform::kMB_ICONERROR, L"Atenci\u00f3n");
  return false;
}

std::wstring Sangradas(const std::vector<std::wstring>& lineas) {
  std::wstring r;
  for (const std::wstring& l : lineas) r += L"\r\n    " + l;
  return r;
}

// A restore of ours broke off and left rows: the databases are dropped only
// with proof that they hold nothing but the dump's tables and rows, and with
// the user's consent. False when the step stops here (nothing dropped).
bool DescartaConPrueba(AccionesMigracion& acciones, std::wstring& archivoIni, bool automatico) {
  const Descarte d = acciones.PruebaDescarte(archivoIni);
  if (!d.motivo.empty() || (d.rechazos.empty() && d.bases.empty())) {
    MensajeEstadoDesconocido(d.motivo.empty() ? L"no se hallaron las bases de datos que dej\u00f3 la restauraci\u00f3n "
                                                L"interrumpida"
                                              : d.motivo,
                             d.causa, automatico, archivoIni);
    return false;
  }
  if (!d.rechazos.empty()) {
    Vent().MuestraMensaje(L"Una restauraci\u00f3n anterior del respaldo qued\u00f3 interrumpida, pero el servidor nuevo "
                          L"tiene en esas bases de datos datos que no vienen del respaldo, y no se borran:" +
                              Sangradas(d.rechazos) +
                              L"\r\nNo se restaur\u00f3 nada. Revise esas bases de datos (guarde aparte o quite lo que "
                              L"no venga del respaldo) y pulse Iniciar de nuevo.\r\nProceso detenido",
                          platform::kMB_ICONERROR, L"Atenci\u00f3n");
    return false;
  }
  if (!Vent().Pregunta(L"Una restauraci\u00f3n anterior del respaldo qued\u00f3 interrumpida. Para empezarla de nuevo se "
                       L"borrar\u00e1n del servidor nuevo estas bases de datos, que solo tienen tablas del respaldo y no "
                       L"m\u00e1s filas que \u00e9l:" +
                           Sangradas(d.bases) + L"\r\n\r\n\u00bfBorrarlas y restaurar de nuevo el respaldo?",
                       platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n")) {
    return false;
  }
  if (!acciones.DescartaRestauracion(archivoIni, d.bases)) {
    Vent().MuestraMensaje(L"No se pudieron quitar del servidor nuevo las bases de datos que dej\u00f3 la "
                          L"restauraci\u00f3n interrumpida, para empezarla de nuevo.\r\nProceso detenido",
                          platform::kMB_ICONERROR, L"Atenci\u00f3n");
    return false;
  }
  return true;
}

// The old server is gone and its verified dump is the only copy of the data:
// a new dump would be made of whatever server runs now. True for a new dump.
bool PreguntaRespaldoNuevo() {
  return Vent().Pregunta(L"El servidor anterior ya no est\u00e1 instalado en este equipo, y la carpeta del programa tiene "
                         L"el respaldo verificado de sus datos (" +
                             EnCarpetaPrograma(kArchivoRespaldo) +
                             L"). Un respaldo nuevo se har\u00eda del servidor que est\u00e9 en marcha ahora, no del "
                             L"anterior.\r\n\r\n\u00bfHacer un respaldo nuevo? S\u00ed: el actual se guarda aparte, con "
                             L"la fecha en su nombre. No: se sigue con el respaldo verificado.",
                         platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n");
}

// The files in the program's folder that a step needs: the installer
// packages, and the installation guide that step 5 opens.
std::vector<std::wstring> ArchivosDelPaso(std::uint8_t paso) {
  switch (paso) {
    case 5:
      return {productos::kServidorNuevo.archivo, L"Instalacion.htm"};
    case 6:
      return {productos::kAdministrador.archivo};
    case 7:
      return {productos::kDriverNuevo.archivo};
    default:
      return {};
  }
}

std::wstring DescribeEstado(const ExamenRestauracion& examen) {
  switch (examen.estado) {
    case EstadoRestauracion::Ninguna:
      return L"no tiene filas de las tablas del respaldo";
    case EstadoRestauracion::Completa:
      return L"ya tiene todas las filas del respaldo";
    case EstadoRestauracion::Parcial: {
      std::wstring bases;
      for (const std::wstring& b : examen.conFilas) bases += (bases.empty() ? L"" : L", ") + b;
      return L"tiene parte de las filas del respaldo (bases de datos: " + bases + L")";
    }
    case EstadoRestauracion::Desconocido:
      break;
  }
  return L"no se pudo saber (" + examen.motivo + L")";
}

void TerminaPaso() {
  Vent().EnfocaVentana();
  Vent().PonVisible(Control::Label1, false);
  Vent().PonVisible(Control::barProgreso, false);
}

// Steps 2 and 3 are done only when the old product's uninstall entry is gone
// once its uninstaller has ended (a cancelled uninstaller leaves it, and so
// does one that failed). Otherwise the box says so, and false: the run stops
// at the step, before the restart.
bool ProductoViejoQuitado(std::uint8_t paso) {
  if (paso != 2 && paso != 3) return true;
  const productos::ProductoViejo& producto = paso == 2 ? productos::kDriverViejo : productos::kServidorViejo;
  if (RecortaEspacios(ComandoDesinstalar(producto)).empty()) return true;
  AnotaPaso(paso, L"el producto sigue instalado: su entrada de desinstalaci\u00f3n sigue en el registro");
  Vent().MuestraMensaje(std::wstring(producto.nombre) +
                            L" sigue instalado en este equipo: su desinstalador no termin\u00f3 o se cancel\u00f3. "
                            L"No se sigue con los pasos siguientes ni se reinicia Windows.\r\n\r\nPulse Iniciar para "
                            L"ejecutar su desinstalador de nuevo (o desinst\u00e1lelo desde el Panel de control y "
                            L"pulse Iniciar).\r\nProceso detenido",
                        platform::kMB_ICONERROR, L"Atenci\u00f3n");
  return false;
}

// Windows refused the restart asked for at step 4.
void MensajeReinicioRechazado(bool automatico) {
  Vent().MuestraMensaje(
      std::wstring(L"Windows no se reinici\u00f3: no acept\u00f3 el reinicio que pidi\u00f3 el programa (falta el "
                   L"permiso para apagar el equipo, o un programa lo impidi\u00f3).\r\n\r\n") +
          (automatico ? L"Reinicie Windows a mano. Al volver a iniciar sesi\u00f3n, el programa se abre solo y sigue "
                        L"en el paso 5."
                      : L"Reinicie Windows a mano; despu\u00e9s marque los pasos que faltan y pulse Iniciar."),
      platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n");
}

// Step 6's tool did not install: it holds no data, and the run goes on
// without it; the box and the "Fin" box say where it can be installed from.
void AvisaAdministradorPendiente(std::vector<std::wstring>& pendientes) {
  const std::wstring paquete = EnCarpetaPrograma(productos::kAdministrador.archivo);
  Vent().MuestraMensaje(L"La herramienta de administraci\u00f3n (MySQL Administrator) no se instal\u00f3: su "
                        L"instalador no mostr\u00f3 su ventana \"" +
                            std::wstring(productos::kAdministrador.ventana1) +
                            L"\" en 45 segundos.\r\nNo guarda datos: puede instalarse m\u00e1s tarde desde el paquete '" +
                            paquete + L"'. El proceso sigue.",
                        platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n");
  pendientes.push_back(L"La herramienta de administraci\u00f3n (MySQL Administrator) no se instal\u00f3: puede "
                       L"instalarse desde '" + paquete + L"'.");
}

// Step 7 after the installer: the driver must be among the installed ones
// and both data sources made; otherwise one box names what is missing and
// false (the run stops at step 7).
bool OrigenesCreados(const ResultadoDSN& r) {
  if (r.controladorInstalado == true && r.fallidos.empty()) return true;
  const std::wstring controlador = std::wstring(L"\"") + kControladorOdbc + L"\"";
  std::wstring texto;
  if (!r.controladorInstalado) {
    texto = L"No se pudo saber si el controlador ODBC " + controlador +
            L" qued\u00f3 instalado: el instalador de ODBC de Windows no dio la lista de controladores.";
  } else if (!*r.controladorInstalado) {
    texto = L"El controlador ODBC " + controlador + L" no est\u00e1 instalado: su instalador ('" +
            productos::kDriverNuevo.archivo + L"') no termin\u00f3 o se cancel\u00f3.";
  }
  if (!r.fallidos.empty()) {
    texto += std::wstring(texto.empty() ? L"" : L"\r\n") + L"No se crearon estos or\u00edgenes de datos ODBC:" +
             Sangradas(r.fallidos);
  }
  AnotaPaso(7, texto);
  Vent().MuestraMensaje(texto + L"\r\n\r\nPulse Iniciar para repetir este paso: se abre de nuevo el instalador del "
                                L"controlador y se crean otra vez los or\u00edgenes de datos.\r\nProceso detenido",
                        platform::kMB_ICONERROR, L"Atenci\u00f3n");
  return false;
}

// Step 9 found no old data folder: nothing was copied. The databases are
// restored by then, and the files can be copied by hand: the run goes on,
// and the box and the "Fin" box name the folders.
void AvisaCarpetaViejaFaltante(const std::wstring& rutaBin, std::vector<std::wstring>& pendientes) {
  const std::wstring vieja = CarpetaDatosVieja(rutaBin);
  const std::wstring carpetas = L"las carpetas 'reportes' e 'imagenes' de cada base de datos 'datos?', y los "
                                L"archivos .mdb y .rpt de 'zorbetareportes'";
  Vent().MuestraMensaje(L"No se encontr\u00f3 la carpeta de datos del servidor anterior ('" + vieja +
                            L"', hallada a partir de su carpeta de programas '" + rutaBin +
                            L"'): no se copi\u00f3 ning\u00fan reporte ni imagen.\r\nSi esos archivos est\u00e1n en otra "
                            L"carpeta, c\u00f3pielos a mano a la carpeta de datos del servidor nuevo: " +
                            carpetas + L". El proceso sigue.",
                        platform::kMB_ICONEXCLAMATION, L"Atenci\u00f3n");
  pendientes.push_back(L"No se copiaron los reportes e im\u00e1genes (no se encontr\u00f3 '" + vieja +
                       L"'): pueden copiarse a mano a la carpeta de datos del servidor nuevo: " + carpetas + L".");
}

}  // namespace

// A press of "&Iniciar". A press that comes while a run is going on (the run
// yields to the window while it waits for scripts and installers and checks
// the dump) is ignored: two runs would share one step and one installer watch.
void frmCalverin::AlPulsarIniciar() {
  if (enMarcha_) {
    AnotaBitacora(L"Se puls\u00f3 Iniciar con una corrida en marcha: no se hace nada");
    return;
  }
  if (Automatico) {
    AnotaBitacora(L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso " + std::to_wstring(Paso));
  } else {
    std::wstring marcados;
    for (int i = 0; i < platform::kPasos; ++i) {
      if (Vent().Marca(chkUnistal(i)) == 1 && Vent().Habilitado(chkUnistal(i))) {
        marcados += (marcados.empty() ? L"" : L", ") + std::to_wstring(i);
      }
    }
    AnotaBitacora(L"Se puls\u00f3 Iniciar: pasada manual de los pasos marcados: " +
                  (marcados.empty() ? std::wstring(L"ninguno") : marcados));
  }
  struct EnMarcha {
    bool& b;
    explicit EnMarcha(bool& x) : b(x) { b = true; }
    ~EnMarcha() { b = false; }
  } enMarcha(enMarcha_);
  respaldoConservado_ = false;
  pendientes_.clear();
  // The settings a stop box asks to correct are read again: the correction
  // needs no new start of the program.
  LeeRutaBin();
  if (!ArchivosDeLaCorrida()) return;
  Proceder();
}

// An automatic run goes from the current step to the end, and once the old
// server is gone its packages must be at hand: every package the steps from
// here on open must be there before the first step runs. (A terminal's run
// opens only the driver's package.) A manual pass needs those of its ticked
// steps.
bool frmCalverin::ArchivosDeLaCorrida() {
  std::vector<std::wstring> faltan;
  for (std::uint8_t i = 0; i <= 9; ++i) {
    const bool corre = Automatico ? (i >= Paso && (EsServidor || i == 7))
                                  : Vent().Marca(chkUnistal(i)) == 1 && Vent().Habilitado(chkUnistal(i));
    if (!corre) continue;
    for (const std::wstring& archivo : ArchivosDelPaso(i)) {
      if (!ExisteArchivo(EnCarpetaPrograma(archivo))) faltan.push_back(archivo);
    }
  }
  if (faltan.empty()) return true;
  std::wstring lista;
  for (const std::wstring& a : faltan) lista += L"\r\n    " + a;
  Vent().MuestraMensaje(L"Faltan en la carpeta del programa (" + EnCarpetaPrograma(L"") +
                            L") estos archivos, que la actualizaci\u00f3n necesita:" + lista +
                            L"\r\n\r\nC\u00f3pielos en esa carpeta y pulse Iniciar de nuevo. No se hizo ning\u00fan "
                            L"cambio.",
                        platform::kMB_ICONERROR, L"Atenci\u00f3n");
  return false;
}

void frmCalverin::GrabaPaso() { GrabaIni(L"Programa", L"Proceso actual", std::to_wstring(Paso), ArchivoIni); }

// The action of a step that both runners perform alike: every step but the
// verification (1) and the restart (4), whose results each runner takes in
// its own way. Sets the command line that the step runs, if any. Returns
// false when the run stops here (the dump program is missing, a script was
// refused for its folder value, an installer did not install, the driver or
// a data source is missing after step 7).
bool frmCalverin::AccionDelPaso(std::uint8_t paso, std::wstring& linea) {
  switch (paso) {
    case 0: {
      // Once the old server is gone its verified dump is the data: it is
      // dumped again only when the user says so.
      if (HayRespaldoVerificado() && RecortaEspacios(ComandoDesinstalar(productos::kServidorViejo)).empty() &&
          !PreguntaRespaldoNuevo()) {
        respaldoConservado_ = true;
        break;
      }
      if (!ExisteArchivo(RutaBin + L"mysqldump.exe")) {
        MensajeFaltaMysqldump(RutaBin, ArchivoIni);
        return false;
      }
      if (!RespaldoLibre()) return false;
      if (!acciones->CreaRespalda(RutaBin)) return false;
      // The dump before this one, and its counts, are never written over:
      // they take dated names (the counts must not vouch for the new dump).
      std::wstring guardado;
      try {
        guardado = GuardaRespaldoAparte();
      } catch (const ErrorEjecucion& e) {
        Vent().MuestraMensaje(L"No se pudo guardar aparte el respaldo anterior (" +
                                  EnCarpetaPrograma(kArchivoRespaldo) + L"): " + e.Descripcion() +
                                  L"\r\nNo se hizo un respaldo nuevo, para no escribir sobre \u00e9l.\r\nProceso detenido",
                              platform::kMB_ICONERROR, L"Atenci\u00f3n");
        return false;
      }
      notaRespaldo_ = guardado.empty() ? std::wstring()
                                       : L"El respaldo anterior se guard\u00f3 aparte como '" + guardado + L"'.";
      linea = EntreComillas(EnCarpetaPrograma(L"respalda.bat"));
      break;
    }
    case 2:
      linea = ComandoDesinstalar(productos::kDriverViejo);
      break;
    case 3:
      linea = ComandoDesinstalar(productos::kServidorViejo);
      break;
    case 5:
      AbreDocumento(L"Instalacion.htm", Vent().Handle());
      Vent().EnfocaVentana();
      if (!Instala(*this, productos::kServidorNuevo)) return false;
      break;
    case 6:
      // The tool holds no data: the run goes on without it.
      if (!Instala(*this, productos::kAdministrador, false)) AvisaAdministradorPendiente(pendientes_);
      break;
    case 7:
      if (!Instala(*this, productos::kDriverNuevo)) return false;
      if (!OrigenesCreados(acciones->ConfiguraDSN())) return false;
      break;
    case 8:
      if (!PreparaRestauracion(linea)) return false;
      break;
    case 9:
      if (!acciones->RestauraCarpetas(RutaBin, *this)) AvisaCarpetaViejaFaltante(RutaBin, pendientes_);
      break;
    default:
      break;
  }
  return true;
}

// Step 8 before its script. The restore runs into a new server that holds
// none of the dump's databases. One that already holds every counted row
// needs no restore (a manual pass that only opens root): the script does not
// run again, but the check after the restore runs unless a check of ours
// passed (or was passed by the user) and wrote "N" in the settings file. One
// that holds part of them from a restore of ours that was broken off (the
// settings file says so) gets those databases dropped and the restore from
// the start; from anything else the data is left alone: the user is asked
// whether to go on without the restore (and without its check), No stops.
// Root's password is asked for before the restore runs, so that nobody waits
// through a long restore to be asked; a refusal still lets the restore run.
// False when the run stops here.
bool frmCalverin::PreparaRestauracion(std::wstring& linea) {
  if (!HablaConServidorNuevo(*acciones, Automatico, ArchivoIni)) return false;
  if (!RespaldoLibre()) return false;
  if (!acciones->CreaRestaura()) return false;
  restaurar_ = true;
  comprobar_ = true;
  const ExamenRestauracion examen = acciones->ExaminaRestauracion(ArchivoIni);
  AnotaBitacora(L"El servidor nuevo antes de restaurar: " + DescribeEstado(examen));
  // S: a restore of ours started and was not found whole; N: a check of ours
  // passed (or the user passed its differences); empty: nobody checked.
  const std::wstring marca = Mayusculas(RecortaEspacios(LeeIni(L"Programa", kRestauracionEnCurso, ArchivoIni)));
  switch (examen.estado) {
    case EstadoRestauracion::Desconocido:
      MensajeEstadoDesconocido(examen.motivo, examen.causa, Automatico, ArchivoIni);
      return false;
    case EstadoRestauracion::Ninguna:
      break;
    case EstadoRestauracion::Completa: {
      restaurar_ = false;
      const std::wstring huella = HuellaFilas();
      comprobar_ = marca != L"N" || huella.empty() || LeeIni(L"Programa", kRestauracionComprobada, ArchivoIni) != huella;
      break;
    }
    case EstadoRestauracion::Parcial:
      if (marca == L"S") {
        if (!DescartaConPrueba(*acciones, ArchivoIni, Automatico)) return false;
      } else {
        if (!PreguntaSinRestaurar(examen.conFilas)) return false;
        restaurar_ = comprobar_ = false;
        std::wstring bases;
        for (const std::wstring& b : examen.conFilas) bases += (bases.empty() ? L"" : L", ") + b;
        pendientes_.push_back(L"El respaldo no se restaur\u00f3 en el servidor nuevo (las bases de datos " + bases +
                              L" ya ten\u00edan filas y se dejaron como estaban), y sus datos no se comprobaron.");
      }
      break;
  }
  PideClaveRoot();
  pasoRestauracion_ = true;
  if (restaurar_) linea = EntreComillas(EnCarpetaPrograma(L"restaura.bat"));
  return true;
}

// Step 8 after its script: the new server must hold every row of the dump;
// then the root account opens with the password the user gave, which is
// forgotten either way. False when the restore is not whole (the user has
// been told): the run stops there.
bool frmCalverin::TerminaRestauracion(const std::wstring& linea) {
  pasoRestauracion_ = false;
  bool sigue = true;
  if (restaurar_) {
    // The mark goes on once the checked script runs: a script refused leaves
    // the mark as it was.
    const auto marca = [this] { GrabaIni(L"Programa", kRestauracionEnCurso, L"S", ArchivoIni); };
    if (!MuestraYEjecuta(*this, ArchivoIni, 8, linea, L"", marca)) {
      OlvidaClaveRoot();
      TerminaPaso();
      return false;
    }
  }
  if (comprobar_) {
    // Differences the user knows of may be passed: the report stays. Only a
    // check that passed, or was passed, marks the restore as checked.
    if (!acciones->CompruebaRestauracion(ArchivoIni, *this)) {
      TerminaPaso();
      sigue = MensajeRestauracion();
    }
    if (sigue) {
      GrabaIni(L"Programa", kRestauracionEnCurso, L"N", ArchivoIni);
      GrabaIni(L"Programa", kRestauracionComprobada, HuellaFilas(), ArchivoIni);
    }
  }
  if (sigue && HayClaveRoot) acciones->HabilitaRootRemoto(ArchivoIni, HashClaveRoot);
  OlvidaClaveRoot();
  TerminaPaso();
  return sigue;
}

// Runs the step's command line, if any, with the status label showing it.
// False when the run stops there.
bool frmCalverin::EjecutaLinea(std::uint8_t paso, const std::wstring& linea) {
  if (paso == 8 && pasoRestauracion_) return TerminaRestauracion(linea);
  if (linea.empty()) return true;
  if (!MuestraYEjecuta(*this, ArchivoIni, paso, linea, paso == 0 ? notaRespaldo_ : std::wstring())) {
    TerminaPaso();
    return false;
  }
  TerminaPaso();
  return paso != 0 || ProtegeRespaldo();
}

void frmCalverin::Proceder() {
  if (!Automatico) {
    EjecutaManual();
    return;
  }

  // A terminal runs only the driver's steps, 2 and 7.
  if (!EsServidor) {
    if (Paso == 0) {
      Paso = 2;
    } else if (Paso == 3) {
      Paso = 7;
    } else if (Paso == 8) {
      Paso = 10;
      GrabaPaso();
    }
  }

  MarcaPasoActual();
  std::wstring linea;
  std::optional<PasoAnotado> anotado;
  if (Paso <= 9) anotado.emplace(Paso, L"inicio");

  switch (Paso) {
    case 1: {
      // The verified dump kept at step 0 stands verified.
      if (respaldoConservado_) break;
      const bool ok = acciones->VerificaRespaldo(ArchivoIni, verificacion, *this);
      if (verificacion.OtroServidor) {
        MensajeOtroServidor(verificacion, true);
        return;
      }
      if (!ok || verificacion.HayAlertas) MensajeVerificacion(!ok);
      if (!ok) return;
      if (!verificacion.Hallazgos.empty() && !PreguntaHallazgos(verificacion.Hallazgos)) return;
      // A verification that failed before in this window left the next start
      // by hand; the run that goes on now is automatic, and must come back
      // so after the restart.
      if (const std::wstring modo = LeeIni(L"Programa", L"Proceso autom\u00e1tico", ArchivoIni);
          !modo.empty() && Mayusculas(RecortaEspacios(modo)) != L"S") {
        GrabaIni(L"Programa", L"Proceso autom\u00e1tico", L"S", ArchivoIni);
      }
      break;
    }
    case 4:
      if (Mayusculas(platform::Sistema().programa->LineaComandos()).find(L"XEVO") == std::wstring::npos) {
        Vent().PonMarca(chkUnistal(4), 1);
        Paso = 5;
        GrabaPaso();
        anotado->Termina(L"fin; el programa sigue en el paso 5 cuando Windows vuelva a iniciarse");
        if (!ReiniciaWindows(true)) MensajeReinicioRechazado(true);
        return;
      }
      break;
    default:
      if (!AccionDelPaso(Paso, linea)) return;
      break;
  }

  if (Paso > 4) BorraArranque();

  if (!EjecutaLinea(Paso, linea)) return;
  if (!ProductoViejoQuitado(Paso)) return;

  if (Paso <= 9) Vent().PonMarca(chkUnistal(Paso), 1);
  if (anotado) anotado->Termina();
  Paso = static_cast<std::uint8_t>(Paso + 1);

  if (Paso <= 9) {
    GrabaPaso();
    Proceder();
    return;
  }
  MuestraFin();
  Vent().Descarga();
}

// The manual pass: every ticked (and enabled) step, in order, once. It moves
// nothing on: no tick, no highlight, no step saved, whatever the role.
void frmCalverin::EjecutaManual() {
  for (std::uint8_t i = 0; i <= 9; ++i) {
    std::wstring linea;
    const bool marcado = Vent().Marca(chkUnistal(i)) == 1 && Vent().Habilitado(chkUnistal(i));
    std::optional<PasoAnotado> anotado;
    if (marcado) {
      anotado.emplace(i, L"inicio (pasada manual)");
      switch (i) {
        case 1:
          if (respaldoConservado_) break;
          if (!acciones->VerificaRespaldo(ArchivoIni, verificacion, *this) || verificacion.HayAlertas) {
            if (verificacion.OtroServidor) {
              MensajeOtroServidor(verificacion, false);
              return;
            }
            MensajeVerificacion(true);
            return;
          }
          if (!verificacion.Hallazgos.empty() && !PreguntaHallazgos(verificacion.Hallazgos)) return;
          break;
        case 4:
          if (!ReiniciaWindows(true)) {
            MensajeReinicioRechazado(false);
            return;
          }
          break;
        default:
          if (!AccionDelPaso(i, linea)) return;
          break;
      }
    }
    if (!EjecutaLinea(i, linea)) return;
    if (marcado && !ProductoViejoQuitado(i)) return;
    if (anotado) anotado->Termina();
    if (i > 4) BorraArranque();
  }
  MuestraFin();
}

// The end of a run: "Proceso terminado", and under it what was left undone
// or unproven on the way, each on a line of its own.
void frmCalverin::MuestraFin() {
  std::wstring texto = L"Proceso terminado";
  if (!pendientes_.empty()) {
    texto += L", con lo que sigue sin hacer o sin comprobar:";
    for (const std::wstring& p : pendientes_) texto += L"\r\n  - " + p;
  }
  Vent().MuestraMensaje(texto, platform::kMB_ICONEXCLAMATION, L"Fin");
}

}  // namespace calverin
