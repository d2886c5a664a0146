#include "migration/ModoManual.h"

#include "platform/Formulario.h"

namespace calverin {

std::wstring ExplicaPasoManual(std::uint8_t paso, bool automatico, const std::wstring& archivoIni) {
  // At start-up every step before the current one is ticked: the others are
  // unticked by hand.
  if (!automatico) {
    return L"Deje marcado solo el paso \"" + platform::TextoPaso(paso) +
           L"\" (quite la marca de los dem\u00e1s) y pulse Iniciar.";
  }
  return L"Para hacerlo en modo manual: cierre el programa; en el archivo " + archivoIni +
         L", secci\u00f3n [Programa], escriba N en el valor 'Proceso autom\u00e1tico'; vuelva a iniciar el programa, "
         L"deje marcado solo el paso \"" +
         platform::TextoPaso(paso) +
         L"\" (quite la marca de los dem\u00e1s) y pulse Iniciar. Despu\u00e9s, para seguir en modo autom\u00e1tico, "
         L"escriba S en ese mismo valor y vuelva a iniciar el programa: sigue en el paso en que qued\u00f3.";
}

}  // namespace calverin
