/*
 * Carries text between the program's wide strings and the ANSI bytes of the ODBC driver and
 * installer. Statements and attributes go out through AAnsi; values, names and diagnostics come
 * back through DeAnsi. Passwords and literals that must arrive unchanged are converted there and
 * back first, and error 5 is raised when the result differs. Nothing is kept between calls: the
 * driver's return codes go to the caller, who asks for the diagnostics separately.
 */
#include "system/RutinasOdbc.h"

#include <algorithm>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/Sha1.h"
#include "system/Texto.h"

namespace calverin {

using platform::ManejadorSql;
using platform::Sistema;

std::int16_t ConectaOdbc(ManejadorSql conexion, const std::wstring& cadena) {
  return Sistema().baseDatos->SQLDriverConnect(conexion, AAnsi(cadena));
}

std::int16_t EjecutaOdbc(ManejadorSql sentencia, const std::wstring& texto) {
  // A named copy rather than a temporary, so that it can still be reached for wiping after the
  // call; the caller's wide text is left alone.
  std::string bytes = AAnsi(texto);
  const std::int16_t r = Sistema().baseDatos->SQLExecDirect(sentencia, bytes);
  BorraSecreto(bytes);
  return r;
}

bool CabeEnAnsi(const std::wstring& texto) {
  std::string bytes = AAnsi(texto);
  std::wstring vuelta = DeAnsi(bytes);
  const bool cabe = vuelta == texto;
  BorraSecreto(bytes);
  BorraSecreto(vuelta);
  return cabe;
}

std::wstring HashClaveServidor(const std::wstring& clave) {
  if (!CabeEnAnsi(clave)) LanzaError(5);
  std::string bytes = AAnsi(clave);
  DigestoSha1 interno = Sha1(bytes);
  BorraSecreto(bytes);
  // The second round hashes the raw bytes of the first digest, not their hexadecimal text.
  bytes.assign(interno.begin(), interno.end());
  const DigestoSha1 externo = Sha1(bytes);
  BorraSecreto(bytes);
  BorraSecreto(interno.data(), interno.size());
  constexpr const wchar_t* kHex = L"0123456789ABCDEF";
  std::wstring hash = L"*";
  for (std::uint8_t b : externo) {
    // High half first: the byte 0xA7 adds "A7".
    hash += kHex[b >> 4];
    hash += kHex[b & 0x0F];
  }
  return hash;
}

std::wstring LiteralSqlAnsi(const std::wstring& texto) {
  if (!CabeEnAnsi(texto)) LanzaError(5);
  std::string bytes = AAnsi(texto);
  std::string literal = "'";
  for (char c : bytes) {
    switch (c) {
      case '\0': literal += "\\0"; break;
      case '\n': literal += "\\n"; break;
      case '\r': literal += "\\r"; break;
      case '\x1A': literal += "\\Z"; break;
      case '\\': literal += "\\\\"; break;
      case '\'': literal += "\\'"; break;
      case '"': literal += "\\\""; break;
      default: literal += c; break;
    }
  }
  literal += '\'';
  std::wstring r = DeAnsi(literal);
  // The wide text must give back exactly these bytes when it is sent.
  std::string vuelta = AAnsi(r);
  // An escape put inside a double-byte character makes new byte pairs, which the check of the
  // unescaped text did not cover, so the finished literal is compared again.
  const bool fiel = vuelta == literal;
  BorraSecreto(bytes);
  BorraSecreto(literal);
  BorraSecreto(vuelta);
  if (!fiel) {
    BorraSecreto(r);
    LanzaError(5);
  }
  return r;
}

std::int16_t LeeTextoOdbc(ManejadorSql sentencia, std::uint16_t columna, std::wstring& valor) {
  platform::BaseDatos& odbc = *Sistema().baseDatos;
  std::string bytes;
  char trozo[256];
  for (;;) {
    std::intptr_t indicador = 0;
    const std::int16_t r = odbc.SQLGetData(sentencia, columna, platform::kSQL_C_CHAR, trozo, sizeof trozo, indicador);
    if (r == platform::kSQL_NO_DATA) break;
    // On a failure valor keeps what it held, even if earlier pieces had been read.
    if (!platform::SqlBien(r)) return r;
    if (indicador == platform::kSQL_NULL_DATA) break;
    if (r == platform::kSQL_SUCCESS) {
      // The last piece's length is the indicator, or the distance to the NUL when the indicator is
      // negative or too large for the buffer. A value of 600 bytes arrives as 255, 255 and 90.
      bytes.append(trozo, indicador >= 0 && indicador < static_cast<std::intptr_t>(sizeof trozo)
                              ? static_cast<std::size_t>(indicador)
                              : std::char_traits<char>::length(trozo));
      break;
    }
    bytes.append(trozo, sizeof trozo - 1);  // a full piece, less its NUL
  }
  // Converted only once the pieces are joined, because a double-byte character may be split
  // between two of them.
  valor = DeAnsi(bytes);
  return platform::kSQL_SUCCESS;
}

std::wstring TextoOdbc(const std::string& bytes) { return DeAnsi(bytes); }

std::int16_t ColumnaOdbc(ManejadorSql sentencia, std::uint16_t columna, std::wstring& nombre,
                         std::int16_t& tipoSql) {
  std::string bytes;
  const std::int16_t r = Sistema().baseDatos->SQLDescribeCol(sentencia, columna, bytes, tipoSql);
  // After a failed call the caller's name stays as it was.
  if (platform::SqlBien(r)) nombre = DeAnsi(bytes);
  return r;
}

std::int16_t DiagnosticoOdbc(std::int16_t tipo, ManejadorSql manejador, std::int16_t numero, std::wstring& estado,
                             std::int32_t& nativo, std::wstring& mensaje) {
  std::string estadoBytes;
  std::string mensajeBytes;
  const std::int16_t r =
      Sistema().baseDatos->SQLGetDiagRec(tipo, manejador, numero, estadoBytes, nativo, mensajeBytes);
  estado = DeAnsi(estadoBytes);
  mensaje = DeAnsi(mensajeBytes);
  return r;
}

bool ConfiguraOrigenOdbc(platform::VentanaSO padre, std::uint16_t pedido, const std::wstring& controlador,
                         const std::vector<std::wstring>& atributos) {
  std::string bloque;
  for (const auto& a : atributos) {
    bloque += AAnsi(a);
    bloque += '\0';
  }
  // "A=1" and "B=2" give "A=1\0B=2\0\0"; with no attributes the block is this single NUL.
  bloque += '\0';
  return Sistema().instaladorOdbc->SQLConfigDataSource(padre, pedido, AAnsi(controlador), bloque);
}

std::optional<std::vector<std::wstring>> ControladoresOdbc() {
  std::string lista;
  // No value means that the list could not be read; an empty vector means that it was read and
  // names no driver.
  if (!Sistema().instaladorOdbc->SQLGetInstalledDrivers(lista)) return std::nullopt;
  std::vector<std::wstring> nombres;
  for (std::size_t i = 0; i < lista.size();) {
    // Without a closing NUL, find gives npos and min ends the name at the end of the list. In
    // "A\0BC\0\0" names start at 0 and 2, and the empty one at 5 stops the loop.
    const std::size_t fin = std::min(lista.find('\0', i), lista.size());
    if (fin == i) break;  // the empty name ends the list
    nombres.push_back(DeAnsi(lista.substr(i, fin - i)));
    i = fin + 1;
  }
  return nombres;
}

std::wstring ErrorInstaladorOdbc() {
  std::wstring r;
  // The installer keeps at most eight records.
  for (std::uint16_t n = 1; n <= 8; ++n) {
    std::uint32_t codigo = 0;
    std::string mensaje;
    const std::int16_t resultado = Sistema().instaladorOdbc->SQLInstallerError(n, codigo, mensaje);
    if (!platform::SqlBien(resultado)) break;
    r += (r.empty() ? L"" : L"; ") + DeAnsi(mensaje) + L" (" + std::to_wstring(codigo) + L")";
  }
  return r;
}

}  // namespace calverin
