// Stand-in for the new installation's command-line client, as restaura.bat
// starts it (the tests copy it to Location\Bin\mysql.exe):
//
//   mysql.exe --user=root --execute="SET GLOBAL max_allowed_packet=N"
//   mysql.exe --user=root --default-character-set=latin1 --max_allowed_packet=N
//             --execute="SET SESSION ...; source RespaldoQMV.sql;" --force
//   mysql.exe --force --user=root <RespaldoQMV.sql       (the script before)
//
// Runs, statement by statement over ODBC against the test server (see
// OdbcSuplente.h: 127.0.0.1, the port of --port=N / -P N or of
// CALVERIN_PUERTO, root without a password), the text of --execute when
// there is one (the standard input is not read then), else its standard
// input. The client's own command "source FILE" at the start of a statement
// runs that file's statements in the same session (a name relative to the
// folder it runs in).
//
// A statement ends with ";" outside quotes, as the client's own reading ends
// it (add_line); it may span lines (CREATE TABLE), and a line may hold
// several (--execute's text). Lines of comment ("--", "#") and empty lines between
// statements are skipped, as are plain "/* ... */" comments; "/*! ... */;"
// runs as it is. What a new server no longer takes from an old dump is
// translated: "TYPE=" among a CREATE TABLE's options becomes "ENGINE=".
//
// The options, as the 5.1 client takes them (client/mysql.cc of 5.1,
// my_long_options and get_one_option):
//   --force, -f                 the next statement runs after a failing one;
//                               --execute turns off a --force given before it
//   --execute=TEXT, -e TEXT     runs TEXT, then ends
//   --default-character-set=X   the client's character set (latin1, utf8,
//                               utf8mb4); without it, the client's default:
//                               utf8 with CALVERIN_CLIENTE_UTF8=1 (as the new
//                               server's installer may set it for the client),
//                               latin1 otherwise
//   --max_allowed_packet=N      taken (the client's own bound, 16 MB by
//                               default, is above any test's statement)
//   --init-command=...          unknown to the 5.1 client: refused as it
//                               refuses an unknown option ("unknown option",
//                               exit code 2, EXIT_UNKNOWN_OPTION), nothing run
// Other arguments are ignored. A client in utf8 takes the dump's bytes for
// UTF-8: a latin1 accented letter is no UTF-8 and reaches the server as "?"
// (the connection stays latin1: the MariaDB driver refuses SET NAMES).
//
// A failing statement is reported on standard error as
//   ERROR at line <n>: <number> (<state>): <message>
// (<n>: the line of its text where the statement begins)
// With --force the next statement runs; without it the client stops there.
// Exit code: 0 when every statement ran, 1 when any failed (or the character
// set is none it knows), 2 when the server cannot be reached, the input
// cannot be read or an option is refused.
// Before each CREATE DATABASE it may stop at the point "restaura-<database>",
// and before each CREATE TABLE at "restaura-<database>.<table>" (the database
// created last; see suplente::Pausa).
//
// Two faults of a badly set up client, for the tests that show what the
// restore's check sees, each from a variable of the environment:
//   CALVERIN_CLIENTE_UTF8=forzado  utf8 whatever the command line says: the
//                                  accented letters reach the server as "?"
//                                  even from a script that asks for latin1
//   CALVERIN_CLIENTE_TIPO=A=B      in every CREATE TABLE the column type A
//                                  (lower case, as the dump writes it) becomes
//                                  B: a narrower DECIMAL clips the values the
//                                  old server kept wider
#include "OdbcSuplente.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// What a handle holds up to its end (a pipe's end too), appended to texto.
bool LeeHasta(HANDLE h, std::string& texto) {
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

bool LeeTodo(std::string& texto) {
  const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  return LeeHasta(h, texto);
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

// Carries the quote state (comilla: the open quote, or 0) over the character
// at i of s; a backslash inside quotes other than backquotes takes the next
// character with it (i moves past it). True when the character belongs to a
// quoted text, its quotes included.
bool EnComillas(const std::string& s, size_t& i, char& comilla) {
  const char c = s[i];
  if (comilla) {
    if (c == '\\' && comilla != '`') ++i;
    else if (c == comilla) comilla = 0;
    return true;
  }
  if (c == '\'' || c == '"' || c == '`') {
    comilla = c;
    return true;
  }
  return false;
}

// Where a CREATE TABLE's options begin: after the ")" that closes its
// columns, outside quotes; npos when there is none.
size_t InicioOpciones(const std::string& s) {
  char comilla = 0;
  int nivel = 0;
  size_t cierre = std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    if (EnComillas(s, i, comilla)) continue;
    const char c = s[i];
    if (c == '(') ++nivel;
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

// The file that a statement "source FILE" names (the client's own command,
// at the start of the statement); empty for any other statement.
std::string Fuente(const std::string& texto) {
  if (Mayusculas(texto.substr(0, 6)) != "SOURCE" || texto.size() < 8 ||
      !std::isspace(static_cast<unsigned char>(texto[6]))) {
    return std::string();
  }
  return SinBlancos(texto.substr(7));
}

// The client's run: the statements of a text over one connection.
class Cliente {
 public:
  Cliente(suplente::Conexion& con, bool forzar, bool utf8) : con_(con), forzar_(forzar), utf8_(utf8) {}

  int Fallos() const { return fallos_; }

  // Runs the statements of entrada (the standard input, --execute's text or
  // a file that "source" names); false when the client must stop (a failure
  // without --force).
  bool Ejecuta(const std::string& entrada) {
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
        if (t.empty() || t[0] == '#' ||
            (t.rfind("--", 0) == 0 && (t.size() == 2 || std::isspace(static_cast<unsigned char>(t[2])))))
          continue;
        lineaInicio = numero;
      } else {
        sentencia += '\n';
      }

      // Statements end at a ";" outside quotes; the rest of the line begins
      // the next one (--execute's text holds several on one line).
      size_t inicio = 0;
      for (size_t i = 0; i < linea.size(); ++i) {
        if (EnComillas(linea, i, comilla)) continue;
        if (linea[i] == ';') {
          sentencia += linea.substr(inicio, i - inicio);
          inicio = i + 1;
          const std::string texto = SinBlancos(sentencia);
          sentencia.clear();
          if (!texto.empty() && !Corre(texto, lineaInicio)) return false;
          lineaInicio = numero;
        }
      }
      sentencia += linea.substr(inicio);
      if (SinBlancos(sentencia).empty() && comilla == 0) sentencia.clear();
    }
    // A last statement without its ";" runs as well, as the client does at the end of its input.
    if (!SinBlancos(sentencia).empty()) return Corre(SinBlancos(sentencia), lineaInicio);
    return true;
  }

 private:
  // One statement (without its ";"): the client's "source", or sent to the
  // server. False when the client must stop.
  bool Corre(std::string texto, long lineaInicio) {
    if (SoloComentario(texto + ";")) return true;
    if (const std::string archivo = Fuente(texto); !archivo.empty()) {
      // The client reads the file as it runs it and holds it open to the end
      // (com_source: my_fopen, then read_and_execute, then my_fclose), as
      // cmd holds a file given with "<": it stays open here while its
      // statements run.
      const HANDLE h = CreateFileA(archivo.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      std::string contenido;
      if (h == INVALID_HANDLE_VALUE || !LeeHasta(h, contenido)) {
        const DWORD codigo = GetLastError();
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        ++fallos_;
        suplente::Error("Failed to open file '" + archivo + "', error: " + std::to_string(codigo));
        return forzar_;
      }
      const bool sigue = Ejecuta(contenido);
      CloseHandle(h);
      return sigue;
    }
    texto = CambiaTipo(Traduce(texto));
    if (utf8_) texto = ComoUtf8(texto);
    if (texto.empty()) return true;
    if (const std::string base = BaseCreada(texto); !base.empty()) {
      suplente::Pausa("restaura-" + base);
      baseActual_ = base;
    } else if (const std::string tabla = TablaCreada(texto); !tabla.empty()) {
      suplente::Pausa("restaura-" + baseActual_ + "." + tabla);
    }
    std::string error;
    if (!con_.Ejecuta(texto, error)) {
      ++fallos_;
      suplente::Error("ERROR at line " + std::to_string(lineaInicio) + ": " + error);
      return forzar_;
    }
    return true;
  }

  suplente::Conexion& con_;
  const bool forzar_;
  const bool utf8_;
  int fallos_ = 0;
  std::string baseActual_;  // of the last CREATE DATABASE
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  bool forzar = false;
  bool conExecute = false;
  std::string execute;
  std::string juego;  // of --default-character-set; empty: the client's default
  for (int i = 1; i < __argc; ++i) {
    const std::string a = __argv[i];
    if (a == "--force" || a == "-f") {
      forzar = true;
    } else if (a.rfind("--execute=", 0) == 0 || a == "-e" || (a.rfind("-e", 0) == 0 && a.size() > 2)) {
      // The first --execute turns --force off (get_one_option, case 'e').
      if (!conExecute) forzar = false;
      conExecute = true;
      const std::string texto = a == "-e" ? (i + 1 < __argc ? __argv[++i] : "") : a.substr(a[1] == '-' ? 10 : 2);
      execute += (execute.empty() ? "" : "\n") + texto;
    } else if (a.rfind("--default-character-set=", 0) == 0) {
      juego = a.substr(24);
    } else if (a.rfind("--init-command", 0) == 0 || a.rfind("--init_command", 0) == 0) {
      suplente::Error("mysql: unknown option '" + a + "'");
      return 2;
    }
  }
  const char* u = std::getenv("CALVERIN_CLIENTE_UTF8");
  const std::string fallo = u ? u : "";
  if (juego.empty()) juego = fallo == "1" ? "utf8" : "latin1";
  if (juego != "latin1" && juego != "utf8" && juego != "utf8mb3" && juego != "utf8mb4") {
    // (get_options: a character set it cannot load ends the client with 1.)
    suplente::Error("mysql: Character set '" + juego + "' is not a compiled character set");
    return 1;
  }
  const bool utf8 = juego != "latin1" || fallo == "forzado";

  std::string entrada;
  if (conExecute) {
    entrada = execute;
  } else if (!LeeTodo(entrada)) {
    suplente::Error("mysql: no se pudo leer la entrada");
    return 2;
  }
  suplente::Conexion con;
  std::string error;
  if (!con.Abre(suplente::Puerto(__argc, __argv), error)) {
    suplente::Error("mysql: " + error);
    return 2;
  }
  Cliente cliente(con, forzar, utf8);
  const bool sigue = cliente.Ejecuta(entrada);
  return sigue && cliente.Fallos() == 0 ? 0 : 1;
}
