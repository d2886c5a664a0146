// The rows of each table, as the verification of the dump found them in the
// dump and on the old server, kept beside the dump in "Filas del respaldo.txt"
// for the check after the restore (the run crosses a restart in between). A
// file for a person too: ANSI, CR LF, a line of titles, then one line a table
// with its database, its name, its rows in the dump and on the server, and
// the digest of its values in the dump (Digesto.h: 32 hexadecimal digits, or
// "desconocido" when the dump's reading could not tell them), and, for the
// tables with a digest, each column's form (one letter a column: B bytes, E
// integer, D decimal, F float, O double, T date or time, M timestamp; "-" for
// none) and, when the values were read on the old server too, each column's
// digest (32 digits each, separated by commas; "-" otherwise), separated by
// tabs. A file written before the digests (four fields a line) is read as
// before: its tables have no digest.
//
// Before the titles, the server the verification counted on: "Servidor
// verificado", its version and its data folder, separated by tabs, each as
// the server gave it. A file written before the server was recorded starts
// with the titles: its server is unknown.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "migration/Digesto.h"
#include "migration/IdentidadServidor.h"

namespace calverin {

constexpr const wchar_t* kArchivoFilas = L"Filas del respaldo.txt";

struct FilasTabla {
  FilasTabla() = default;
  FilasTabla(std::wstring b, std::wstring t, std::int64_t r, std::int64_t s)
      : base(std::move(b)), tabla(std::move(t)), respaldo(r), servidor(s) {}
  std::wstring base;
  std::wstring tabla;
  std::int64_t respaldo = 0;  // rows in the dump
  std::int64_t servidor = 0;  // rows on the old server
  // The digest of its values in the dump: none (a file written before the
  // digests), unknown (the reading could not tell them), or digesto.
  enum class Valores { SinDigesto, Desconocido, Conocido } valores = Valores::SinDigesto;
  Digesto digesto;  // Conocido: a and b (filas: respaldo, as read back)
  // With a digest: each column's form (from its CREATE TABLE in the dump);
  // with conColumnas (a verification that read the table's values on the old
  // server too) each column's digest of those values, which equal the
  // dump's when the table's digests agreed.
  std::vector<FormaNormal> formas;
  bool conColumnas = false;
  std::vector<Digesto> digestosColumnas;
  bool MismasColumnas(const FilasTabla& o) const {
    if (digestosColumnas.size() != o.digestosColumnas.size()) return false;
    for (std::size_t i = 0; i < digestosColumnas.size(); ++i) {
      if (digestosColumnas[i].a != o.digestosColumnas[i].a || digestosColumnas[i].b != o.digestosColumnas[i].b) return false;
    }
    return true;
  }
  bool operator==(const FilasTabla& o) const {
    return base == o.base && tabla == o.tabla && respaldo == o.respaldo && servidor == o.servidor &&
           valores == o.valores && (valores != Valores::Conocido || (digesto.a == o.digesto.a && digesto.b == o.digesto.b)) &&
           conColumnas == o.conColumnas && formas == o.formas && MismasColumnas(o);
  }
};

// Writes the file at ruta, with the server's line when it is known, as a new
// file that takes ruta's place, with the program's DACL, once it is whole and
// on the disk (ReemplazaConLineas): a failure leaves the file that was there
// as it was. Raises the file's errors.
void EscribeFilas(const std::wstring& ruta, const std::vector<FilasTabla>& filas,
                  const IdentidadServidor& servidor = {});

// The counts beside the dump in the program's folder, as a verification that
// passed leaves them: a file that reads, with at least one table. False (and
// servidor untouched) for none, for a file that cannot be read and for one
// without tables; otherwise servidor is the server they were counted on
// (unknown for an older file).
bool HayFilasVerificadas(IdentidadServidor& servidor);

// A dump that the verification has passed: the dump and its counts
// (HayFilasVerificadas) both in the program's folder.
bool HayRespaldoVerificado();

// Before a new dump is written: the dump and the counts of the one before it,
// when there are any, take dated names in the program's folder ("RespaldoQMV
// 20261216-093015.sql", "Filas del respaldo 20261216-093015.txt", the local
// time; " (2)" and on after the time when the name is taken), so that nothing
// the program does afterwards writes over them. An empty dump holds nothing
// and stays where it is. Returns the dump's new name (file name only), empty
// when no dump was kept aside. The two go together or not at all: when the
// counts cannot take their name, the dump takes its own back. Raises the
// file's errors: the dump must not be written when the one before it could
// not be kept.
std::wstring GuardaRespaldoAparte();

// Reads the file at ruta. Raises the file's errors (53 when it is not there),
// and 62 ("Input past end of file") for a line that is not a table's line.
std::vector<FilasTabla> LeeFilas(const std::wstring& ruta);
// The same, with the server the counts were taken on (unknown, when the file
// does not say).
std::vector<FilasTabla> LeeFilas(const std::wstring& ruta, IdentidadServidor& servidor);

}  // namespace calverin
