/*
 * Turns a run-time error number into its Spanish description and throws the two together as an
 * ErrorEjecucion, with one constant table as the only source of specific texts.
 */
#include "platform/Error.h"

#include <array>

namespace calverin {

namespace {

// One row of kErrores. The array's declared size must match its rows: extra rows do not compile,
// while missing ones become number 0 with a null descripcion, from which no std::wstring can be
// built.
struct Entrada {
  // Signed, because the table also holds negative numbers such as -2147467259.
  std::int32_t numero;
  const wchar_t* descripcion;
};

// The run-time's errors that the program can meet, with their descriptions.
constexpr std::array<Entrada, 27> kErrores{{
    {5, L"Llamada a procedimiento o argumento no válidos"},
    {6, L"Desbordamiento"},
    {7, L"Memoria insuficiente"},
    {9, L"Subíndice fuera del intervalo"},
    {11, L"División por cero"},
    {13, L"No coinciden los tipos"},
    {52, L"Nombre o número de archivo incorrecto"},
    {53, L"No se encontró el archivo"},
    {54, L"Modo de archivo incorrecto"},
    {55, L"El archivo ya está abierto"},
    {57, L"Error de E/S en el dispositivo"},
    {61, L"Disco lleno"},
    {62, L"La entrada sobrepasa el final del archivo"},
    {67, L"Demasiados archivos"},
    {68, L"Dispositivo no disponible"},
    {70, L"Permiso denegado"},
    {71, L"Disco no preparado"},
    {75, L"Error de acceso a la ruta o el archivo"},
    {76, L"No se encontró la ruta de acceso"},
    {91, L"Variable de tipo Object o la variable de bloque With no está establecida"},
    {429, L"El componente ActiveX no puede crear el objeto"},
    {3021, L"BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual"},
    {3265, L"No se encontró el elemento en la colección que corresponde al nombre o número solicitado"},
    {3704, L"No se permite realizar la operación si el objeto está cerrado"},
    {3709, L"No se puede usar la conexión para realizar esta operación. Está cerrada o no es válida en este contexto"},
    {-2147217900, L"Error en el comando"},
    {-2147467259, L"No se pudo conectar con el servidor de bases de datos"},
}};

}  // namespace

// Searches from the top, so with a repeated number the first row wins: 53 gives "No se encontró el
// archivo".
std::wstring DescripcionError(std::int32_t numero) {
  for (const auto& e : kErrores) {
    if (e.numero == numero) return e.descripcion;
  }
  // A number without a row, such as 58, still gets a text.
  return L"Error definido por la aplicación o por el objeto";
}

// Does not return to its caller.
void LanzaError(std::int32_t numero) { throw ErrorEjecucion(numero, DescripcionError(numero)); }

}  // namespace calverin
