// How far a long step has gone and how long it still takes: the share done
// of what it measures (bytes, rows, tables) and the time left from the rate
// of the last minute or so, shown as a progress bar under the status text and
// as "37 % · quedan unos 12 min" beside what the status text says. A share
// measured against a total that is itself a guess (the dump's size against
// the data's, rows the server only estimates) says "aprox.".
//
// The measures that ask a server (the old server's data size before the
// dump, the new server's rows during the restore) run on a thread of their
// own (platform::Tareas): the window's thread only picks up their answers,
// and a server that does not answer leaves the bar where it was.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/FilasRespaldo.h"
#include "migration/Progreso.h"

namespace calverin {

// The rate is that of the measures of the last kVentanaRitmo; the time left
// is told once the measures span kMinimoRitmo (until then "calculando…").
inline constexpr std::uint32_t kVentanaRitmo = 60000;  // ms
inline constexpr std::uint32_t kMinimoRitmo = 3000;    // ms
// How often the new server's rows are asked for during the restore.
inline constexpr std::uint32_t kCadaSondeo = 3000;  // ms

// The share of a long task done and the time it still takes, from measures
// taken as it goes (the window's clock, in ms).
class Estimacion {
 public:
  // aproximada: the share is measured against a guess, and says so.
  explicit Estimacion(bool aproximada = false) : aproximada_(aproximada) {}

  // A measure taken at ms: hechas done of total (total 0 or less: not known,
  // no share is shown). A total passed is corrected: the task is taken as
  // 99 % done until it ends.
  void Anota(std::uint32_t ms, std::int64_t hechas, std::int64_t total);
  void PonAproximada(bool aproximada) { aproximada_ = aproximada; }

  // The share done, 0 to 99 while the task runs; -1 while the total is not
  // known (or nothing was measured yet).
  int Porcentaje() const;
  // Seconds left, from the rate of the measures of the last minute, once
  // they span kMinimoRitmo and show work done; none before.
  std::optional<std::int64_t> SegundosRestantes() const;
  // "aprox. 37 % · quedan unos 12 min", "37 % · calculando…"; empty while no
  // share is known.
  std::wstring Texto() const;

 private:
  struct Muestra {
    std::int64_t ms;  // since the first measure
    std::int64_t hechas;
  };
  bool aproximada_;
  bool alguna_ = false;
  std::uint32_t primera_ = 0;
  std::int64_t hechas_ = 0;
  std::int64_t total_ = 0;
  std::deque<Muestra> muestras_;  // the last minute's, and the one just before it
};

// The text of a share and the time left: "aprox. " when the share is a guess,
// the percentage, and "quedan unos N min" (minutes rounded, at least 1) or
// "calculando…" while no time is known.
std::wstring TextoAvance(int porcentaje, bool aproximada, std::optional<std::int64_t> segundos);

// The bar and the text of an estimate on the status: the bar in view at the
// share once one is known. Shows nothing while no share is known. The
// window's errors pass through, as the status's own do.
void MuestraBarra(Progreso& progreso, const Estimacion& e);

// The progress of a task on the window's thread against a total known before
// it starts (the bytes to copy, the dump's bytes to read, the tables to
// check): measures on the system's clock, the share and the time left with
// no "aprox.". The total may be corrected as the task goes (a file that
// could not be copied leaves it). A total of 0 or less shows nothing.
class AvanceExacto {
 public:
  void PonTotal(std::int64_t total) { total_ = total; }
  void CorrigeTotal(std::int64_t diferencia) { total_ += diferencia; }
  // hechas done, measured now.
  void Anota(std::int64_t hechas);
  std::int64_t Hechas() const { return hechas_; }
  std::int64_t Total() const { return total_; }
  const Estimacion& Estimado() const { return estimacion_; }
  // True the first time and whenever kCadaProgreso has passed since the last
  // true: when the window shows it again.
  bool TocaMostrar();

 private:
  Estimacion estimacion_;
  std::int64_t hechas_ = 0;
  std::int64_t total_ = 0;
  bool mostrado_ = false;
  std::uint32_t cuando_ = 0;
};

// The status's line for a copy: "Copiados: 1.234 de 5.120 MB · 24 % ·
// quedan unos 3 min" (whole MB); empty while no share is known.
std::wstring TextoCopiados(const AvanceExacto& a);
// The status's line for tables checked: "Tablas: 12 de 40 · 30 % · quedan
// unos 2 min"; empty while no share is known.
std::wstring TextoTablas(const AvanceExacto& a);

// One question at a time, asked on a thread of its own; the window's thread
// picks up the answer when it has come. An answer that never comes keeps the
// question under way: no other is asked meanwhile.
template <typename T>
class Sondeo {
 public:
  bool EnCurso() const { return buzon_ != nullptr; }
  // Asks unless a question is under way; false when none could be asked.
  bool Pregunta(std::function<std::optional<T>()> pregunta);
  // True once the answer has come (respuesta empty: the question failed);
  // another question may then be asked.
  bool Recoge(std::optional<T>& respuesta);

 private:
  struct Buzon {
    std::mutex m;
    bool lista = false;
    std::optional<T> respuesta;
  };
  std::shared_ptr<Buzon> buzon_;
};

// Starts trabajo on the platform's thread port; false when it could not.
bool IniciaTarea(std::function<void()> trabajo);

template <typename T>
bool Sondeo<T>::Pregunta(std::function<std::optional<T>()> pregunta) {
  if (buzon_) return false;
  auto buzon = std::make_shared<Buzon>();
  buzon_ = buzon;
  const bool iniciada = IniciaTarea([buzon, pregunta = std::move(pregunta)] {
    std::optional<T> r;
    try {
      r = pregunta();
    } catch (...) {
      r.reset();  // a question that raised has no answer
    }
    std::lock_guard<std::mutex> l(buzon->m);
    buzon->respuesta = std::move(r);
    buzon->lista = true;
  });
  if (!iniciada) buzon_.reset();
  return iniciada;
}

template <typename T>
bool Sondeo<T>::Recoge(std::optional<T>& respuesta) {
  if (!buzon_) return false;
  {
    std::lock_guard<std::mutex> l(buzon_->m);
    if (!buzon_->lista) return false;
    respuesta = std::move(buzon_->respuesta);
  }
  buzon_.reset();
  return true;
}

// --- What the steps measure -------------------------------------------------

// The old server's data: the Data_length of every table of every database
// (SHOW DATABASES, then SHOW TABLE STATUS FROM each; the old server has no
// information_schema), summed. A database whose status cannot be read adds
// nothing; none when the server cannot be reached or listed.
std::optional<std::int64_t> TamanoDatosServidor(const ConfiguracionBdD& config);

// The rows the restore has brought so far of the counted tables, against the
// dump's: one look at information_schema.TABLES, which takes no lock that
// the restore's statements need (a COUNT(*) would wait behind the restore's
// LOCK TABLES ... WRITE). Each table adds its rows up to the dump's. The
// share is approximate when a table's engine only estimates its rows (any
// engine but MyISAM and Aria, which keep the exact count).
struct FilasRestauradas {
  std::int64_t hechas = 0;
  std::int64_t total = 0;
  bool aproximada = false;
};
// The dump's rows only (nothing asked): hechas 0.
FilasRestauradas FilasARestaurar(const std::vector<FilasTabla>& filas);
std::optional<FilasRestauradas> FilasEnServidorNuevo(const ConfiguracionBdD& config,
                                                     const std::vector<FilasTabla>& filas);
// The statement of that look, one text column per table: schema, name, rows
// and engine, separated by the character 1.
extern const wchar_t* const kSentenciaFilasNuevo;

}  // namespace calverin
