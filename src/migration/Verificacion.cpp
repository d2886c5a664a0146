#include "migration/Verificacion.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/ContadorFilas.h"
#include "migration/DigestoServidor.h"
#include "migration/Estimacion.h"
#include "migration/FilasRespaldo.h"
#include "migration/Hallazgos.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Scripts.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/Bitacora.h"
#include "system/Cadenas.h"
#include "system/Intervalo.h"
#include "system/RutinasArchivos.h"
#include "system/RutinasIni.h"
#include "system/RutinasRegional.h"

namespace calverin {

using platform::Sistema;

namespace {

constexpr const wchar_t* kReporte = L"Errores del respaldo.txt";
// The table-missing line stands at column 10.
constexpr const wchar_t* kSangria = L"         ";
// Bases counts its names in a 16-bit signed integer.
constexpr std::size_t kMaxBases = 32767;
// The dump is read in blocks of this size.
constexpr std::size_t kBloqueRespaldo = 1 << 20;

// Room for one block of the dump that starts where a memory page does: the
// system's copy of the file's bytes into a block 16 bytes past a page's start
// (where the heap puts a large allocation) took four times as long as into
// one that starts at it.
class BloqueRespaldo {
 public:
  BloqueRespaldo() : reserva_(kBloqueRespaldo + kPagina) {}
  char* data() {
    return reserva_.data() + ((0 - reinterpret_cast<std::uintptr_t>(reserva_.data())) & (kPagina - 1));
  }
  static constexpr std::size_t size() { return kBloqueRespaldo; }

 private:
  static constexpr std::size_t kPagina = 4096;
  std::vector<char> reserva_;
};

platform::Ventana& Vent() { return *Sistema().ventana; }
ArchivosNumerados& Fs() { return Numerados(); }

bool Contiene(const std::wstring& texto, const std::wstring& parte) { return texto.find(parte) != std::wstring::npos; }

// One more line read. Lineas is a 32-bit counter: past its top it overflows.
void SumaLinea(EstadoVerificacion& e) {
  if (e.Lineas == std::numeric_limits<std::int32_t>::max()) LanzaError(6);
  ++e.Lineas;
}

// Every 500th line the status shows the database (its fixed first line) and
// the count of lines read.
void MuestraLineas(const EstadoVerificacion& e, Progreso& progreso) {
  if (e.Lineas % 500 != 0) return;
  progreso.PonCuenta(FormatoMiles(e.Lineas));
}

bool Excluida(const std::wstring& base) {
  return base == L"actualizaciones" || base == L"mysql" || base == L"information_schema" || base == L"test" ||
         (base.size() >= 11 && base.compare(0, 11, L"temporalita") == 0);
}

// The excluded databases that the dump still carries and the restore brings
// back: their rows are counted too (never reported), so that the check after
// the restore and a restore started again cover them. The server's own
// databases are not restored from the dump.
bool SeRestaura(const std::wstring& base) { return base != L"mysql" && base != L"information_schema"; }

// The server's own databases, whatever the server (its grant tables, its
// schemas): the new server brings its own, and what they hold is not the
// application's data.
bool DelServidor(const std::wstring& base) {
  return base == L"mysql" || base == L"information_schema" || base == L"performance_schema";
}

// One run of the verification. Every operation that can fail runs through
// Intenta: its error is shown and the run goes on with the next operation, or
// where the operation is a test, with the branch that the error handling of
// the verification names for it.
class Verificacion {
 public:
  Verificacion(std::wstring& archivoIni, EstadoVerificacion& estado, Progreso& progreso, LecturaRespaldo lectura)
      : archivoIni_(archivoIni), e_(estado), progreso_(progreso), lectura_(lectura) {}

  bool Ejecuta() {
    e_.Hallazgos.clear();
    e_.OtroServidor = false;
    e_.Verificado = e_.Actual = IdentidadServidor();
    e_.Motivo.clear();
    Intenta([&] { progreso_.PonEspera(true); });
    Intenta([&] { reporte_ = Fs().ArchivoLibre(); });
    Intenta([&] { Fs().Abre(reporte_, EnCarpetaPrograma(kReporte), ModoArchivo::Salida); });
    Intenta([&] { progreso_.MuestraEstado(true); });
    Intenta([&] { bdd_.emplace(LeeConfiguracionBdD(archivoIni_)); });
    Intenta([&] { conectado_ = Componente().AbrirBdD(L"mysql", cn_); });

    // Counts of a verification that passed are the proof of what the old
    // server held: only a verification on that same server replaces them.
    const bool conFilas = HayFilasVerificadas(e_.Verificado);
    LeeServidor();
    if (conFilas && (!servidorLeido_ || (e_.Verificado.Conocida() && e_.Verificado != e_.Actual))) {
      return OtroServidor();
    }

    ListaBases();

    e_.LineasPorBase.clear();
    if (!bases_.empty()) {
      hayErrores_ = false;
      e_.HayAlertas = false;
      for (const std::wstring& base : bases_) VerificaBase(base);
    }
    for (const std::wstring& base : excluidas_) CuentaExcluida(base);
    EscribeHallazgos();

    Intenta([&] { Componente().CierraBdD(cn_); });
    CierraValores();
    bddValores_.reset();
    // A server without the application's data, where the counts of one with
    // it stand: they are kept, whatever server this is.
    if (filas_.empty() && conFilas) {
      e_.Motivo = L"no tiene ninguna base de datos de la aplicaci\u00f3n";
      return OtroServidor();
    }
    GuardaFilas();
    Intenta([&] { progreso_.PonEspera(false); });
    bdd_.reset();
    Intenta([&] { progreso_.MuestraEstado(false); });

    AnotaResumen();
    // A dump that cannot be vouched for sends the next start back to the
    // dump, by hand.
    const bool resultado = !hayErrores_;
    if (!resultado) {
      GrabaIni(L"Programa", L"Proceso automático", L"N", archivoIni_);
      GrabaIni(L"Programa", L"Proceso actual", L"0", archivoIni_);
    }
    Intenta([&] { Fs().Cierra(reporte_); });
    Intenta([&] { ProtegeReporte(EnCarpetaPrograma(kReporte)); });
    return resultado;
  }

 private:
  // The server that answers, for the counts; why not, when it cannot be
  // read (its words, with the connection's own when there is none).
  void LeeServidor() {
    try {
      e_.Actual = LeeIdentidadServidor(cn_);
      servidorLeido_ = true;
    } catch (const ErrorEjecucion& e) {
      e_.Actual = IdentidadServidor();
      e_.Motivo = e.Descripcion();
    }
  }

  // The counts, for the check after the restore, only from a verification
  // that passed and counted at least one table; one that did not leaves none
  // beside the dump. A verification that cannot leave them cannot vouch for
  // the restore either (the counts there before, from the same server, stay
  // as they were).
  void GuardaFilas() {
    const std::wstring ruta = EnCarpetaPrograma(kArchivoFilas);
    if (filas_.empty() && !hayErrores_) {
      Escribe(L"El servidor no tiene ninguna base de datos de la aplicaci\u00f3n: no hay filas que contar, y "
              L"el respaldo no se puede dar por verificado.");
      Falla();
    }
    if (hayErrores_) {
      if (ExisteArchivo(ruta) && !Intenta([&] { BorraArchivo(ruta); })) {
        Escribe(std::wstring(L"No se pudo borrar el archivo '") + kArchivoFilas +
                L"' de una verificaci\u00f3n anterior.");
      }
      return;
    }
    if (!Intenta([&] { EscribeFilas(ruta, filas_, e_.Actual); })) {
      Escribe(std::wstring(L"No se pudo escribir el archivo '") + kArchivoFilas + L"'.");
      Falla();
    }
  }

  // Another server than the one the counts were taken on (or none that
  // says which): nothing is verified, and the counts, the dump and the
  // settings file stay as they are; the report and the log say why.
  bool OtroServidor() {
    e_.OtroServidor = true;
    const std::wstring verificado =
        e_.Verificado.Conocida() ? DescribeServidor(e_.Verificado) : std::wstring(L"sin datos del servidor");
    const std::wstring actual = (servidorLeido_ ? DescribeServidor(e_.Actual) : std::wstring()) +
                                (servidorLeido_ && !e_.Motivo.empty() ? L": " : L"") + e_.Motivo;
    const std::wstring linea = std::wstring(L"El respaldo ya se verific\u00f3 con otro servidor (") + verificado +
                               L"); el que responde ahora (" + actual + L") no es ese. No se cambi\u00f3 nada: "
                               L"los datos del servidor anterior est\u00e1n en el respaldo verificado.";
    Escribe(linea);
    Intenta([&] { Componente().CierraBdD(cn_); });
    CierraValores();
    bddValores_.reset();
    Intenta([&] { progreso_.PonEspera(false); });
    bdd_.reset();
    Intenta([&] { progreso_.MuestraEstado(false); });
    AnotaBitacora(L"Verificaci\u00f3n del respaldo: " + linea);
    Intenta([&] { Fs().Cierra(reporte_); });
    Intenta([&] { ProtegeArchivo(EnCarpetaPrograma(kReporte)); });
    return false;
  }

  // The verification's own words for an error it goes on after.
  template <typename F>
  bool Intenta(F&& operacion) {
    return calverin::Intenta(std::forward<F>(operacion), Avisa);
  }

  static void Avisa(const ErrorEjecucion& e) {
    Vent().MuestraMensaje(L"Error " + std::to_wstring(e.Numero()) + L", " + e.Descripcion() +
                              L". verificando el respaldo",
                          platform::kMB_ICONERROR, L"Error");
  }

  BasesDD& Componente() {
    if (!bdd_) LanzaError(91);  // the component could not be created
    return *bdd_;
  }

  // Each error and alert of the report, as it is found.
  void Falla() {
    hayErrores_ = true;
    ++errores_;
  }
  void Alerta() {
    e_.HayAlertas = true;
    ++alertas_;
  }

  // What the verification found, in one line of the run's log.
  void AnotaResumen() {
    std::int64_t filas = 0;
    for (const FilasTabla& t : filas_) filas += t.respaldo;
    const auto cuenta = [](std::size_t n, const wchar_t* uno, const wchar_t* varios) {
      return FormatoMiles(static_cast<std::int64_t>(n)) + L" " + (n == 1 ? uno : varios);
    };
    AnotaBitacora(L"Verificaci\u00f3n del respaldo: " + cuenta(bases_.size(), L"base de datos", L"bases de datos") +
                  L" y " + cuenta(tablas_, L"tabla verificada", L"tablas verificadas") + L"; " +
                  cuenta(filas_.size(), L"tabla contada", L"tablas contadas") + L" con " +
                  FormatoMiles(filas) + L" filas en el respaldo; " + cuenta(errores_, L"error", L"errores") +
                  L" y " + cuenta(alertas_, L"alerta", L"alertas") +
                  (errores_ + alertas_ > 0 ? std::wstring(L" (en el archivo ") + kReporte + L")" : std::wstring()) +
                  L". " + (hayErrores_ ? L"El respaldo no es v\u00e1lido." : L"El respaldo es v\u00e1lido."));
  }

  // What will not reach the new server as the old server keeps it, after
  // every other line: the values the dump's reading found that the new server
  // refuses or changes, and those the old server keeps whole and the dump
  // does not; table by table in the order checked, each table named as the
  // server lists it. Neither an error nor an alert: the runner asks.
  void EscribeHallazgos() {
    std::vector<Hallazgo> todos = HallazgosDelRespaldo();
    todos.insert(todos.end(), hallazgos_.begin(), hallazgos_.end());
    todos.erase(std::remove_if(todos.begin(), todos.end(),
                               [](const Hallazgo& h) { return DelServidor(Minusculas(h.base)); }),
                todos.end());
    if (todos.empty()) return;
    std::map<std::pair<std::wstring, std::wstring>, std::size_t> orden;
    for (std::size_t i = 0; i < filas_.size(); ++i) {
      orden.emplace(std::make_pair(Minusculas(filas_[i].base), Minusculas(filas_[i].tabla)), i);
    }
    auto lugar = [&](const Hallazgo& h) {
      const auto o = orden.find({Minusculas(h.base), Minusculas(h.tabla)});
      return o == orden.end() ? filas_.size() : o->second;
    };
    std::stable_sort(todos.begin(), todos.end(),
                     [&](const Hallazgo& a, const Hallazgo& b) { return lugar(a) < lugar(b); });
    for (Hallazgo& h : todos) {
      const std::size_t i = lugar(h);
      if (i < filas_.size()) h.tabla = filas_[i].tabla;
      Escribe(std::wstring(kSangria) + LineaHallazgo(h));
    }
    std::wstring resumen;
    for (const std::wstring& l : ResumenHallazgos(todos)) resumen += (resumen.empty() ? L"" : L" ") + l;
    AnotaBitacora(L"Valores que no pasar\u00e1n tal cual al servidor nuevo: " + resumen);
    e_.Hallazgos = std::move(todos);
  }

  // The findings of the dump's one reading.
  std::vector<Hallazgo> HallazgosDelRespaldo() const {
    if (!indice_) return {};
    return indice_->Filas().Hallazgos();
  }

  void Escribe(const std::wstring& linea) {
    Intenta([&] { Fs().EscribeLinea(reporte_, linea); });
  }

  // The server's databases, less the excluded ones. A listing that cannot be
  // had, or that breaks off, counts as no listing at all: the report says so
  // and the dump is not vouched for.
  void ListaBases() {
    std::optional<ErrorEjecucion> fallo;
    auto anota = [&](const ErrorEjecucion& e) {
      Avisa(e);
      if (!fallo) fallo = e;
    };
    const bool ejecutada = calverin::Intenta([&] { rs_ = cn_.Execute(L"Show databases"); }, anota);
    std::wstring nombre;
    if (ejecutada) {
      RecorreRegistros(
          rs_,
          [&] {
            Vent().CedeEventos();
            // A name that cannot be read keeps the previous one; the listing
            // is not whole.
            calverin::Intenta([&] { nombre = Minusculas(rs_.Fields(0).Value()); }, anota);
            if (!Excluida(nombre)) {
              calverin::Intenta(
                  [&] {
                    if (bases_.size() >= kMaxBases) LanzaError(6);  // more names than the list holds
                    bases_.push_back(nombre);
                  },
                  anota);
            } else if (SeRestaura(nombre)) {
              excluidas_.push_back(nombre);
            }
            return true;
          },
          anota);
    }
    if (fallo) {
      bases_.clear();
      excluidas_.clear();
      Falla();
      Escribe((conectado_ ? L"No se pudo obtener la lista de bases de datos del servidor: "
                          : L"No se pudo conectar con el servidor de bases de datos: ") +
              fallo->Descripcion());
    }
  }

  void VerificaBase(const std::wstring& base) {
    Vent().CedeEventos();
    Intenta([&] { e_.ArchivoRespaldo = Fs().ArchivoLibre(); });
    const bool abierto =
        Intenta([&] { Fs().Abre(e_.ArchivoRespaldo, EnCarpetaPrograma(kArchivoRespaldo), ModoArchivo::Entrada); });
    Intenta([&] { progreso_.PonEstado(L"Base de datos: " + base); });
    Intenta([&] { progreso_.FijaEncabezado(); });
    e_.Lineas = 0;
    // The one reading answers once the dump has been read through; a dump
    // that could not be opened goes the literal way, which fails as it
    // always has (the file is not open).
    indiceEnUso_ = lectura_ == LecturaRespaldo::UnaVez && abierto;
    if (indiceEnUso_) LeeRespaldo(base);

    // A dump that cannot be read does not hold the database.
    bool enRespaldo = false;
    Intenta([&] { enRespaldo = indiceEnUso_ ? BuscaEnIndice(base, true) : BuscaBaseEnRespaldo(e_, progreso_, base); });

    if (enRespaldo) {
      // An opening that raises (no component) is no refusal: the tables are
      // still listed, and that listing fails.
      bool abierta = true;
      Intenta([&] { abierta = Componente().AbrirBdD(base, cn_); });
      if (abierta) {
        VerificaTablas(base);
      } else {
        // Its rows cannot be vouched for.
        Escribe(L"No pudo abrir la base de datos '" + base + L"'");
        Falla();
      }
    } else {
      Escribe(L"La base de datos '" + base + L"' no se encuentra en el respaldo.");
      Falla();
    }
    Intenta([&] { Fs().Cierra(e_.ArchivoRespaldo); });
    e_.LineasPorBase.push_back(e_.Lineas);
  }

  // The one reading of the dump, through the file just opened, the first
  // time a database needs it: the searches' lines and the rows of every table.
  // While it reads, the status shows the database whose section it is in and
  // the lines read, a few times a second, and the window gets its events
  // every few hundredths of a second. A failure to read is kept: the searches
  // that come to it meet it, and the rows are those read before it.
  void LeeRespaldo(const std::wstring& base) {
    if (indice_) return;
    std::vector<std::wstring> buscadas = bases_;
    buscadas.insert(buscadas.end(), excluidas_.begin(), excluidas_.end());
    indice_.emplace(std::move(buscadas), [](const std::string& bytes) { return Minusculas(TextoDeArchivo(bytes)); },
                    std::numeric_limits<std::int32_t>::max(), true, TextoDeArchivo);
    BloqueRespaldo bloque;
    Cesion cesion;
    Intervalo muestra(kCadaProgreso);
    AvanceExacto leidos;  // the dump's bytes read against its size
    calverin::Intenta([&] { leidos.PonTotal(Fs().LongitudLarga(e_.ArchivoRespaldo)); }, [](const ErrorEjecucion&) {});
    try {
      for (std::int64_t bytes = 0;;) {
        const std::size_t n = Fs().LeeBloque(e_.ArchivoRespaldo, bloque.data(), bloque.size());
        if (n == 0) break;
        indice_->Agrega(bloque.data(), n);
        bytes += static_cast<std::int64_t>(n);
        if (muestra.Cumplido()) {
          leidos.Anota(bytes);
          MuestraLectura(leidos);
        }
        cesion.Cede();
      }
      indice_->Termina();
    } catch (const ErrorEjecucion& e) {
      indice_->Falla(e);
    }
    // Back to the database being verified.
    Intenta([&] { progreso_.PonEstado(L"Base de datos: " + base); });
    Intenta([&] { progreso_.FijaEncabezado(); });
  }

  // The lines read, with the share of the dump's bytes and the time left
  // beside them, and the bar at the share.
  void MuestraLectura(const AvanceExacto& leidos) {
    const std::wstring& seccion = indice_->BaseActual();
    const std::int64_t leidas = indice_->LineasLeidas();
    const std::wstring avance = leidos.Estimado().Texto();
    Intenta([&] {
      progreso_.PonEstado(L"Base de datos: " + seccion);
      progreso_.FijaEncabezado();
      progreso_.PonCuenta(FormatoMiles(static_cast<std::int32_t>(
                              std::min<std::int64_t>(leidas, std::numeric_limits<std::int32_t>::max()))) +
                          (avance.empty() ? L"" : L" \u00b7 " + avance));
      MuestraBarra(progreso_, leidos.Estimado());
    });
  }

  // A search answered by the one reading, from where the reading of this
  // database stands; Lineas ends where the literal reading would leave it,
  // also when the search fails.
  bool BuscaEnIndice(const std::wstring& nombre, bool esBase) {
    std::int64_t n = e_.Lineas;
    try {
      const bool hallado = esBase ? indice_->BuscaBase(nombre, n) : indice_->BuscaTabla(nombre, n);
      e_.Lineas = static_cast<std::int32_t>(n);
      return hallado;
    } catch (const ErrorEjecucion&) {
      e_.Lineas = static_cast<std::int32_t>(n);
      throw;
    }
  }

  // The database's tables, in the server's order: each one's line looked for
  // onward in the dump until the first that is missing (reported; the search
  // ends there), and the rows of every one counted on the server and
  // compared with the dump's.
  void VerificaTablas(const std::wstring& base) {
    // A listing that is refused leaves the previous record set, closed: its
    // walk fails at once.
    // A listing refused or broken off leaves tables whose rows nobody
    // counted: the dump is not vouched for.
    std::optional<ErrorEjecucion> fallo;
    auto anota = [&](const ErrorEjecucion& e) {
      Avisa(e);
      if (!fallo) fallo = e;
    };
    calverin::Intenta([&] { rs_ = cn_.Execute(L"Show tables"); }, anota);
    bool buscando = true;
    RecorreRegistros(
        rs_,
        [&] {
          MuestraTablas();
          Vent().CedeEventos();
          ++tablas_;
          if (buscando) {
            bool hallada = false;
            Intenta([&] {
              const std::wstring tabla = Minusculas(rs_.Fields(0).Value());
              hallada = indiceEnUso_ ? BuscaEnIndice(tabla, false) : BuscaTablaEnRespaldo(e_, progreso_, tabla);
            });
            if (!hallada) {
              Alerta();
              Intenta([&] {
                Fs().EscribeLinea(reporte_, std::wstring(kSangria) + L"La tabla '" + base + L"." +
                                                rs_.Fields(0).Value() + L"' no se encuentra en el respaldo.");
              });
              buscando = false;
            }
          }
          std::wstring tabla;
          if (calverin::Intenta([&] { tabla = rs_.Fields(0).Value(); }, [](const ErrorEjecucion&) {})) {
            ComparaFilas(base, tabla);
          }
          return true;
        },
        anota);
    if (fallo) {
      Escribe(std::wstring(kSangria) + L"No se pudo obtener la lista de tablas de la base de datos '" + base +
              L"': " + fallo->Descripcion());
      Falla();
    }
  }

  // Before each table is checked, the tables checked so far against those
  // the one reading found in the sections of the databases verified (their
  // number on the server when the dump is whole), a few times a second, on
  // the status's count line and on the bar.
  void MuestraTablas() {
    if (!indiceEnUso_) return;
    if (!totalTablas_) {
      std::int64_t total = 0;
      for (const std::wstring& base : bases_) total += indice_->TablasDe(base);
      totalTablas_ = true;
      tablasVistas_.PonTotal(total);
    }
    tablasVistas_.Anota(static_cast<std::int64_t>(tablas_));
    if (!tablasVistas_.TocaMostrar()) return;
    const std::wstring linea = TextoTablas(tablasVistas_);
    if (linea.empty()) return;
    Intenta([&] {
      progreso_.PonCuenta(linea);
      MuestraBarra(progreso_, tablasVistas_.Estimado());
    });
  }

  // The tables' share and time left as of now, with the bar, for the count
  // line while a table's values are read ("" before the estimate has any).
  std::wstring LineaTablas() {
    if (!indiceEnUso_ || !totalTablas_) return L"";
    // (the table being read is counted already, not yet checked)
    tablasVistas_.Anota(static_cast<std::int64_t>(tablas_ > 0 ? tablas_ - 1 : 0));
    const std::wstring linea = TextoTablas(tablasVistas_);
    if (!linea.empty()) MuestraBarra(progreso_, tablasVistas_.Estimado());
    return linea;
  }

  // The table's rows on the server against the dump's: fewer in the dump is
  // an error (rows that the restore would not bring back), more is an alert
  // (rows added while the dump was made).
  void ComparaFilas(const std::wstring& base, const std::wstring& tabla) {
    std::int64_t servidor = 0;
    std::optional<ErrorEjecucion> fallo;
    calverin::Intenta(
        [&] {
          servidor = CuentaFilas(cn_, tabla);
        },
        [&](const ErrorEjecucion& e) { fallo = e; });
    const std::wstring nombre = L"'" + base + L"." + tabla + L"'";
    if (fallo) {
      Escribe(std::wstring(kSangria) + L"No se pudieron contar las filas de la tabla " + nombre +
              L" en el servidor: " + fallo->Descripcion());
      Falla();
      return;
    }
    const std::int64_t respaldo = FilasEnRespaldo(base, Minusculas(tabla));
    FilasTabla fila{base, tabla, respaldo, servidor};
    ValoresEnRespaldo(fila);
    if (respaldo == servidor && respaldo > 0) ComparaValores(fila);
    filas_.push_back(std::move(fila));
    const std::wstring cuentas =
        FormatoMiles(respaldo) + L" en el respaldo, " + FormatoMiles(servidor) + L" en el servidor.";
    if (respaldo < servidor) {
      Escribe(std::wstring(kSangria) + L"Faltan filas de la tabla " + nombre + L" en el respaldo: " + cuentas);
      Falla();
    } else if (respaldo > servidor) {
      Escribe(std::wstring(kSangria) + L"La tabla " + nombre +
              L" tiene más filas en el respaldo que en el servidor (cambió durante el respaldo): " + cuentas);
      Alerta();
    }
  }

  // The digest of the table's values in the dump, with its columns' forms,
  // when the one reading took them.
  void ValoresEnRespaldo(FilasTabla& fila) {
    const ContadorFilas::ValoresTabla* v = ValoresDe(fila);
    if (v == nullptr) return;
    fila.valores = v->conocido ? FilasTabla::Valores::Conocido : FilasTabla::Valores::Desconocido;
    fila.digesto = v->digesto;
    fila.formas = v->formas;
  }

  const ContadorFilas::ValoresTabla* ValoresDe(const FilasTabla& fila) const {
    return indice_ ? indice_->Filas().ValoresDe(Minusculas(fila.base), Minusculas(fila.tabla)) : nullptr;
  }

  // The table's values on the server against the dump's, for a table with
  // the same rows in both: every value read from the server (a connection of
  // its own for each database, which streams the rows) into the digest the
  // dump's reading took. A value changed on the way, or values that cannot be
  // compared, leave a dump that cannot be vouched for. With equal values the
  // server's digest of each column goes to the counts, for the check after
  // the restore.
  void ComparaValores(FilasTabla& fila) {
    const std::wstring nombre = L"'" + fila.base + L"." + fila.tabla + L"'";
    if (fila.valores == FilasTabla::Valores::SinDigesto) return;  // (the literal reading takes none)
    if (fila.valores == FilasTabla::Valores::Desconocido) {
      Escribe(std::wstring(kSangria) + L"No se pudieron leer en el respaldo los valores de la tabla " + nombre +
              L" para compararlos con los del servidor.");
      Falla();
      return;
    }
    ValoresServidor servidor;
    try {
      if (!bddValores_) {
        ConfiguracionBdD config = LeeConfiguracionBdD(archivoIni_);
        config.flujo = true;
        bddValores_.emplace(config);
      }
      if (baseValores_ != fila.base) {
        if (!baseValores_.empty()) CierraValores();
        if (!bddValores_->AbrirBdD(fila.base, cnValores_)) cnValores_.Execute(L"SELECT 1");  // raises why
        baseValores_ = fila.base;
        // (the rows read of the table, beside the tables' share and the time
        // left, which the time spent on a long table brings up)
        avisoValores_ = AvisoEnEstado(progreso_, fila.base, [this] { return LineaTablas(); });
      }
      // (each column's definition as the dump wrote it: the values at the
      // dump's precision, and what it loses counted)
      const ContadorFilas::ValoresTabla* v = ValoresDe(fila);
      servidor = ValoresDeServidor(cnValores_, fila.tabla, fila.formas, v ? v->tipos : std::vector<std::string>{},
                                   avisoValores_);
      for (Hallazgo h : servidor.perdidas) {
        h.base = fila.base;
        h.tabla = fila.tabla;
        hallazgos_.push_back(std::move(h));
      }
    } catch (const ErrorEjecucion& e) {
      CierraValores();
      Escribe(std::wstring(kSangria) + L"No se pudieron leer los valores de la tabla " + nombre +
              L" en el servidor: " + e.Descripcion());
      Falla();
      return;
    }
    if (servidor.digesto != fila.digesto) {
      Escribe(std::wstring(kSangria) + L"La tabla " + nombre +
              L" tiene valores distintos en el respaldo y en el servidor.");
      Falla();
      return;
    }
    fila.conColumnas = true;
    fila.digestosColumnas = servidor.digestosColumnas;
  }

  void CierraValores() {
    if (bddValores_ && !baseValores_.empty()) {
      try {
        bddValores_->CierraBdD(cnValores_);
      } catch (const ErrorEjecucion&) {
      }
    }
    baseValores_.clear();
  }

  // An excluded database: when the dump holds it, each of its tables whose
  // line is in its section is counted on the server and in the dump, for the
  // counts file only. Nothing is reported of what the dump lacks; but a
  // table that cannot be counted leaves a restore that nobody can check, and
  // that is an error as for any database.
  void CuentaExcluida(const std::wstring& base) {
    if (!AseguraIndice(base)) return;
    std::int64_t seccion = 0;
    try {
      if (!indice_->BuscaBase(base, seccion)) return;
    } catch (const ErrorEjecucion&) {
      return;  // the reading failed: the databases verified have said so
    }
    Vent().CedeEventos();
    const std::wstring fallo = [&]() -> std::wstring {
      try {
        if (!Componente().AbrirBdD(base, cn_)) cn_.Execute(L"SELECT 1");  // raises why
        for (const std::wstring& tabla : PrimeraColumna(cn_, L"Show tables")) {
          Vent().CedeEventos();
          std::int64_t n = seccion;
          if (!indice_->BuscaTabla(Minusculas(tabla), n)) continue;
          FilasTabla fila{base, tabla, FilasEnRespaldo(base, Minusculas(tabla)), CuentaFilas(cn_, tabla)};
          ValoresEnRespaldo(fila);
          filas_.push_back(std::move(fila));
        }
        return std::wstring();
      } catch (const ErrorEjecucion& e) {
        return e.Descripcion();
      }
    }();
    if (!fallo.empty()) {
      Escribe(std::wstring(kSangria) + L"No se pudieron contar las filas de la base de datos '" + base +
              L"' en el servidor: " + fallo);
      Falla();
    }
  }

  // The one reading, for the excluded databases, when no database verified
  // has made it (none to verify, or the literal reading).
  bool AseguraIndice(const std::wstring& base) {
    if (indice_) return true;
    const bool abierto = calverin::Intenta(
        [&] {
          e_.ArchivoRespaldo = Fs().ArchivoLibre();
          Fs().Abre(e_.ArchivoRespaldo, EnCarpetaPrograma(kArchivoRespaldo), ModoArchivo::Entrada);
        },
        [](const ErrorEjecucion&) {});
    if (!abierto) return false;
    LeeRespaldo(base);
    Intenta([&] { Fs().Cierra(e_.ArchivoRespaldo); });
    return true;
  }

  // The rows of the table in the dump: the one reading's, or, for the literal
  // reading, those of a reading of their own, the first time they are needed.
  std::int64_t FilasEnRespaldo(const std::wstring& base, const std::wstring& tabla) {
    if (indice_) return indice_->Filas().Filas(base, tabla);
    if (!contador_ && lectura_ == LecturaRespaldo::Literal) {
      contador_.emplace([](const std::string& bytes) { return Minusculas(TextoDeArchivo(bytes)); });
      std::int16_t n = 0;
      Intenta([&] {
        n = Fs().ArchivoLibre();
        Fs().Abre(n, EnCarpetaPrograma(kArchivoRespaldo), ModoArchivo::Entrada);
        BloqueRespaldo bloque;
        for (std::size_t leidos; (leidos = Fs().LeeBloque(n, bloque.data(), bloque.size())) != 0;) {
          contador_->Agrega(bloque.data(), leidos);
        }
      });
      Intenta([&] { Fs().Cierra(n); });
      contador_->Termina();
    }
    return contador_ ? contador_->Filas(base, tabla) : 0;
  }

  std::wstring& archivoIni_;
  EstadoVerificacion& e_;
  Progreso& progreso_;
  LecturaRespaldo lectura_;
  std::optional<IndiceRespaldo> indice_;  // the one reading, once made
  std::optional<ContadorFilas> contador_;  // the literal reading's rows of the dump's tables, once read
  std::vector<FilasTabla> filas_;          // each table's rows, as compared
  std::vector<Hallazgo> hallazgos_;        // what the dump loses of the old server's values
  bool indiceEnUso_ = false;              // the current database's searches use it
  AvanceExacto tablasVistas_;             // the tables checked, for the status
  bool totalTablas_ = false;              // their number has been taken from the one reading
  std::int16_t reporte_ = 0;
  std::optional<BasesDD> bdd_;
  Conexion cn_;
  std::optional<BasesDD> bddValores_;  // the values' reading, streamed
  Conexion cnValores_;
  std::wstring baseValores_;  // the database cnValores_ is open on; empty when none
  AvisoLectura avisoValores_;  // the status while a table's values are read
  RecordSet rs_;
  bool conectado_ = false;
  bool servidorLeido_ = false;  // e_.Actual is the server that answers
  bool hayErrores_ = false;
  std::size_t errores_ = 0;
  std::size_t alertas_ = 0;
  std::size_t tablas_ = 0;  // tables of the databases verified, as the server listed them
  std::vector<std::wstring> bases_;
  std::vector<std::wstring> excluidas_;  // excluded, but restored from the dump
};

}  // namespace

std::wstring Minusculas(const std::wstring& texto) {
  std::wstring r = texto;
  for (auto& c : r) {
    if (c >= L'A' && c <= L'Z') {
      c = static_cast<wchar_t>(c - L'A' + L'a');
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {  // À..Þ except ×
      c = static_cast<wchar_t>(c + 0x20);
    } else if (c == 0x0160 || c == 0x0152 || c == 0x017D) {  // Š Œ Ž
      c = static_cast<wchar_t>(c == 0x0160 ? 0x0161 : c == 0x0152 ? 0x0153 : 0x017E);
    } else if (c == 0x0178) {  // Ÿ
      c = 0xFF;
    }
  }
  return r;
}

std::wstring FormatoMiles(std::int64_t numero) {
  const std::wstring separador =
      InfoRegional(platform::kLOCALE_USER_DEFAULT, platform::kLOCALE_STHOUSAND);
  const std::int64_t n = numero;
  const std::wstring cifras =
      std::to_wstring(n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
  std::wstring r;
  for (std::size_t i = 0; i < cifras.size(); ++i) {
    if (i > 0 && (cifras.size() - i) % 3 == 0) r += separador;
    r += cifras[i];
  }
  return n < 0 ? L"-" + r : r;
}

bool BuscaBaseEnRespaldo(EstadoVerificacion& estado, Progreso& progreso, const std::wstring& base) {
  ArchivosNumerados& fs = Fs();
  while (!fs.FinArchivo(estado.ArchivoRespaldo)) {
    SumaLinea(estado);
    Vent().CedeEventos();
    MuestraLineas(estado, progreso);
    const std::wstring linea = Minusculas(fs.LeeLineaAncha(estado.ArchivoRespaldo));
    if (Contiene(linea, base + L";") && Contiene(linea, L"create database")) return true;
  }
  return false;
}

bool BuscaTablaEnRespaldo(EstadoVerificacion& estado, Progreso& progreso, const std::wstring& tabla) {
  ArchivosNumerados& fs = Fs();
  while (!fs.FinArchivo(estado.ArchivoRespaldo)) {
    Vent().CedeEventos();
    const std::wstring linea = Minusculas(fs.LeeLineaAncha(estado.ArchivoRespaldo));
    SumaLinea(estado);
    MuestraLineas(estado, progreso);
    if (Contiene(linea, L"create database")) return false;
    if (Contiene(linea, L"create table " + tabla + L" (")) return true;
  }
  return false;
}

bool VerificaRespaldo(std::wstring& archivoIni, EstadoVerificacion& estado, Progreso& progreso,
                      LecturaRespaldo lectura) {
  return Verificacion(archivoIni, estado, progreso, lectura).Ejecuta();
}

}  // namespace calverin
