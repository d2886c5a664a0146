// The report's line of each finding and the question's summary by kind.
#include "migration/Hallazgos.h"

#include <gtest/gtest.h>

namespace calverin {
namespace {

// Compares whole sentences, so any change of wording in LineaHallazgo has to be made here too.
TEST(Hallazgos, LineaDelReporte) {
  using C = ClaseHallazgo;
  // Pairs a finding with the exact line expected for it.
  struct Caso {
    Hallazgo h;
    std::wstring linea;
  };
  // The cases cover the forms a sentence takes: "3 valores" against "1 valor", the closing
  // example, which is dropped when ejemplo is empty, and a reserved word that names the table when
  // columna is empty and the column otherwise. For an unknown engine, ejemplo holds the clause and
  // goes in parentheses instead.
  const Caso casos[] = {
      {{C::DecimalConSigno, L"datos1", L"Precios", L"importe", 3, L"id = '7'"},
       L"La columna 'datos1.Precios.importe' tiene 3 valores DECIMAL con una cifra entera de m\u00e1s (en el lugar "
       L"del signo): el servidor nuevo los recortar\u00e1 al mayor valor que admite la columna. Por ejemplo, la fila "
       L"con id = '7'."},
      {{C::NegativoSinSigno, L"d", L"t", L"c", 1, L"id = NULL"},
       L"La columna 'd.t.c' tiene 1 valor negativo en una columna UNSIGNED: el servidor nuevo los guardar\u00e1 como "
       L"0. Por ejemplo, la fila con id = NULL."},
      {{C::MarcaIncompleta, L"d", L"t", L"alta", 2, L""},
       L"La columna 'd.t.alta' tiene 2 valores TIMESTAMP con una hora que el respaldo no guarda (solo escribe las "
       L"cifras que la columna muestra): se restaurar\u00e1n sin esa hora."},
      {{C::PalabraReservada, L"d", L"condition", L"", 0, L""},
       L"El nombre de la tabla 'd.condition' es una palabra que el servidor nuevo reserva: la tabla no se podr\u00e1 "
       L"crear en el servidor nuevo, ni restaurar sus filas."},
      {{C::PalabraReservada, L"d", L"t", L"div", 0, L""},
       L"El nombre de la columna 'd.t.div' es una palabra que el servidor nuevo reserva: la tabla no se podr\u00e1 "
       L"crear en el servidor nuevo, ni restaurar sus filas."},
      {{C::MotorDesconocido, L"d", L"t", L"", 0, L"TYPE=ISAM"},
       L"La tabla 'd.t' usa un motor de tablas que el servidor nuevo no tiene (TYPE=ISAM): la tabla se crear\u00e1 "
       L"con el motor predeterminado del servidor nuevo."},
      {{C::FilaLarga, L"d", L"fotos", L"", 2, L"id = '9'"},
       L"La tabla 'd.fotos' tiene 2 sentencias m\u00e1s largas de lo que el servidor nuevo admite (1073741824 "
       L"bytes): el servidor nuevo las rechazar\u00e1: sus filas no se restaurar\u00e1n. Por ejemplo, la fila con "
       L"id = '9'."},
  };
  for (const auto& c : casos) EXPECT_EQ(LineaHallazgo(c.h), c.linea);
}

// One line a kind, in the kinds' order, whatever the findings' order: the
// values summed over columns, each column (or table) counted once.
TEST(Hallazgos, ResumenPorClase) {
  using C = ClaseHallazgo;
  // FueraDeRango adds up to 4 + 1 + 2 = 7 values in 2 columns, since d.t.a comes twice and d.u.a
  // once. The two tables named t lie in different bases, d and e, and so count as 2.
  // AutoIncrementoCero stands first here but second in the result, which shows that the input's
  // order is not kept.
  const std::vector<Hallazgo> hallazgos = {
      {C::AutoIncrementoCero, L"d", L"t", L"id", 1, L""},
      {C::FueraDeRango, L"d", L"t", L"a", 4, L""},
      {C::FueraDeRango, L"d", L"u", L"a", 1, L""},
      {C::FueraDeRango, L"d", L"t", L"a", 2, L""},
      {C::MotorDesconocido, L"d", L"t", L"", 0, L""},
      {C::MotorDesconocido, L"e", L"t", L"", 0, L""},
  };
  // The comparison is of the whole vector, so a kind without findings must add no line, not even
  // one with a count of 0.
  EXPECT_EQ(ResumenHallazgos(hallazgos),
            (std::vector<std::wstring>{
                L"7 valores mayores de lo que admiten las cifras de la columna, en 2 columnas: el servidor nuevo los "
                L"recortar\u00e1 al mayor valor que admite la columna.",
                L"1 valor 0 en una columna AUTO_INCREMENT, en 1 columna: se restaurar\u00e1n como 0 (la "
                L"restauraci\u00f3n no los renumera).",
                L"2 tablas con un motor de tablas que el servidor nuevo no tiene: la tabla se crear\u00e1 con el motor "
                L"predeterminado del servidor nuevo.",
            }));
  // No findings give no lines at all, rather than a sentence saying so.
  EXPECT_TRUE(ResumenHallazgos({}).empty());
}

}  // namespace
}  // namespace calverin
