#include "migration/RootRemoto.h"

#include <optional>

#include "migration/BasesDD.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"

namespace calverin {

namespace {

constexpr const wchar_t* kAsteriscos = L"********";

void Reemplaza(std::wstring& texto, const std::wstring& que, const std::wstring& por) {
  if (que.empty()) return;
  for (std::size_t i = texto.find(que); i != std::wstring::npos; i = texto.find(que, i + por.size())) {
    texto.replace(i, que.size(), por);
  }
}

// One run: the component, the connection and the password, wiped at the end.
class RootRemoto {
 public:
  RootRemoto(const std::wstring& archivoIni, const std::wstring& clave) : archivoIni_(archivoIni), clave_(clave) {}
  ~RootRemoto() { BorraSecreto(clave_); }

  void Ejecuta() {
    Intenta([&] { bdd_.emplace(LeeConfiguracionBdD(archivoIni_)); });
    Intenta([&] { Componente().AbrirBdD(L"mysql", cn_); });
    Ejecuta(SentenciaInsertaRoot(clave_));
    Ejecuta(SentenciaConcedeRoot(clave_));
    Ejecuta(kSentenciaRecarga);
    Intenta([&] { Componente().CierraBdD(cn_); });
    bdd_.reset();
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
        L"Error " + std::to_wstring(e.Numero()) + L", " + OcultaClave(e.Descripcion(), clave_),
        platform::kMB_ICONERROR, L"ERROR");
  }

  // A statement on the connection; its record set is let go at once.
  void Ejecuta(std::wstring sentencia) {
    Intenta([&] {
      Componente();  // no component: the connection variable holds nothing (91)
      cn_.Execute(sentencia);
    });
    BorraSecreto(sentencia);
  }

  BasesDD& Componente() {
    if (!bdd_) LanzaError(91);
    return *bdd_;
  }

  const std::wstring& archivoIni_;
  std::wstring clave_;
  std::optional<BasesDD> bdd_;
  Conexion cn_;
};

}  // namespace

std::wstring LiteralSql(const std::wstring& texto) {
  std::wstring r = L"'";
  for (wchar_t c : texto) {
    switch (c) {
      case L'\0': r += L"\\0"; break;
      case L'\n': r += L"\\n"; break;
      case L'\r': r += L"\\r"; break;
      case L'\x1A': r += L"\\Z"; break;
      case L'\\': r += L"\\\\"; break;
      case L'\'': r += L"\\'"; break;
      case L'"': r += L"\\\""; break;
      default: r += c; break;
    }
  }
  return r + L"'";
}

std::wstring SentenciaInsertaRoot(const std::wstring& clave) {
  return L"INSERT INTO user (Host, User, Password, ssl_cipher, x509_issuer, x509_subject) "
         L"VALUES ('%', 'root', PASSWORD(" + LiteralSql(clave) + L"), '', '', '')";
}

std::wstring SentenciaConcedeRoot(const std::wstring& clave) {
  return L"GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' IDENTIFIED BY " + LiteralSql(clave) + L" WITH GRANT OPTION";
}

std::wstring OcultaClave(std::wstring mensaje, const std::wstring& clave) {
  if (clave.empty()) return mensaje;
  std::wstring escapada = LiteralSql(clave);
  escapada = escapada.substr(1, escapada.size() - 2);
  // The longer form first: the escaped one may hold the plain one.
  if (escapada.size() > clave.size()) Reemplaza(mensaje, escapada, kAsteriscos);
  Reemplaza(mensaje, clave, kAsteriscos);
  BorraSecreto(escapada);
  return mensaje;
}

void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& clave) {
  RootRemoto(archivoIni, clave).Ejecuta();
}

}  // namespace calverin
