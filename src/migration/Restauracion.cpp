#include "migration/Restauracion.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/FilasRespaldo.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/RutinasArchivos.h"

namespace calverin {

namespace {

constexpr const wchar_t* kSangria = L"         ";
// The server's answers for a table, and a database, that do not exist.
constexpr const wchar_t* kNoExiste = L"doesn't exist";
constexpr const wchar_t* kBaseDesconocida = L"Unknown database";

// What the new server says of one counted table.
struct EnServidor {
  enum class Que { Filas, SinBase, SinTabla, Fallo } que = Que::Filas;
  std::int64_t filas = 0;
  std::wstring motivo;  // SinBase, SinTabla, Fallo: the server's words
};

// Counts each counted table on the new server, in the counts' order, one
// connection a database: visita(table, what the server said, whether it is
// the first table of its database).
template <typename F>
void CuentaEnServidor(BasesDD& bdd, const std::vector<FilasTabla>& filas, F&& visita) {
  Conexion cn;
  std::wstring abierta;
  bool hay = false;
  std::wstring motivo;
  for (const FilasTabla& t : filas) {
    const bool primera = t.base != abierta;
    if (primera) {
      abierta = t.base;
      motivo.clear();
      try {
        hay = bdd.AbrirBdD(t.base, cn);
        if (!hay) cn.Execute(L"SELECT 1");  // raises why
      } catch (const ErrorEjecucion& e) {
        hay = false;
        motivo = e.Descripcion();
      }
    }
    EnServidor r;
    if (!hay) {
      r.que = EnServidor::Que::SinBase;
      r.motivo = motivo;
    } else {
      try {
        RecordSet rs = cn.Execute(L"SELECT COUNT(*) FROM " + IdentificadorSql(t.tabla));
        r.filas = CuentaSql(rs.Fields(0).Value());
      } catch (const ErrorEjecucion& e) {
        r.que = e.Descripcion().find(kNoExiste) != std::wstring::npos ? EnServidor::Que::SinTabla
                                                                         : EnServidor::Que::Fallo;
        r.motivo = e.Descripcion();
      }
    }
    visita(t, r, primera);
  }
  try {
    bdd.CierraBdD(cn);
  } catch (const ErrorEjecucion&) {
  }
}

// What the new server holds of the counted tables: whether each one holds
// exactly the dump's rows, and the databases in which some counted table
// holds rows at all. A database or table that is not there holds none.
// Nothing when that cannot be told (no server, a count that fails).
struct Mirada {
  bool completa = true;
  std::vector<std::wstring> conFilas;
};

std::optional<Mirada> Mira(BasesDD& bdd, const std::vector<FilasTabla>& filas) {
  Mirada m;
  bool dicho = true;
  CuentaEnServidor(bdd, filas, [&](const FilasTabla& t, const EnServidor& r, bool) {
    using Q = EnServidor::Que;
    if (r.que == Q::Fallo || (r.que == Q::SinBase && r.motivo.find(kBaseDesconocida) == std::wstring::npos)) {
      dicho = false;
    }
    if (r.que != Q::Filas || r.filas != t.respaldo) m.completa = false;
    if (r.que == Q::Filas && r.filas > 0 && std::find(m.conFilas.begin(), m.conFilas.end(), t.base) == m.conFilas.end()) {
      m.conFilas.push_back(t.base);
    }
  });
  if (!dicho) return std::nullopt;
  return m;
}

}  // namespace

EstadoRestauracion ExaminaRestauracion(std::wstring& archivoIni) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    const std::optional<Mirada> m = Mira(bdd, filas);
    // Nothing to tell: the restore and the check after it will tell.
    if (!m) return EstadoRestauracion::Ninguna;
    if (m->completa) return EstadoRestauracion::Completa;
    return m->conFilas.empty() ? EstadoRestauracion::Ninguna : EstadoRestauracion::Parcial;
  } catch (const ErrorEjecucion&) {
    return EstadoRestauracion::Ninguna;  // no counts, no component
  }
}

bool DescartaRestauracion(std::wstring& archivoIni) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    const std::optional<Mirada> antes = Mira(bdd, filas);
    if (!antes) return false;
    Conexion cn;
    if (!bdd.AbrirBdD(L"mysql", cn)) return false;
    for (const std::wstring& base : antes->conFilas) cn.Execute(L"DROP DATABASE " + IdentificadorSql(base));
    bdd.CierraBdD(cn);
    const std::optional<Mirada> despues = Mira(bdd, filas);
    return despues && despues->conFilas.empty();
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso) {
  std::vector<std::wstring> diferencias;
  auto anota = [&](const std::wstring& linea) { diferencias.push_back(linea); };
  std::vector<FilasTabla> filas;
  try {
    filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
  } catch (const ErrorEjecucion& e) {
    anota(std::wstring(L"No se pudieron leer las filas que la verificaci\u00f3n cont\u00f3 en el respaldo (archivo '") +
          kArchivoFilas + L"'): " + e.Descripcion() +
          L". Ejecute en modo manual el paso \"Verificar respaldo\" antes de restaurar.");
  }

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
    auto nombre = [](const FilasTabla& t) { return L"'" + t.base + L"." + t.tabla + L"'"; };
    std::optional<BasesDD> bdd;
    try {
      bdd.emplace(LeeConfiguracionBdD(archivoIni));
    } catch (const ErrorEjecucion& e) {
      for (const FilasTabla& t : filas) {
        anota(kSangria + std::wstring(L"No se pudieron contar las filas de la tabla ") + nombre(t) +
              L" en el servidor nuevo: " + e.Descripcion());
      }
    }
    if (bdd) {
      CuentaEnServidor(*bdd, filas, [&](const FilasTabla& t, const EnServidor& r, bool primera) {
        muestra([&] {
          progreso.PonEstado(L"Comprobando la restauraci\u00f3n: " + t.base + L"." + t.tabla);
          platform::Sistema().ventana->CedeEventos();
        });
        switch (r.que) {
          case EnServidor::Que::SinBase:
            if (primera) anota(L"La base de datos '" + t.base + L"' no se pudo abrir en el servidor nuevo: " + r.motivo);
            anota(kSangria + std::wstring(L"La tabla ") + nombre(t) + L" no se pudo comprobar.");
            break;
          case EnServidor::Que::SinTabla:
            anota(kSangria + std::wstring(L"La tabla ") + nombre(t) + L" no se encuentra en el servidor nuevo.");
            break;
          case EnServidor::Que::Fallo:
            anota(kSangria + std::wstring(L"No se pudieron contar las filas de la tabla ") + nombre(t) +
                  L" en el servidor nuevo: " + r.motivo);
            break;
          case EnServidor::Que::Filas:
            if (r.filas != t.respaldo) {
              anota(kSangria + std::wstring(L"La tabla ") + nombre(t) +
                    L" no tiene en el servidor nuevo las filas del respaldo: " + FormatoMiles(r.filas) +
                    L" en el servidor nuevo, " + FormatoMiles(t.respaldo) + L" en el respaldo.");
            }
            break;
        }
      });
    }
    muestra([&] {
      progreso.MuestraEstado(false);
      progreso.PonEspera(false);
    });
  }

  const std::wstring reporte = EnCarpetaPrograma(kErroresRestauracion);
  try {
    if (diferencias.empty()) {
      if (ExisteArchivo(reporte)) BorraArchivo(reporte);
    } else {
      EscribeLineas(reporte, diferencias);
    }
  } catch (const ErrorEjecucion&) {
    // Either way the answer stands; the box tells a restore that is not whole.
  }
  return diferencias.empty();
}

}  // namespace calverin
