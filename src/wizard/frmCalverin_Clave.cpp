// Root's password for the other machines: asked for at step 8 and turned at
// once into the server's hash of it, which alone is kept, in memory, until the
// root account has been opened.
#include "migration/ModoManual.h"
#include "platform/Formulario.h"
#include "system/Bitacora.h"
#include "system/Cadenas.h"
#include "system/RutinasOdbc.h"
#include "wizard/frmCalverin.h"

namespace calverin {

namespace {

platform::Ventana& Vent() { return *platform::Sistema().ventana; }

void Avisa(const std::wstring& texto) { Vent().MuestraMensaje(texto, platform::kMB_ICONEXCLAMATION, L"Atención"); }

}  // namespace

bool frmCalverin::PideClaveRoot() {
  OlvidaClaveRoot();
  for (;;) {
    std::wstring clave;
    std::wstring confirmacion;
    const bool aceptada = Vent().PideClave(clave, confirmacion);
    const bool iguales = clave == confirmacion;
    BorraSecreto(confirmacion);
    if (!aceptada) {
      BorraSecreto(clave);
      // Root at any host without a password would let anyone in: it stays closed.
      Avisa(L"No se indicó la contraseña de root: el usuario root no podrá conectarse al servidor desde "
            L"los otros equipos. La restauración de las bases de datos continúa.\r\n"
            L"Para habilitarlo más tarde, repita el paso \"" + platform::TextoPaso(8) +
            L"\" (el respaldo no se restaura de nuevo). " + ExplicaPasoManual(8, Automatico, ArchivoIni));
      return false;
    }
    if (clave.empty()) {
      Avisa(L"Escriba la contraseña que tendrá el usuario root en los otros equipos.");
    } else if (!iguales) {
      BorraSecreto(clave);
      Avisa(L"La contraseña y su confirmación no coinciden. Escríbalas de nuevo.");
    } else if (!CabeEnAnsi(clave)) {
      // It would reach the server as other characters: a password nobody
      // could type again.
      BorraSecreto(clave);
      Avisa(L"La contraseña tiene caracteres que este equipo no puede enviar al servidor tal como se escriben "
            L"(fuera de su página de códigos). Escriba otra contraseña.");
    } else {
      // The hash is what the server stores and what the statements carry:
      // the password leaves no copy behind.
      HashClaveRoot = HashClaveServidor(clave);
      BorraSecreto(clave);
      HayClaveRoot = true;
      // No line of the log may hold the hash either, whoever quotes it.
      OcultaEnBitacora(HashClaveRoot);
      return true;
    }
  }
}

void frmCalverin::OlvidaClaveRoot() {
  BorraSecreto(HashClaveRoot);
  HayClaveRoot = false;
  OlvidaSecretosBitacora();
}

}  // namespace calverin
