#include "migration/RootRemoto.h"

#include "migration/ModoManual.h"
#include "platform/Formulario.h"

#include <optional>

#include "migration/BasesDD.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Bitacora.h"
#include "system/Cadenas.h"
#include "system/RutinasOdbc.h"

namespace calverin {

namespace {

constexpr const wchar_t* kAsteriscos = L"********";

void Reemplaza(std::wstring& texto, const std::wstring& que, const std::wstring& por) {
  if (que.empty()) return;
  for (std::size_t i = texto.find(que); i != std::wstring::npos; i = texto.find(que, i + por.size())) {
    texto.replace(i, que.size(), por);
  }
}

// One run: the component, the connection and the password's hash, wiped at
// the end.
class RootRemoto {
 public:
  RootRemoto(const std::wstring& archivoIni, const std::wstring& hashClave)
      : archivoIni_(archivoIni), hash_(hashClave) {}
  ~RootRemoto() { BorraSecreto(hash_); }

  void Ejecuta() {
    Intenta([&] { bdd_.emplace(LeeConfiguracionBdD(archivoIni_)); });
    Intenta([&] { Componente().AbrirBdD(L"mysql", cn_); });
    Ejecuta([&] { return SentenciaInsertaRoot(hash_); });
    Ejecuta([&] { return SentenciaConcedeRoot(hash_); });
    Ejecuta([] { return std::wstring(kSentenciaRecarga); });
    // Every error of the statements above may have passed in silence (a
    // refused grant among them): what counts is what the account holds now.
    const bool abierta = RootAbierta();
    Intenta([&] { Componente().CierraBdD(cn_); });
    bdd_.reset();
    AnotaBitacora(abierta ? L"Root puede conectarse desde los otros equipos (root@'%', todos los privilegios)"
                          : L"Root no qued\u00f3 abierto a los otros equipos");
    if (!abierta) {
      platform::Sistema().ventana->MuestraMensaje(MensajeRootCerrada(archivoIni_), platform::kMB_ICONEXCLAMATION,
                                                  L"Atenci\u00f3n");
    }
  }

 private:
  // Each operation goes on after its error; a statement the server refuses
  // (the account is already there) needs no telling.
  template <typename F>
  void Intenta(F&& operacion) {
    calverin::Intenta(std::forward<F>(operacion), [&](const ErrorEjecucion& e) { Avisa(e); });
  }

  void Avisa(const ErrorEjecucion& e) const {
    if (e.Numero() == kErrorComando) return;
    platform::Sistema().ventana->MuestraMensaje(
        L"Error " + std::to_wstring(e.Numero()) + L", " + OcultaClave(e.Descripcion(), hash_),
        platform::kMB_ICONERROR, L"ERROR");
  }

  // A statement on the connection; its record set is let go at once. The
  // statement is made inside the handler: a hash that cannot be sent is an
  // error of its own.
  template <typename F>
  void Ejecuta(F&& haz) {
    std::wstring sentencia;
    Intenta([&] {
      sentencia = haz();
      Componente();  // no component: the connection variable holds nothing (91)
      cn_.Execute(sentencia);
    });
    BorraSecreto(sentencia);
  }

  BasesDD& Componente() {
    if (!bdd_) LanzaError(91);
    return *bdd_;
  }

  // Whether root at any host holds every privilege on everything, as the
  // server lists its grants. An account without grants is refused by the
  // server (1141), and any other failure to read them cannot vouch either.
  bool RootAbierta() {
    try {
      Componente();
      RecordSet rs = cn_.Execute(kSentenciaPermisosRoot);
      for (; !rs.Eof(); rs.MoveNext()) {
        if (ConcedeTodo(rs.Fields(0).Value())) return true;
      }
    } catch (const ErrorEjecucion&) {
    }
    return false;
  }

  const std::wstring& archivoIni_;
  std::wstring hash_;
  std::optional<BasesDD> bdd_;
  Conexion cn_;
};

}  // namespace

std::wstring LiteralSql(const std::wstring& texto) { return LiteralSqlAnsi(texto); }

std::wstring SentenciaInsertaRoot(const std::wstring& hashClave) {
  return L"INSERT INTO user (Host, User, Password, ssl_cipher, x509_issuer, x509_subject) "
         L"VALUES ('%', 'root', " + LiteralSql(hashClave) + L", '', '', '')";
}

std::wstring SentenciaConcedeRoot(const std::wstring& hashClave) {
  return L"GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' IDENTIFIED BY PASSWORD " + LiteralSql(hashClave) +
         L" WITH GRANT OPTION";
}

bool ConcedeTodo(const std::wstring& permiso) {
  return Mayusculas(permiso).rfind(L"GRANT ALL PRIVILEGES ON *.* TO ", 0) == 0;
}

std::wstring OcultaClave(std::wstring mensaje, const std::wstring& clave) {
  if (clave.empty()) return mensaje;
  std::wstring escapada;
  try {
    escapada = LiteralSql(clave);
    escapada = escapada.substr(1, escapada.size() - 2);
  } catch (const ErrorEjecucion&) {
    // (a password that cannot be sent has no escaped form)
  }
  // The longer form first: the escaped one may hold the plain one.
  if (escapada.size() > clave.size()) Reemplaza(mensaje, escapada, kAsteriscos);
  Reemplaza(mensaje, clave, kAsteriscos);
  BorraSecreto(escapada);
  return mensaje;
}

void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& hashClave) {
  RootRemoto(archivoIni, hashClave).Ejecuta();
}

std::wstring MensajeRootCerrada(const std::wstring& archivoIni) {
  // (the step restores nothing again: the dump's rows are all there)
  return L"No se pudo abrir la cuenta root del servidor nuevo a los otros equipos: root en cualquier equipo ('%') no "
         L"tiene todos los privilegios.\r\nLos datos est\u00e1n restaurados. Para abrirla m\u00e1s tarde, repita el "
         L"paso \"" + platform::TextoPaso(8) + L"\" (el respaldo no se restaura de nuevo). " +
         ExplicaPasoManual(8, true, archivoIni) +
         L"\r\nO d\u00e9 a root en el host '%' todos los privilegios, con opci\u00f3n de concederlos, con MySQL "
         L"Administrator.";
}

}  // namespace calverin
