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

std::wstring NombreSql(const std::wstring& nombre) {
  std::wstring r = L"`";
  for (wchar_t c : nombre) {
    r += c;
    if (c == L'`') r += L'`';
  }
  return r + L"`";
}

std::int64_t Cuenta(const std::wstring& texto) {
  std::int64_t n = 0;
  if (texto.empty() || texto.size() > 18) LanzaError(13);
  for (wchar_t c : texto) {
    if (c < L'0' || c > L'9') LanzaError(13);
    n = n * 10 + (c - L'0');
  }
  return n;
}

// The databases the server lists, in lower case; throws when it cannot list
// them.
std::vector<std::wstring> BasesDelServidor(BasesDD& bdd) {
  Conexion cn;
  std::vector<std::wstring> r;
  if (!bdd.AbrirBdD(L"mysql", cn)) cn.Execute(L"Show databases");  // raises why
  RecordSet rs = cn.Execute(L"Show databases");
  while (!rs.Eof()) {
    r.push_back(Minusculas(rs.Fields(0).Value()));
    rs.MoveNext();
  }
  bdd.CierraBdD(cn);
  return r;
}

// The counted databases that the server holds.
std::vector<std::wstring> BasesContadasPresentes(BasesDD& bdd, const std::vector<FilasTabla>& filas) {
  const std::vector<std::wstring> servidor = BasesDelServidor(bdd);
  std::vector<std::wstring> r;
  for (const FilasTabla& t : filas) {
    const std::wstring b = Minusculas(t.base);
    if (std::find(servidor.begin(), servidor.end(), b) != servidor.end() &&
        std::find(r.begin(), r.end(), t.base) == r.end()) {
      r.push_back(t.base);
    }
  }
  return r;
}

}  // namespace

EstadoRestauracion ExaminaRestauracion(std::wstring& archivoIni) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    const std::vector<std::wstring> presentes = BasesContadasPresentes(bdd, filas);
    if (presentes.empty()) return EstadoRestauracion::Ninguna;
    Conexion cn;
    std::wstring abierta;
    for (const FilasTabla& t : filas) {
      if (t.base != abierta) {
        if (!bdd.AbrirBdD(t.base, cn)) return EstadoRestauracion::Parcial;
        abierta = t.base;
      }
      RecordSet rs = cn.Execute(L"SELECT COUNT(*) FROM " + NombreSql(t.tabla));
      if (Cuenta(rs.Fields(0).Value()) != t.respaldo) {
        bdd.CierraBdD(cn);
        return EstadoRestauracion::Parcial;
      }
    }
    bdd.CierraBdD(cn);
    return EstadoRestauracion::Completa;
  } catch (const ErrorEjecucion& e) {
    // A table that is not there, or a count that cannot be had, with some
    // database there: not whole. No counts or no server: nothing to tell.
    if (e.Descripcion().find(kNoExiste) != std::wstring::npos) return EstadoRestauracion::Parcial;
    return EstadoRestauracion::Ninguna;
  }
}

bool DescartaRestauracion(std::wstring& archivoIni) {
  try {
    const std::vector<FilasTabla> filas = LeeFilas(EnCarpetaPrograma(kArchivoFilas));
    BasesDD bdd(LeeConfiguracionBdD(archivoIni));
    Conexion cn;
    if (!bdd.AbrirBdD(L"mysql", cn)) return false;
    for (const std::wstring& base : BasesContadasPresentes(bdd, filas)) {
      cn.Execute(L"DROP DATABASE " + NombreSql(base));
    }
    const bool vacio = BasesContadasPresentes(bdd, filas).empty();
    bdd.CierraBdD(cn);
    return vacio;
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
        RecordSet rs = cn.Execute(L"SELECT COUNT(*) FROM " + NombreSql(t.tabla));
        const std::int64_t n = Cuenta(rs.Fields(0).Value());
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
