#include "migration/Restauracion.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "migration/BasesDD.h"
#include "system/Intervalo.h"
#include "system/ArchivosNumerados.h"
#include "migration/Scripts.h"
#include "migration/ContadorFilas.h"
#include "migration/DigestoServidor.h"
#include "migration/Estimacion.h"
#include "migration/FilasRespaldo.h"
#include "migration/ModoManual.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Bitacora.h"
#include "system/Cadenas.h"
#include "system/RutinasArchivos.h"

namespace calverin {

namespace {

constexpr const wchar_t* kSangria = L"         ";

// What the new server says of one counted table.
//  SinBase   the server says the database is not there (1049);
//  SinAbrir  the database did not open for any other reason;
//  SinTabla  the server says the table is not there (1146);
//  Fallo     the count failed for any other reason.
struct EnServidor {
  enum class Que { Filas, SinBase, SinAbrir, SinTabla, Fallo } que = Que::Filas;
  std::int64_t filas = 0;
  std::wstring motivo;  // all but Filas: the server's words
  CausaDesconocida causa = CausaDesconocida::Otra;  // SinAbrir and Fallo
};

// The client library's own numbers for a server that cannot be reached
// (errmsg.h of the MySQL client: CR_CONNECTION_ERROR 2002, CR_CONN_HOST_ERROR
// 2003, CR_UNKNOWN_HOST 2005, CR_SERVER_GONE_ERROR 2006, CR_SERVER_LOST 2013).
bool SinConexion(std::int32_t nativo) {
  return nativo == 2002 || nativo == 2003 || nativo == 2005 || nativo == 2006 || nativo == 2013;
}


// Counts each counted table on the new server, in the counts' order, one
// connection a database: visita(table, what the server said, whether it is
// the first table of its database).
template <typename F>
void CuentaEnServidor(BasesDD& bdd, const std::vector<FilasTabla>& filas, F&& visita) {
  Conexion cn;
  std::wstring abierta;
  EnServidor base;  // how the current database opened
  for (const FilasTabla& t : filas) {
    const bool primera = t.base != abierta;
    if (primera) {
      abierta = t.base;
      base = EnServidor{};
      try {
        if (!bdd.AbrirBdD(t.base, cn)) cn.Execute(L"SELECT 1");  // raises why
      } catch (const ErrorEjecucion& e) {
        base.que = e.Nativo() == kNativoBaseDesconocida ? EnServidor::Que::SinBase : EnServidor::Que::SinAbrir;
        base.motivo = e.Descripcion();
        base.causa = CausaDe(e);
      }
    }
    EnServidor r = base;
    if (base.que == EnServidor::Que::Filas) {
      try {
        r.filas = CuentaFilas(cn, t.tabla);
      } catch (const ErrorEjecucion& e) {
        r.que = e.Nativo() == kNativoTablaDesconocida ? EnServidor::Que::SinTabla : EnServidor::Que::Fallo;
        r.motivo = e.Descripcion();
        r.causa = CausaDe(e);
      }
    }
    visita(t, r, primera);
  }
  try {
    bdd.CierraBdD(cn);
  } catch (const ErrorEjecucion&) {
  }
}

std::wstring Nombre(const std::wstring& base, const std::wstring& tabla) { return L"'" + base + L"." + tabla + L"'"; }

void Agrega(std::vector<std::wstring>& lista, const std::wstring& nombre) {
  if (std::find(lista.begin(), lista.end(), nombre) == lista.end()) lista.push_back(nombre);
}

// What the new server holds of the counted tables: whether each one holds
// exactly the dump's rows, and the databases in which some counted table
// holds rows at all. A database or table that the server says is not there
// holds none. motivo, when it cannot be told (the first failure).
struct Mirada {
  bool completa = true;
  std::vector<std::wstring> conFilas;
  std::wstring motivo;
  CausaDesconocida causa = CausaDesconocida::Otra;
};

Mirada Mira(BasesDD& bdd, const std::vector<FilasTabla>& filas) {
  Mirada m;
  CuentaEnServidor(bdd, filas, [&](const FilasTabla& t, const EnServidor& r, bool) {
    using Q = EnServidor::Que;
    if ((r.que == Q::Fallo || r.que == Q::SinAbrir) && m.motivo.empty()) {
      m.motivo = L"no se pudieron contar las filas de la tabla " + Nombre(t.base, t.tabla) + L": " + r.motivo;
      m.causa = r.causa;
    }
    if (r.que != Q::Filas || r.filas != t.respaldo) m.completa = false;
    if (r.que == Q::Filas && r.filas > 0) Agrega(m.conFilas, t.base);
  });
  return m;
}

std::wstring SinTablasContadas() {
  return std::wstring(L"el archivo '") + kArchivoFilas + L"' no tiene ninguna tabla contada";
}

std::wstring MotivoFilas(const ErrorEjecucion& e) {
  return std::wstring(L"no se pudieron leer las filas que la verificaci\u00f3n cont\u00f3 en el respaldo (archivo '") +
         kArchivoFilas + L"'): " + e.Descripcion();
}

// The table's values on the new server, read as the verification read the
// old server's (the digest and each column's). Raises what the reading
// raises.
ValoresServidor ValoresNuevos(const ConfiguracionBdD& config, const FilasTabla& t, const AvisoLectura& aviso = {}) {
  // (the values the dump restored, compared whole: the counts keep no
  // definitions, and what the dump lost is not there to lose again)
  return ValoresDeServidor(config, t.base, t.tabla, t.formas, {}, aviso);
}

// Why a table that holds exactly the dump's rows keeps its database: its
// values are not the dump's, or whether they are cannot be told (never read
// as "the same"). Empty when they are the dump's.
std::wstring ValoresAjenos(const ConfiguracionBdD& config, const FilasTabla& t) {
  const std::wstring inicio = L"La tabla " + Nombre(t.base, t.tabla) + L" tiene las filas del respaldo, pero ";
  switch (t.valores) {
    case FilasTabla::Valores::SinDigesto:
      return inicio + L"no se puede saber si sus valores son los del respaldo: el archivo '" + kArchivoFilas +
             L"' no tiene el digesto de sus valores.";
    case FilasTabla::Valores::Desconocido:
      return inicio + L"no se puede saber si sus valores son los del respaldo: la verificaci\u00f3n no pudo leerlos "
                      L"en el respaldo.";
    case FilasTabla::Valores::Conocido:
      break;
  }
  try {
    if (ValoresNuevos(config, t).digesto == t.digesto) return std::wstring();
  } catch (const ErrorEjecucion& e) {
    return inicio + L"no se pudieron leer sus valores en el servidor nuevo: " + e.Descripcion();
  }
  return inicio + L"sus valores no son los del respaldo.";
}

// What the database holds that no dump of the old server brings (4.0 knows
// no stored routines nor triggers): someone's work, named, or empty. Asked
// on the connection to the database; a server that knows neither (4.0)
// refuses the statements, and that raises.
std::wstring ObrasAjenas(Conexion& cn, const std::wstring& base) {
  std::wstring obras;
  auto agrega = [&](const std::wstring& que, const std::wstring& nombre) {
    obras += (obras.empty() ? L"" : L", ") + que + L" '" + nombre + L"'";
  };
  for (const std::wstring& disparador : PrimeraColumna(cn, L"SHOW TRIGGERS")) agrega(L"el disparador", disparador);
  RecordSet rs = cn.Execute(
      L"SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE()");
  for (; !rs.Eof(); rs.MoveNext()) {
    agrega(Mayusculas(rs.Fields(0).Value()) == L"FUNCTION" ? L"la funci\u00f3n" : L"el procedimiento",
           rs.Fields(1).Value());
  }
  if (obras.empty()) return obras;
  return L"La base de datos '" + base + L"' tiene " + obras +
         L", que un respaldo del servidor anterior no trae: es trabajo de alguien.";
}

// The proof for each database, against the counts; the databases to prove
// are those where counted tables hold rows now.
Descarte Prueba(BasesDD& bdd, const ConfiguracionBdD& config, const std::vector<FilasTabla>& filas,
                const std::vector<std::wstring>& bases) {
  Descarte d;
  Conexion cn;
  for (const std::wstring& base : bases) {
    if (Minusculas(base) == L"mysql") {
      d.rechazos.push_back(L"'" + base + L"': es la base de datos de cuentas del servidor nuevo.");
      continue;
    }
    bool aprobada = true;
    try {
      if (!bdd.AbrirBdD(base, cn)) cn.Execute(L"SELECT 1");  // raises why
      // Every table the database holds, listed first: the counts run on
      // the same connection.
      for (const std::wstring& tabla : PrimeraColumna(cn, L"Show tables")) {
        const auto contada = std::find_if(filas.begin(), filas.end(), [&](const FilasTabla& t) {
          return t.base == base && Minusculas(t.tabla) == Minusculas(tabla);
        });
        if (contada == filas.end()) {
          d.rechazos.push_back(L"La tabla " + Nombre(base, tabla) + L" no est\u00e1 en el respaldo.");
          aprobada = false;
          continue;
        }
        const std::int64_t enServidor = CuentaFilas(cn, tabla);
        if (enServidor > contada->respaldo) {
          d.rechazos.push_back(L"La tabla " + Nombre(base, tabla) + L" tiene m\u00e1s filas en el servidor nuevo que en "
                               L"el respaldo: " + FormatoMiles(enServidor) + L" en el servidor nuevo, " +
                               FormatoMiles(contada->respaldo) + L" en el respaldo.");
          aprobada = false;
        } else if (enServidor == contada->respaldo && enServidor > 0) {
          // A table the restore finished: the same rows may hold other values.
          const std::wstring ajenos = ValoresAjenos(config, *contada);
          if (!ajenos.empty()) {
            d.rechazos.push_back(ajenos);
            aprobada = false;
          }
        }
      }
      if (const std::wstring obras = ObrasAjenas(cn, base); !obras.empty()) {
        d.rechazos.push_back(obras);
        aprobada = false;
      }
    } catch (const ErrorEjecucion& e) {
      d.motivo = L"no se pudo revisar la base de datos '" + base + L"' en el servidor nuevo: " + e.Descripcion();
      d.causa = CausaDe(e);
      break;
    }
    if (aprobada) d.bases.push_back(base);
  }
  try {
    bdd.CierraBdD(cn);
  } catch (const ErrorEjecucion&) {
  }
  return d;
}

}  // namespace

CausaDesconocida CausaDe(const ErrorEjecucion& e) {
  if (e.Estado() == L"IM002") return CausaDesconocida::Controlador;
  if (e.Estado().rfind(L"08", 0) == 0 || SinConexion(e.Nativo())) return CausaDesconocida::SinRespuesta;
  return CausaDesconocida::Otra;
}

ExamenRestauracion ExaminaRestauracion(std::wstring& archivoIni) {
  ExamenRestauracion x;
  std::vector<FilasTabla> filas;
  try {
    filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
  } catch (const ErrorEjecucion& e) {
    x.motivo = MotivoFilas(e);
    x.causa = CausaDesconocida::Filas;
    return x;
  }
  // A verification that passed counted at least one table: counts of none
  // (a file of an earlier version, or one written by hand) prove nothing
  // and check nothing.
  if (filas.empty()) {
    x.motivo = SinTablasContadas();
    x.causa = CausaDesconocida::Filas;
    return x;
  }
  try {
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    Mirada m = Mira(bdd, filas);
    if (!m.motivo.empty()) {
      x.motivo = m.motivo;
      x.causa = m.causa;
    } else if (m.conFilas.empty()) {
      // Nothing counted proves nothing restored: the restore runs.
      x.estado = EstadoRestauracion::Ninguna;
    } else if (m.completa) {
      x.estado = EstadoRestauracion::Completa;
    } else {
      x.estado = EstadoRestauracion::Parcial;
      x.conFilas = std::move(m.conFilas);
    }
  } catch (const ErrorEjecucion& e) {
    x.motivo = L"no se pudo usar ODBC: " + e.Descripcion();  // no component
  }
  return x;
}

std::wstring HuellaFilas() {
  std::vector<std::wstring> lineas;
  try {
    lineas = LeeLineas(EnCarpetaPrograma(kArchivoFilas));
  } catch (const ErrorEjecucion&) {
    return std::wstring();
  }
  DigestoTabla d;
  for (const std::wstring& l : lineas) {
    for (wchar_t c : l) {
      const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
      d.Bytes(bytes, 2);
    }
    d.FinValor();
    d.FinFila();
  }
  return TextoDigesto(d.Resultado());
}

// The proof as the new server stands now: the databases where counted
// tables hold rows, each proven.
Descarte PruebaAhora(BasesDD& bdd, const ConfiguracionBdD& config, const std::vector<FilasTabla>& filas) {
  const Mirada m = Mira(bdd, filas);
  if (!m.motivo.empty()) {
    Descarte d;
    d.motivo = m.motivo;
    d.causa = m.causa;
    return d;
  }
  return Prueba(bdd, config, filas, m.conFilas);
}

Descarte PruebaDescarte(std::wstring& archivoIni) {
  Descarte d;
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    const ConfiguracionBdD config = LeeConfiguracionBdD(archivoIni);
    BasesDD bdd(config);
    return PruebaAhora(bdd, config, filas);
  } catch (const ErrorEjecucion& e) {
    if (e.Numero() == 429) {
      d.motivo = L"no se pudo usar ODBC: " + e.Descripcion();
    } else {
      d.motivo = MotivoFilas(e);
      d.causa = CausaDesconocida::Filas;
    }
  }
  return d;
}

bool DescartaRestauracion(std::wstring& archivoIni, const std::vector<std::wstring>& bases) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    const ConfiguracionBdD config = LeeConfiguracionBdD(archivoIni);
    BasesDD bdd(config);
    // The proof again, just before the drop: nothing may have come in since
    // the user was asked.
    const Descarte d = PruebaAhora(bdd, config, filas);
    if (!d.Aprobado() || d.bases != bases) return false;
    Conexion cn;
    if (!bdd.AbrirBdD(L"mysql", cn)) return false;
    for (const std::wstring& base : d.bases) cn.Execute(L"DROP DATABASE " + IdentificadorSql(base));
    bdd.CierraBdD(cn);
    const Mirada despues = Mira(bdd, filas);
    return despues.motivo.empty() && despues.conFilas.empty();
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

// The table's values on the new server against the dump's digest in the
// counts, for a table with the dump's rows: what differs, as a line of the
// report (the columns whose values differ, when the counts hold each
// column's digest); empty when the values are the dump's. A file written
// before the digests has none to compare.
// A table whose values differ, for its example row.
struct Distinta {
  std::size_t linea;  // its line among the differences
  FilasTabla tabla;
  std::wstring primeraColumna;  // as the new server names it
  // What differs: its values (in these columns, when they could be told), its
  // rows, or the whole table.
  enum class Que { Valores, Filas, SinTabla } que = Que::Valores;
  std::vector<std::wstring> columnas;
};

std::wstring ComparaValores(const ConfiguracionBdD& config, const FilasTabla& t, Progreso& progreso,
                            std::wstring* primeraColumna = nullptr, std::vector<std::wstring>* distintas = nullptr) {
  const std::wstring nombre = Nombre(t.base, t.tabla);
  switch (t.valores) {
    case FilasTabla::Valores::SinDigesto:
      return std::wstring();
    case FilasTabla::Valores::Desconocido:
      return L"No se pudieron comprobar los valores de la tabla " + nombre +
             L": la verificaci\u00f3n no pudo leerlos en el respaldo.";
    case FilasTabla::Valores::Conocido:
      break;
  }
  ValoresServidor nuevo;
  try {
    nuevo = ValoresNuevos(config, t, AvisoEnEstado(progreso, t.base));
  } catch (const ErrorEjecucion& e) {
    return L"No se pudieron leer los valores de la tabla " + nombre + L" en el servidor nuevo: " + e.Descripcion();
  }
  if (nuevo.digesto == t.digesto) return std::wstring();
  if (primeraColumna != nullptr && !nuevo.columnas.empty()) *primeraColumna = nuevo.columnas[0];
  std::wstring columnas;
  if (t.conColumnas && t.digestosColumnas.size() == nuevo.digestosColumnas.size() &&
      nuevo.columnas.size() == nuevo.digestosColumnas.size()) {
    for (std::size_t i = 0; i < nuevo.columnas.size(); ++i) {
      const Digesto& a = t.digestosColumnas[i];
      const Digesto& b = nuevo.digestosColumnas[i];
      if (a.a != b.a || a.b != b.b) {
        columnas += (columnas.empty() ? L"" : L", ") + nuevo.columnas[i];
        if (distintas != nullptr) distintas->push_back(nuevo.columnas[i]);
      }
    }
  }
  return L"La tabla " + nombre + L" tiene valores distintos en el servidor nuevo y en el respaldo" +
         (columnas.empty() ? std::wstring() : L" (columnas: " + columnas + L")") + L".";
}

// For each table whose values differ, one row of the new server that the
// dump does not hold, named by its first column's value, added to its line:
// the dump read once more for the rows of those tables (a table of more rows
// than kFilasGuardadas, or a dump that cannot be read, gives no example).
// What the dump's reading finds that explains the difference: a value of a
// kind the new server changes in a column that differs (any column, when
// which cannot be told), a long statement for missing rows, a reserved name
// for a missing table. Empty when nothing does.
std::wstring Explicacion(const ContadorFilas& contador, const Distinta& d) {
  const std::wstring base = Minusculas(d.tabla.base), tabla = Minusculas(d.tabla.tabla);
  std::wstring r;
  for (Hallazgo h : contador.Hallazgos()) {
    if (h.base != base || Minusculas(h.tabla) != tabla || !CambiaEnRestauracion(h.clase)) continue;
    bool explica = false;
    switch (d.que) {
      case Distinta::Que::Valores:
        explica = !h.columna.empty() && h.clase != ClaseHallazgo::PalabraReservada &&
                  (d.columnas.empty() || std::any_of(d.columnas.begin(), d.columnas.end(), [&](const std::wstring& c) {
                     return Minusculas(c) == Minusculas(h.columna);
                   }));
        break;
      case Distinta::Que::Filas:
        explica = h.clase == ClaseHallazgo::FilaLarga;
        break;
      case Distinta::Que::SinTabla:
        explica = h.clase == ClaseHallazgo::PalabraReservada;
        break;
    }
    if (!explica) continue;
    h.tabla = d.tabla.tabla;
    h.ejemplo.clear();
    r += L" Lo explica: " + LineaHallazgo(h);
  }
  return r;
}

void AgregaEjemplos(const ConfiguracionBdD& config, std::vector<Distinta>& distintas,
                    std::vector<std::wstring>& diferencias, Progreso& progreso) {
  if (distintas.empty()) return;
  ContadorFilas contador([](const std::string& bytes) { return Minusculas(TextoDeArchivo(bytes)); }, true,
                         TextoDeArchivo);
  std::set<std::pair<std::wstring, std::wstring>> tablas;
  for (const Distinta& d : distintas) {
    if (d.que == Distinta::Que::Valores && !d.primeraColumna.empty()) {
      tablas.insert({Minusculas(d.tabla.base), Minusculas(d.tabla.tabla)});
    }
  }
  contador.GuardaFilas(tablas);
  ArchivosNumerados& fs = Numerados();
  std::int16_t n = 0;
  try {
    n = fs.ArchivoLibre();
    fs.Abre(n, EnCarpetaPrograma(kArchivoRespaldo), ModoArchivo::Entrada);
  } catch (const ErrorEjecucion&) {
    return;
  }
  try {
    std::vector<char> bloque(1 << 20);
    Cesion cesion;
    for (std::size_t leidos; (leidos = fs.LeeBloque(n, bloque.data(), bloque.size())) != 0;) {
      contador.Agrega(bloque.data(), leidos);
      cesion.Cede();
    }
    contador.Termina();
  } catch (const ErrorEjecucion&) {
    try {
      fs.Cierra(n);
    } catch (const ErrorEjecucion&) {
    }
    return;
  }
  try {
    fs.Cierra(n);
  } catch (const ErrorEjecucion&) {
  }
  for (const Distinta& d : distintas) {
    const std::wstring explicacion = Explicacion(contador, d);
    if (!explicacion.empty()) diferencias[d.linea] += explicacion;
    if (d.que != Distinta::Que::Valores) continue;
    const auto* filas = contador.FilasDe(Minusculas(d.tabla.base), Minusculas(d.tabla.tabla));
    if (filas == nullptr || d.primeraColumna.empty()) continue;
    FilaAjena ajena;
    try {
      ajena = BuscaFilaAjena(config, d.tabla.base, d.tabla.tabla, d.tabla.formas, *filas, AvisoEnEstado(progreso, d.tabla.base));
    } catch (const ErrorEjecucion&) {
      continue;
    }
    if (!ajena.hallada) continue;
    std::wstring& linea = diferencias[d.linea];
    // (before the explanation, when there is one)
    const std::size_t fin = explicacion.empty() ? linea.size() : linea.size() - explicacion.size();
    const std::wstring ejemplo = L" Por ejemplo, la fila con " + d.primeraColumna +
                                 (ajena.clave ? L" = '" + TextoDeArchivo(*ajena.clave) + L"'" : std::wstring(L" NULL")) +
                                 L" en el servidor nuevo.";
    linea.insert(fin, ejemplo);
  }
}

bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso) {
  std::vector<std::wstring> diferencias;
  auto anota = [&](const std::wstring& linea) { diferencias.push_back(linea); };
  std::vector<FilasTabla> filas;
  std::vector<Distinta> distintas;
  bool leidas = true;
  try {
    filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
  } catch (const ErrorEjecucion& e) {
    anota(std::wstring(L"No se pudieron leer las filas que la verificaci\u00f3n cont\u00f3 en el respaldo (archivo '") +
          kArchivoFilas + L"'): " + e.Descripcion() +
          L". Verifique el respaldo antes de restaurar. " + ExplicaPasoManual(1, true, archivoIni));
    leidas = false;
  }
  if (leidas && filas.empty()) anota(L"No se pudo comprobar la restauraci\u00f3n: " + SinTablasContadas() + L".");

  // The progress is only shown: a failure to show it is no difference.
  auto muestra = [&](auto&& hacer) {
    try {
      hacer();
    } catch (const ErrorEjecucion&) {
    }
  };
  if (!filas.empty()) {
    muestra([&] {
      progreso.PonEspera(true);
      progreso.MuestraEstado(true);
    });
    auto nombre = [](const FilasTabla& t) { return Nombre(t.base, t.tabla); };
    std::optional<BasesDD> bdd;
    ConfiguracionBdD config;
    try {
      config = LeeConfiguracionBdD(archivoIni);
      bdd.emplace(config);
    } catch (const ErrorEjecucion& e) {
      for (const FilasTabla& t : filas) {
        anota(kSangria + std::wstring(L"No se pudieron contar las filas de la tabla ") + nombre(t) +
              L" en el servidor nuevo: " + e.Descripcion());
      }
    }
    if (bdd) {
      // The tables checked against their number in the counts file.
      AvanceExacto comprobadas;
      comprobadas.PonTotal(static_cast<std::int64_t>(filas.size()));
      CuentaEnServidor(*bdd, filas, [&](const FilasTabla& t, const EnServidor& r, bool primera) {
        comprobadas.Anota(comprobadas.Hechas() + 1);
        muestra([&] {
          const std::wstring avance = TextoTablas(comprobadas);
          progreso.PonEstado(L"Comprobando la restauraci\u00f3n: " + t.base + L"." + t.tabla +
                             (avance.empty() ? L"" : L"\r\n" + avance));
          MuestraBarra(progreso, comprobadas.Estimado());
          platform::Sistema().ventana->CedeEventos();
        });
        switch (r.que) {
          case EnServidor::Que::SinBase:
          case EnServidor::Que::SinAbrir:
            if (primera) anota(L"La base de datos '" + t.base + L"' no se pudo abrir en el servidor nuevo: " + r.motivo);
            anota(kSangria + std::wstring(L"La tabla ") + nombre(t) + L" no se pudo comprobar.");
            break;
          case EnServidor::Que::SinTabla:
            distintas.push_back({diferencias.size(), t, L"", Distinta::Que::SinTabla, {}});
            anota(kSangria + std::wstring(L"La tabla ") + nombre(t) + L" no se encuentra en el servidor nuevo.");
            break;
          case EnServidor::Que::Fallo:
            anota(kSangria + std::wstring(L"No se pudieron contar las filas de la tabla ") + nombre(t) +
                  L" en el servidor nuevo: " + r.motivo);
            break;
          case EnServidor::Que::Filas:
            if (r.filas != t.respaldo) {
              distintas.push_back({diferencias.size(), t, L"", Distinta::Que::Filas, {}});
              anota(kSangria + std::wstring(L"La tabla ") + nombre(t) +
                    L" no tiene en el servidor nuevo las filas del respaldo: " + FormatoMiles(r.filas) +
                    L" en el servidor nuevo, " + FormatoMiles(t.respaldo) + L" en el respaldo.");
            } else if (t.respaldo > 0) {
              std::wstring primera;
              std::vector<std::wstring> columnas;
              const std::wstring diferencia = ComparaValores(config, t, progreso, &primera, &columnas);
              if (!diferencia.empty()) {
                distintas.push_back({diferencias.size(), t, primera, Distinta::Que::Valores, columnas});
                anota(kSangria + diferencia);
              }
            }
            break;
        }
      });
      AgregaEjemplos(config, distintas, diferencias, progreso);
    }
    muestra([&] {
      progreso.PonBarra(-1);
      progreso.MuestraEstado(false);
      progreso.PonEspera(false);
    });
  }

  AnotaBitacora(L"Comprobaci\u00f3n de la restauraci\u00f3n: " + FormatoMiles(static_cast<std::int64_t>(filas.size())) +
                (filas.size() == 1 ? L" tabla comprobada" : L" tablas comprobadas") + L" en el servidor nuevo; " +
                FormatoMiles(static_cast<std::int64_t>(diferencias.size())) +
                (diferencias.size() == 1 ? L" diferencia" : L" diferencias") +
                (diferencias.empty() ? std::wstring() : std::wstring(L" (en el archivo ") + kErroresRestauracion + L")") +
                L".");
  const std::wstring reporte = EnCarpetaPrograma(kErroresRestauracion);
  try {
    if (diferencias.empty()) {
      if (ExisteArchivo(reporte)) BorraArchivo(reporte);
    } else {
      EscribeLineas(reporte, diferencias);
      ProtegeReporte(reporte);
    }
  } catch (const ErrorEjecucion&) {
    // Either way the answer stands; the box tells a restore that is not whole.
  }
  return diferencias.empty();
}

}  // namespace calverin
