#include "migration/IdentidadServidor.h"

#include "migration/BasesDD.h"
#include "platform/Error.h"

namespace calverin {

namespace {

// Column columna of the statement's first row; 13 when it gives no row.
std::wstring ValorDe(Conexion& cn, const std::wstring& sentencia, std::int16_t columna) {
  RecordSet rs = cn.Execute(sentencia);
  if (rs.Eof()) LanzaError(13);
  return rs.Fields(columna).Value();
}

}  // namespace

IdentidadServidor LeeIdentidadServidor(Conexion& cn) {
  IdentidadServidor s;
  s.version = ValorDe(cn, L"SELECT VERSION()", 0);
  // (Variable_name, Value)
  s.datos = ValorDe(cn, L"SHOW VARIABLES LIKE 'datadir'", 1);
  return s;
}

IdentidadServidor IdentidadDelServidor(std::wstring& archivoIni) {
  BasesDD bdd(LeeConfiguracionBdD(archivoIni));
  Conexion cn;
  // (closed however the reading ends)
  struct Cierre {
    BasesDD& bdd;
    Conexion& cn;
    ~Cierre() {
      try {
        bdd.CierraBdD(cn);
      } catch (const ErrorEjecucion&) {
      }
    }
  } cierre{bdd, cn};
  if (!bdd.AbrirBdD(L"mysql", cn)) cn.Execute(L"SELECT 1");  // raises why
  return LeeIdentidadServidor(cn);
}

std::wstring DescribeServidor(const IdentidadServidor& servidor) {
  return L"versi\u00f3n " + servidor.version + L", carpeta de datos " + servidor.datos;
}

}  // namespace calverin
