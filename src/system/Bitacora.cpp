#include "system/Bitacora.h"

#include <cwchar>
#include <deque>

#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/RutinasArchivos.h"
#include "system/RutinasOdbc.h"

namespace calverin {

namespace {

constexpr const wchar_t* kAsteriscos = L"********";

// Each secret held, in the forms a line may carry it: the longer first (the
// escaped literal may hold the plain text). A deque never moves what it
// holds as it grows, so no copy is left behind unwiped.
std::deque<std::wstring>& Secretos() {
  static std::deque<std::wstring> secretos;
  return secretos;
}

void Reemplaza(std::wstring& texto, const std::wstring& que, const std::wstring& por) {
  if (que.empty()) return;
  for (std::size_t i = texto.find(que); i != std::wstring::npos; i = texto.find(que, i + por.size())) {
    texto.replace(i, que.size(), por);
  }
}

std::wstring EnUnaLinea(const std::wstring& texto) {
  std::wstring r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const wchar_t c = texto[i];
    if (c == L'\r' || c == L'\n') {
      if (c == L'\r' && i + 1 < texto.size() && texto[i + 1] == L'\n') ++i;
      r += L" | ";
    } else {
      r += c;
    }
  }
  return r;
}

std::wstring Fecha(const platform::FechaHora& f) {
  wchar_t t[32];
  std::swprintf(t, 32, L"%04u-%02u-%02u %02u:%02u:%02u", unsigned{f.anio}, unsigned{f.mes}, unsigned{f.dia},
                unsigned{f.hora}, unsigned{f.minuto}, unsigned{f.segundo});
  return t;
}

}  // namespace

void AnotaBitacora(const std::wstring& texto) noexcept {
  try {
    platform::Plataforma& s = platform::Sistema();
    if (!s.archivos.Instalado() || !s.programa.Instalado() || !s.reloj.Instalado() || !s.paginaCodigos.Instalado()) {
      return;
    }
    std::wstring linea = EnUnaLinea(texto);
    for (const std::wstring& secreto : Secretos()) Reemplaza(linea, secreto, kAsteriscos);
    AgregaLinea(EnCarpetaPrograma(kArchivoBitacora), Fecha(s.reloj->GetLocalTime()) + L"  " + linea);
  } catch (...) {
    // A log: the run goes on without the line.
  }
}

void OcultaEnBitacora(const std::wstring& secreto) noexcept {
  if (secreto.empty()) return;
  try {
    std::wstring literal;
    try {
      literal = LiteralSqlAnsi(secreto);
      literal = literal.substr(1, literal.size() - 2);
    } catch (...) {
      // (a text the code page cannot carry has no literal)
    }
    auto& secretos = Secretos();
    if (literal.size() > secreto.size()) {
      secretos.push_back(literal);
    }
    BorraSecreto(literal);
    secretos.push_back(secreto);
  } catch (...) {
  }
}

void OlvidaSecretosBitacora() noexcept {
  for (std::wstring& s : Secretos()) BorraSecreto(s);
  Secretos().clear();
}

std::wstring PrimeraLinea(const std::wstring& texto) { return texto.substr(0, texto.find_first_of(L"\r\n")); }

}  // namespace calverin
