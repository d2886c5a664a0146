// The digest of a table's values as the server holds them: every row of the
// table (LeeValoresTabla's select list: a TIMESTAMP and a plain FLOAT as their
// numbers) streamed through the database component (one row
// at a time in the driver, each value in pieces of at most 64 KiB), each
// value the bytes the server sends, into DigestoTabla with the columns'
// normal forms taken from the dump's CREATE TABLE. What step 1 compares with
// the dump's digest of the same table (the old server), and step 8 after the
// restore (the new one).
//
//   BasesDD bd(config);            // config.flujo = true
//   Conexion cn;
//   bd.AbrirBdD(base, cn);
//   Digesto d = DigestoServidor(cn, tabla, formas, AvisoEnEstado(progreso, base));
//
// A long table keeps the window alive: the aviso runs every kFilasPorAviso
// rows; AvisoEnEstado shows the table and the rows read so far in the status
// label, as the verification's reading of the dump shows its lines, and gives
// the window its events.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/Digesto.h"
#include "migration/Hallazgos.h"
#include "migration/Progreso.h"

namespace calverin {

// The table being read and the rows read of it so far.
using AvisoLectura = std::function<void(const std::wstring& tabla, std::int64_t filas)>;

// The digest of the table on the connection's database; the connection
// should have been opened with flujo (otherwise the driver may hold the whole
// result). columnas: each column's normal form, in the table's order (empty:
// every value as its bytes). Raises the component's errors (a table that is
// not there: -2147217900 with the server's 1146), and 13 when the server's
// table has another number of columns than columnas gives.
Digesto DigestoServidor(Conexion& cn, const std::wstring& tabla, const std::vector<FormaNormal>& columnas,
                        const AvisoLectura& aviso = {});

// The same on a connection of its own to the database, opened with flujo
// whatever config says, and closed at the end. A connection that does not
// open raises why.
Digesto DigestoServidor(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                        const std::vector<FormaNormal>& columnas, const AvisoLectura& aviso = {});

// The same, with each column's digest beside the table's and the columns'
// names as the server gives them: what names the columns whose values
// differ.
//
// tipos: each column's definition as the dump wrote it (ContadorFilas's
// ValoresTabla::tipos, "timestamp(8) NOT NULL"), or none (the new server,
// compared with what the dump restored). With them the values are taken at
// the dump's precision, and what the dump loses is counted:
//  - a TIMESTAMP(M), M < 14: the old server keeps the whole time and the dump
//    writes M digits; the server's 14 digits go into the digest with the
//    parts that M digits do not show set to zeros (RecortaMarcaTiempo), so
//    that the digests are the dump's, and each value that this changes is a
//    finding MarcaIncompleta;
//  - a plain FLOAT (FlotanteSimple): each value whose single-precision value
//    is not what its text of 6 significant digits reads back as is a finding
//    FlotanteRedondeado (its normal form is those 6 digits already).
// perdidas: one finding a column of each class, with how many values and
// the first such row's first column ("id = '7'", "id = NULL"); base empty.
struct ValoresServidor {
  Digesto digesto;
  std::vector<std::wstring> columnas;
  std::vector<Digesto> digestosColumnas;  // one a column, in order
  std::vector<Hallazgo> perdidas;
};
ValoresServidor ValoresDeServidor(Conexion& cn, const std::wstring& tabla, const std::vector<FormaNormal>& columnas,
                                  const std::vector<std::string>& tipos, const AvisoLectura& aviso = {});
ValoresServidor ValoresDeServidor(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                                  const std::vector<FormaNormal>& columnas, const std::vector<std::string>& tipos,
                                  const AvisoLectura& aviso = {});

// The first row of the table on the server that is not among filas (the
// rows' hashes of the other side, as a multiset, DigestoTabla::GuardaFilas):
// hallada, and the value of its first column as the server sends it (none for
// NULL); not hallada when every row of the server is among them. Raises as
// ValoresDeServidor does.
struct FilaAjena {
  bool hallada = false;
  std::optional<std::string> clave;
};
FilaAjena BuscaFilaAjena(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                         const std::vector<FormaNormal>& columnas, const std::vector<DigestoTabla::HashFila>& filas,
                         const AvisoLectura& aviso = {});

// An aviso for the window: the status label shows "Tabla: base.tabla" over
// the rows read (FormatoMiles), a few times a second (kCadaProgreso) and at
// each new table, and the window gets its events every few hundredths of a
// second (Cesion). Its failures to show are dropped: they never stop the
// reading.
AvisoLectura AvisoEnEstado(Progreso& progreso, const std::wstring& base);

// The same, for a reading that is one part of a longer whole: the count line
// reads "N filas · " and what resto() returns (the whole's share and time
// left), or "N filas" while resto() is empty; resto() is asked each time the
// line is written, and may move the bar.
AvisoLectura AvisoEnEstado(Progreso& progreso, const std::wstring& base, std::function<std::wstring()> resto);

}  // namespace calverin
