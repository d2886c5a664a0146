// Stand-in for the new installation's command-line client, as restaura.bat
// starts it (the tests copy it to Location\Bin\mysql.exe):
//
//   mysql.exe --force --user=root <RespaldoQMV.sql
//
// Reads the dump from its standard input and runs it statement by statement
// over ODBC against the test server (see OdbcSuplente.h: 127.0.0.1, the port
// of --port=N / -P N or of CALVERIN_PUERTO, root without a password, latin1
// as the connection's character set, as the old dump's texts are).
//
// A statement ends with ";" at the end of a line, outside quotes; it may span
// lines (CREATE TABLE). Lines of comment ("--", "#") and empty lines between
// statements are skipped, as are plain "/* ... */" comments; "/*! ... */;"
// runs as it is. What a new server no longer takes from an old dump is
// translated: "TYPE=" among a CREATE TABLE's options becomes "ENGINE=".
//
// A failing statement is reported on standard error as
//   ERROR at line <n>: <number> (<state>): <message>
// (<n>: the line where the statement begins)
// With --force the next statement runs; without it the client stops there.
// Exit code: 0 when every statement ran, 1 when any failed, 2 when the server
// cannot be reached or the input cannot be read. Other arguments are ignored.
// Before each CREATE DATABASE it may stop at the point "restaura-<database>",
// and before each CREATE TABLE at "restaura-<database>.<table>" (the database
// created last; see suplente::Pausa).
//
// Two faults of a badly set up client, for the tests that show what the
// restore's check sees, each from a variable of the environment:
//   CALVERIN_CLIENTE_UTF8=1        the dump's bytes are taken for UTF-8 (as a
//                                  client set to utf8mb4 takes them): a latin1
//                                  accented letter is no UTF-8 and reaches the
//                                  server as "?"
//   CALVERIN_CLIENTE_TIPO=A=B      in every CREATE TABLE the column type A
//                                  (lower case, as the dump writes it) becomes
//                                  B: a narrower DECIMAL clips the values the
//                                  old server kept wider
#include "OdbcSuplente.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

bool LeeTodo(std::string& texto) {
  const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  char bloque[1 << 16];
  for (;;) {
    DWORD leidos = 0;
    if (!ReadFile(h, bloque, sizeof bloque, &leidos, nullptr)) {
      return GetLastError() == ERROR_BROKEN_PIPE;
    }
    if (leidos == 0) return true;
    texto.append(bloque, leidos);
  }
}

std::string Mayusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string SinBlancos(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Where a CREATE TABLE's options begin: after the ")" that closes its
// columns, outside quotes; npos when there is none.
size_t InicioOpciones(const std::string& s) {
  char comilla = 0;
  int nivel = 0;
  size_t cierre = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (comilla) {
      if (c == '\\' && comilla != '`') ++i;
      else if (c == comilla) comilla = 0;
      continue;
    }
    if (c == '\'' || c == '"' || c == '`') comilla = c;
    else if (c == '(') ++nivel;
    else if (c == ')' && --nivel == 0) cierre = i + 1;
  }
  return cierre;
}

// "TYPE=" (any case, after a blank or the ")") among the options becomes "ENGINE=".
std::string Traduce(const std::string& sentencia) {
  const std::string m = Mayusculas(sentencia);
  if (m.rfind("CREATE TABLE", 0) != 0) return sentencia;
  const size_t ini = InicioOpciones(sentencia);
  if (ini == std::string::npos) return sentencia;
  std::string r = sentencia.substr(0, ini);
  size_t i = ini;
  while (i < sentencia.size()) {
    const bool separado = i == ini || std::isspace(static_cast<unsigned char>(sentencia[i - 1]));
    if (separado && m.compare(i, 5, "TYPE=") == 0) {
      r += "ENGINE=";
      i += 5;
    } else if (separado && m.compare(i, 4, "TYPE") == 0 && i + 4 < m.size() &&
               std::isspace(static_cast<unsigned char>(m[i + 4]))) {
      // "TYPE = MyISAM"
      r += "ENGINE";
      i += 4;
    } else {
      r += sentencia[i++];
    }
  }
  return r;
}

// A statement that is only a plain comment ("/* ... */", not "/*! ... */").
bool SoloComentario(const std::string& s) {
  const std::string t = SinBlancos(s);
  if (t.rfind("/*", 0) != 0 || t.rfind("/*!", 0) == 0) return false;
  const size_t fin = t.find("*/");
  if (fin == std::string::npos) return false;
  const std::string resto = SinBlancos(t.substr(fin + 2));
  return resto.empty() || resto == ";";
}

// The database that a "CREATE DATABASE ... name" statement creates, in lower
// case; empty for any other statement.
std::string BaseCreada(const std::string& texto) {
  const std::string m = Mayusculas(texto);
  if (m.rfind("CREATE DATABASE", 0) != 0) return std::string();
  size_t fin = texto.size();
  while (fin > 0 && std::isspace(static_cast<unsigned char>(texto[fin - 1]))) --fin;
  size_t ini = fin;
  while (ini > 0 && !std::isspace(static_cast<unsigned char>(texto[ini - 1])) && texto[ini - 1] != '/') --ini;
  std::string base = texto.substr(ini, fin - ini);
  std::string r;
  for (char c : base) {
    if (c == '`') continue;
    r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return r;
}

// The table that a "CREATE TABLE name (" statement creates, in lower case;
// empty for any other statement.
std::string TablaCreada(const std::string& texto) {
  const std::string m = Mayusculas(texto);
  if (m.rfind("CREATE TABLE", 0) != 0) return std::string();
  size_t i = 12;
  while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
  std::string r;
  for (; i < texto.size() && texto[i] != '(' && !std::isspace(static_cast<unsigned char>(texto[i])); ++i) {
    if (texto[i] != '`') r += static_cast<char>(std::tolower(static_cast<unsigned char>(texto[i])));
  }
  return r;
}

// The statement's bytes read as UTF-8 and written back in the ANSI code
// page: what is no UTF-8 becomes U+FFFD, then "?".
std::string ComoUtf8(const std::string& s) {
  if (s.empty()) return s;
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  const int m = WideCharToMultiByte(CP_ACP, 0, w.data(), n, nullptr, 0, "?", nullptr);
  std::string r(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), n, &r[0], m, "?", nullptr);
  return r;
}

// CALVERIN_CLIENTE_TIPO's change in a CREATE TABLE.
std::string CambiaTipo(std::string texto) {
  const char* v = std::getenv("CALVERIN_CLIENTE_TIPO");
  if (!v || !*v || Mayusculas(texto).rfind("CREATE TABLE", 0) != 0) return texto;
  const std::string cambio = v;
  const size_t igual = cambio.find('=');
  if (igual == std::string::npos) return texto;
  const std::string de = cambio.substr(0, igual), a = cambio.substr(igual + 1);
  for (size_t i = texto.find(de); i != std::string::npos; i = texto.find(de, i + a.size())) texto.replace(i, de.size(), a);
  return texto;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  bool forzar = false;
  const char* u = std::getenv("CALVERIN_CLIENTE_UTF8");
  const bool utf8 = u && std::string(u) == "1";
  for (int i = 1; i < __argc; ++i) {
    if (std::string(__argv[i]) == "--force" || std::string(__argv[i]) == "-f") forzar = true;
  }
  std::string entrada;
  if (!LeeTodo(entrada)) {
    suplente::Error("mysql: no se pudo leer la entrada");
    return 2;
  }
  suplente::Conexion con;
  std::string error;
  if (!con.Abre(suplente::Puerto(__argc, __argv), error)) {
    suplente::Error("mysql: " + error);
    return 2;
  }

  int fallos = 0;
  std::string baseActual;  // of the last CREATE DATABASE
  std::string sentencia;
  long lineaInicio = 0;
  char comilla = 0;  // open quote carried over from the previous line
  long numero = 0;
  size_t p = 0;
  while (p < entrada.size()) {
    size_t q = entrada.find('\n', p);
    if (q == std::string::npos) q = entrada.size();
    std::string linea = entrada.substr(p, q - p);
    p = q + 1;
    ++numero;
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();

    if (sentencia.empty() && comilla == 0) {
      const std::string t = SinBlancos(linea);
      if (t.empty() || t[0] == '#' || (t.rfind("--", 0) == 0 && (t.size() == 2 || std::isspace(static_cast<unsigned char>(t[2])))))
        continue;
      lineaInicio = numero;
    } else {
      sentencia += '\n';
    }
    sentencia += linea;

    // Does the line end the statement: ";" at its end, outside quotes?
    bool termina = false;
    for (size_t i = 0; i < linea.size(); ++i) {
      const char c = linea[i];
      if (comilla) {
        if (c == '\\' && comilla != '`') ++i;
        else if (c == comilla) comilla = 0;
        continue;
      }
      if (c == '\'' || c == '"' || c == '`') comilla = c;
    }
    if (comilla == 0) {
      const std::string t = SinBlancos(linea);
      termina = !t.empty() && t.back() == ';';
    }
    if (!termina) continue;

    std::string texto = SinBlancos(sentencia);
    sentencia.clear();
    if (SoloComentario(texto)) continue;
    texto.pop_back();  // the ";"
    texto = CambiaTipo(Traduce(SinBlancos(texto)));
    if (utf8) texto = ComoUtf8(texto);
    if (texto.empty()) continue;
    if (const std::string base = BaseCreada(texto); !base.empty()) {
      suplente::Pausa("restaura-" + base);
      baseActual = base;
    } else if (const std::string tabla = TablaCreada(texto); !tabla.empty()) {
      suplente::Pausa("restaura-" + baseActual + "." + tabla);
    }
    if (!con.Ejecuta(texto, error)) {
      ++fallos;
      suplente::Error("ERROR at line " + std::to_string(lineaInicio) + ": " + error);
      if (!forzar) return 1;
    }
  }
  if (!SinBlancos(sentencia).empty()) {
    // A last statement without its ";" runs as well, as the client does at the end of its input.
    std::string texto = Traduce(SinBlancos(sentencia));
    if (!SoloComentario(texto) && !con.Ejecuta(texto, error)) {
      ++fallos;
      suplente::Error("ERROR at line " + std::to_string(lineaInicio) + ": " + error);
    }
  }
  return fallos == 0 ? 0 : 1;
}
