/*
 * Turns findings about a dump into Spanish sentences, one for each finding or one for each kind.
 * Both forms are put together from the same two sources: a table of noun phrases indexed by the
 * kind's numeric value, and a switch that gives what the restore will make of such values. The
 * kind also decides whether a table or a column is named and counted. Nothing here keeps state
 * between calls, so the functions can be called in any order; a new kind has to be given its place
 * in each of these choices.
 */
#include "migration/Hallazgos.h"

#include <cstddef>
#include <map>
#include <set>

namespace calverin {

namespace {

// What a value (or a table) of each kind is, one and several, after "N" (the
// count) for the kinds of values; in the kinds' order.
struct QueEsUno {
  const wchar_t* uno;
  const wchar_t* varios;
};
// The position is the kind's value in ClaseHallazgo, so an entry moved here without moving its
// enumerator gives another kind's words. The two table kinds repeat one text in both forms,
// because their count goes with "tabla" or "tablas" and not with this phrase.
constexpr QueEsUno kQueEs[] = {
    {L"valor TIMESTAMP con una hora que el respaldo no guarda (solo escribe las cifras que la columna muestra)",
     L"valores TIMESTAMP con una hora que el respaldo no guarda (solo escribe las cifras que la columna muestra)"},
    {L"valor FLOAT con m\u00e1s cifras de las 6 que el respaldo escribe",
     L"valores FLOAT con m\u00e1s cifras de las 6 que el respaldo escribe"},
    {L"valor DECIMAL con una cifra entera de m\u00e1s (en el lugar del signo)",
     L"valores DECIMAL con una cifra entera de m\u00e1s (en el lugar del signo)"},
    {L"valor mayor de lo que admiten las cifras de la columna",
     L"valores mayores de lo que admiten las cifras de la columna"},
    {L"valor negativo en una columna UNSIGNED", L"valores negativos en una columna UNSIGNED"},
    {L"fecha con un d\u00eda que su mes no tiene", L"fechas con un d\u00eda que su mes no tiene"},
    {L"valor vac\u00edo ('') que no es ninguno de los del ENUM",
     L"valores vac\u00edos ('') que no son ninguno de los del ENUM"},
    {L"valor 0 en una columna AUTO_INCREMENT", L"valores 0 en una columna AUTO_INCREMENT"},
    {L"un nombre que el servidor nuevo reserva", L"un nombre que el servidor nuevo reserva"},
    {L"un motor de tablas que el servidor nuevo no tiene", L"un motor de tablas que el servidor nuevo no tiene"},
    {L"sentencia m\u00e1s larga de lo que el servidor nuevo admite",
     L"sentencias m\u00e1s largas de lo que el servidor nuevo admite"},
};
// Takes FilaLarga as the last enumerator: a kind added after it must be named here too, or its
// index would run past the table.
static_assert(sizeof kQueEs / sizeof kQueEs[0] == static_cast<std::size_t>(ClaseHallazgo::FilaLarga) + 1,
              "one text for each kind");

const wchar_t* QueEs(ClaseHallazgo clase, bool varios) {
  const QueEsUno& q = kQueEs[static_cast<std::size_t>(clase)];
  return varios ? q.varios : q.uno;
}

// The kinds counted by table in the summary. FilaLarga is not one of them: it carries a count of
// statements that has to be shown as well.
bool DeTabla(ClaseHallazgo clase) {
  return clase == ClaseHallazgo::PalabraReservada || clase == ClaseHallazgo::MotorDesconocido;
}

}  // namespace

std::wstring ConsecuenciaHallazgo(ClaseHallazgo clase) {
  switch (clase) {
    case ClaseHallazgo::MarcaIncompleta:
      return L"se restaurar\u00e1n sin esa hora";
    case ClaseHallazgo::FlotanteRedondeado:
      return L"se restaurar\u00e1n redondeados a 6 cifras";
    case ClaseHallazgo::DecimalConSigno:
    case ClaseHallazgo::FueraDeRango:
      return L"el servidor nuevo los recortar\u00e1 al mayor valor que admite la columna";
    case ClaseHallazgo::NegativoSinSigno:
      return L"el servidor nuevo los guardar\u00e1 como 0";
    case ClaseHallazgo::FechaInvalida:
    case ClaseHallazgo::EnumError:
      return L"se restaurar\u00e1n tal cual (la restauraci\u00f3n los admite, aunque el servidor nuevo los "
             L"rechazar\u00eda de la aplicaci\u00f3n en modo estricto)";
    case ClaseHallazgo::AutoIncrementoCero:
      return L"se restaurar\u00e1n como 0 (la restauraci\u00f3n no los renumera)";
    case ClaseHallazgo::PalabraReservada:
      return L"la tabla no se podr\u00e1 crear en el servidor nuevo, ni restaurar sus filas";
    case ClaseHallazgo::MotorDesconocido:
      return L"la tabla se crear\u00e1 con el motor predeterminado del servidor nuevo";
    case ClaseHallazgo::FilaLarga:
      return L"el servidor nuevo las rechazar\u00e1: sus filas no se restaurar\u00e1n";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return L"";
}

bool CambiaEnRestauracion(ClaseHallazgo clase) {
  switch (clase) {
    case ClaseHallazgo::FechaInvalida:
    case ClaseHallazgo::EnumError:
    case ClaseHallazgo::AutoIncrementoCero:
    case ClaseHallazgo::MotorDesconocido:
      return false;
    // A kind not listed above counts as changed, so a new one that the restore keeps must be added
    // to the list.
    default:
      return true;
  }
}

// With 3 values of FueraDeRango in a column, the line reads "La columna 'base.tabla.columna' tiene
// 3 valores mayores de...", then the consequence after a colon, then the example row if there is
// one.
std::wstring LineaHallazgo(const Hallazgo& h) {
  const std::wstring tabla = h.base + L"." + h.tabla;
  std::wstring linea;
  if (h.clase == ClaseHallazgo::PalabraReservada) {
    linea = h.columna.empty() ? L"El nombre de la tabla '" + tabla + L"' es una palabra que el servidor nuevo reserva"
                              : L"El nombre de la columna '" + tabla + L"." + h.columna +
                                    L"' es una palabra que el servidor nuevo reserva";
  } else if (h.clase == ClaseHallazgo::MotorDesconocido) {
    linea = L"La tabla '" + tabla + L"' usa " + QueEs(h.clase, false) +
            (h.ejemplo.empty() ? std::wstring() : L" (" + h.ejemplo + L")");
  } else if (h.clase == ClaseHallazgo::FilaLarga) {
    // Only exactly 1 takes the singular; the limit in bytes is added from the constant, so the
    // text follows it if it changes.
    linea = L"La tabla '" + tabla + L"' tiene " + std::to_wstring(h.valores) + L" " + QueEs(h.clase, h.valores != 1) +
            L" (" + std::to_wstring(kPaqueteRestauracion) + L" bytes)";
  } else {
    linea = L"La columna '" + tabla + L"." + h.columna + L"' tiene " + std::to_wstring(h.valores) + L" " +
            QueEs(h.clase, h.valores != 1);
  }
  linea += L": " + ConsecuenciaHallazgo(h.clase) + L".";
  // An engine's example is its table option, already shown in brackets above, not a row.
  if (!h.ejemplo.empty() && h.clase != ClaseHallazgo::MotorDesconocido) {
    linea += L" Por ejemplo, la fila con " + h.ejemplo + L".";
  }
  return linea;
}

std::vector<std::wstring> ResumenHallazgos(const std::vector<Hallazgo>& hallazgos) {
  struct Suma {
    std::int64_t valores = 0;
    // A set, so a place found twice counts once while its values still add up: 2 and 3 values in
    // one column give 5 values in 1 column.
    std::set<std::wstring> donde;  // the columns (or tables)
  };
  // Ordered by the enumerators' values, which gives the lines the order of the kinds.
  std::map<ClaseHallazgo, Suma> porClase;
  for (const Hallazgo& h : hallazgos) {
    Suma& s = porClase[h.clase];
    s.valores += h.valores;
    // For the table kinds the column is left out, so two reserved column names in one table count
    // as one table. FilaLarga keeps the final dot with an empty column, which still makes one
    // entry a table.
    s.donde.insert(h.base + L"." + h.tabla + (DeTabla(h.clase) ? L"" : L"." + h.columna));
  }
  std::vector<std::wstring> r;
  for (const auto& [clase, s] : porClase) {
    std::wstring linea;
    if (DeTabla(clase)) {
      // The values' sum is not used here, as these kinds carry 0; the number shown is that of
      // distinct tables.
      const std::size_t n = s.donde.size();
      linea = std::to_wstring(n) + (n == 1 ? L" tabla con " : L" tablas con ") + QueEs(clase, false);
    } else {
      const std::size_t n = s.donde.size();
      linea = std::to_wstring(s.valores) + L" " + QueEs(clase, s.valores != 1) +
              (clase == ClaseHallazgo::FilaLarga ? (n == 1 ? L", en 1 tabla" : L", en " + std::to_wstring(n) + L" tablas")
                                                 : (n == 1 ? L", en 1 columna" : L", en " + std::to_wstring(n) + L" columnas"));
    }
    r.push_back(linea + L": " + ConsecuenciaHallazgo(clase) + L".");
  }
  return r;
}

}  // namespace calverin
