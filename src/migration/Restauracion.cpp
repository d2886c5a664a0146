#include "migration/Restauracion.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/FilasRespaldo.h"
#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/Cadenas.h"
#include "system/RutinasArchivos.h"

namespace calverin {

namespace {

constexpr const wchar_t* kSangria = L"         ";
// The server's answer for a table that does not exist.
constexpr const wchar_t* kNoExiste = L"doesn't exist";

// What the new server holds of the counted tables: whether each one holds
// exactly the dump's rows, and the databases in which some counted table
// holds rows at all. A database or table that is not there holds none. Raises
// when the server cannot be reached or a count cannot be had.
struct Mirada {
  bool completa = true;
  std::vector<std::wstring> conFilas;
};

Mirada Mira(BasesDD& bdd, const std::vector<FilasTabla>& filas) {
  Mirada m;
  Conexion cn;
  std::wstring abierta;
  bool hay = false;
  for (const FilasTabla& t : filas) {
    if (t.base != abierta || !cn.Abierta()) {
      abierta = t.base;
      hay = bdd.AbrirBdD(t.base, cn);
      // A database that does not open because it is not there holds nothing;
      // any other failure is the server's.
      if (!hay) {
        try {
          cn.Execute(L"SELECT 1");
        } catch (const ErrorEjecucion& e) {
          if (e.Descripcion().find(L"Unknown database") == std::wstring::npos) throw;
        }
      }
    }
    if (!hay) {
      m.completa = false;
      continue;
    }
    std::int64_t n = 0;
    try {
      RecordSet rs = cn.Execute(L"SELECT COUNT(*) FROM " + IdentificadorSql(t.tabla));
      n = CuentaSql(rs.Fields(0).Value());
    } catch (const ErrorEjecucion& e) {
      if (e.Descripcion().find(kNoExiste) == std::wstring::npos) throw;
      m.completa = false;
      continue;
    }
    if (n != t.respaldo) m.completa = false;
    if (n > 0 && std::find(m.conFilas.begin(), m.conFilas.end(), t.base) == m.conFilas.end()) {
      m.conFilas.push_back(t.base);
    }
  }
  bdd.CierraBdD(cn);
  return m;
}

}  // namespace

EstadoRestauracion ExaminaRestauracion(std::wstring& archivoIni) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    const Mirada m = Mira(bdd, filas);
    if (m.completa) return EstadoRestauracion::Completa;
    return m.conFilas.empty() ? EstadoRestauracion::Ninguna : EstadoRestauracion::Parcial;
  } catch (const ErrorEjecucion&) {
    // No counts, no server: nothing to tell; the restore and the check after
    // it will tell.
    return EstadoRestauracion::Ninguna;
  }
}

bool DescartaRestauracion(std::wstring& archivoIni) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    const Mirada antes = Mira(bdd, filas);
    Conexion cn;
    if (!bdd.AbrirBdD(L"mysql", cn)) return false;
    for (const std::wstring& base : antes.conFilas) cn.Execute(L"DROP DATABASE " + IdentificadorSql(base));
    bdd.CierraBdD(cn);
    return Mira(bdd, filas).conFilas.empty();
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso) {
  std::vector<std::wstring> diferencias;
  std::vector<FilasTabla> filas;
  bool leidas = false;
  try {
    filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    leidas = true;
  } catch (const ErrorEjecucion& e) {
    diferencias.push_back(std::wstring(L"No se pudieron leer las filas que la verificaci\u00f3n cont\u00f3 en el "
                                       L"respaldo (archivo '") +
                          kArchivoFilas + L"'): " + e.Descripcion() +
                          L". Ejecute en modo manual el paso \"Verificar respaldo\" antes de restaurar.");
  }

  if (leidas) {
    auto mostrar = [&](const std::wstring& texto) {
      try {
        progreso.PonEstado(texto);
        platform::Sistema().ventana->CedeEventos();
      } catch (const ErrorEjecucion&) {
      }
    };
    try {
      progreso.PonEspera(true);
      progreso.MuestraEstado(true);
    } catch (const ErrorEjecucion&) {
    }
    std::optional<BasesDD> bdd;
    std::optional<ErrorEjecucion> sinComponente;
    try {
      bdd.emplace(LeeConfiguracionBdD(archivoIni));
    } catch (const ErrorEjecucion& e) {
      sinComponente = e;
    }
    Conexion cn;
    std::wstring baseAbierta;
    bool baseEsta = false;
    std::wstring motivoBase;
    for (const FilasTabla& t : filas) {
      mostrar(L"Comprobando la restauraci\u00f3n: " + t.base + L"." + t.tabla);
      const std::wstring nombre = L"'" + t.base + L"." + t.tabla + L"'";
      if (sinComponente) {
        diferencias.push_back(kSangria + std::wstring(L"No se pudieron contar las filas de la tabla ") + nombre +
                              L" en el servidor nuevo: " + sinComponente->Descripcion());
        continue;
      }
      if (t.base != baseAbierta || cn.Abierta() != baseEsta) {
        baseAbierta = t.base;
        motivoBase.clear();
        try {
          baseEsta = bdd->AbrirBdD(t.base, cn);
          if (!baseEsta) {
            try {
              cn.Execute(L"SELECT 1");
            } catch (const ErrorEjecucion& e) {
              motivoBase = e.Descripcion();
            }
            diferencias.push_back(L"La base de datos '" + t.base + L"' no se pudo abrir en el servidor nuevo: " +
                                  motivoBase);
          }
        } catch (const ErrorEjecucion& e) {
          baseEsta = false;
          diferencias.push_back(L"La base de datos '" + t.base + L"' no se pudo abrir en el servidor nuevo: " +
                                e.Descripcion());
        }
      }
      if (!baseEsta) {
        diferencias.push_back(kSangria + std::wstring(L"La tabla ") + nombre + L" no se pudo comprobar.");
        continue;
      }
      try {
        RecordSet rs = cn.Execute(L"SELECT COUNT(*) FROM " + IdentificadorSql(t.tabla));
        const std::int64_t n = CuentaSql(rs.Fields(0).Value());
        if (n != t.respaldo) {
          diferencias.push_back(kSangria + std::wstring(L"La tabla ") + nombre +
                                L" no tiene en el servidor nuevo las filas del respaldo: " + FormatoMiles(n) +
                                L" en el servidor nuevo, " + FormatoMiles(t.respaldo) + L" en el respaldo.");
        }
      } catch (const ErrorEjecucion& e) {
        if (e.Descripcion().find(kNoExiste) != std::wstring::npos) {
          diferencias.push_back(kSangria + std::wstring(L"La tabla ") + nombre +
                                L" no se encuentra en el servidor nuevo.");
        } else {
          diferencias.push_back(kSangria + std::wstring(L"No se pudieron contar las filas de la tabla ") + nombre +
                                L" en el servidor nuevo: " + e.Descripcion());
        }
      }
    }
    if (bdd) {
      try {
        bdd->CierraBdD(cn);
      } catch (const ErrorEjecucion&) {
      }
    }
    try {
      progreso.MuestraEstado(false);
      progreso.PonEspera(false);
    } catch (const ErrorEjecucion&) {
    }
  }

  const std::wstring reporte = EnCarpetaPrograma(kErroresRestauracion);
  if (diferencias.empty()) {
    try {
      if (ExisteArchivo(reporte)) BorraArchivo(reporte);
    } catch (const ErrorEjecucion&) {
    }
    return true;
  }
  try {
    auto& fs = Numerados();
    const std::int16_t n = fs.ArchivoLibre();
    fs.Abre(n, reporte, ModoArchivo::Salida);
    try {
      for (const std::wstring& d : diferencias) fs.EscribeLinea(n, d);
    } catch (const ErrorEjecucion&) {
      fs.Cierra(n);
      throw;
    }
    fs.Cierra(n);
  } catch (const ErrorEjecucion&) {
    // The box still tells that the restore is not whole.
  }
  return false;
}

}  // namespace calverin
