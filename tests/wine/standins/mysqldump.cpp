// Stand-in for the old installation's dump program, as respalda.bat starts it:
//
//   mysqldump.exe --all-databases --force >RespaldoQMV.sql
//
// Connects over ODBC to the test server (see OdbcSuplente.h: 127.0.0.1, the
// port of --port=N / -P N or of CALVERIN_PUERTO, root without a password,
// latin1) and writes to its standard output every database the server lists
// (information_schema aside) in the form the old program wrote on Windows,
// every line ending in CR LF:
//
//   -- MySQL dump 9.10
//   ...
//   CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;
//
//   USE ventas;
//
//   CREATE TABLE clientes (
//     id int(11) NOT NULL,
//     ...
//   ) TYPE=MyISAM;
//
//   INSERT INTO clientes VALUES (1,'Ñandú',NULL,12.50);
//
// Names without backquotes; one INSERT a row; numbers bare, every other value
// in single quotes with \\ \' \" \0 \n \r \Z escaped, NULL as NULL; texts in
// the latin1 bytes the server keeps. Views are left out (the old server had
// none). Other arguments are accepted and ignored. After an error the dump
// goes on with the next table; the exit code is 0 when nothing failed, else 2
// (1 when the server cannot be reached), with the reasons on standard error.
// Before each database it may stop at the point "respaldo-<database>" (see
// suplente::Pausa), what it wrote so far already in the file.
#include "OdbcSuplente.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using suplente::Conexion;
using suplente::Consulta;

class Salida {
 public:
  Salida() : h_(GetStdHandle(STD_OUTPUT_HANDLE)) { bufer_.reserve(1 << 21); }
  ~Salida() { Vacia(); }
  // A line, with CR LF at its end.
  void Linea(const std::string& s) {
    bufer_ += s;
    bufer_ += "\r\n";
    if (bufer_.size() >= (1u << 20)) Vacia();
  }
  void Vacia() {
    suplente::Escribe(h_, bufer_);
    bufer_.clear();
  }

 private:
  HANDLE h_;
  std::string bufer_;
};

// A name inside backquotes for our own statements.
std::string Cita(const std::string& nombre) {
  std::string r = "`";
  for (char c : nombre) {
    r += c;
    if (c == '`') r += '`';
  }
  return r + "`";
}

// A value in single quotes, escaped as the old program escaped it.
void Literal(const std::string& v, std::string& r) {
  r += '\'';
  for (char c : v) {
    switch (c) {
      case '\0': r += "\\0"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\\': r += "\\\\"; break;
      case '\'': r += "\\'"; break;
      case '"': r += "\\\""; break;
      case '\032': r += "\\Z"; break;
      default: r += c;
    }
  }
  r += '\'';
}

bool EsNumero(SQLSMALLINT tipo) {
  switch (tipo) {
    case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT: case SQL_DECIMAL: case SQL_NUMERIC:
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: case SQL_BIT:
      return true;
    default:
      return false;
  }
}

// Texts and bytes are read as the bytes the server sent (latin1 for texts);
// dates and the like as their text.
bool SonBytes(SQLSMALLINT tipo) {
  switch (tipo) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return true;
    default:
      return false;
  }
}

// The definition as the old program wrote it: the server's text without the
// backquotes around names (inside a quoted text they stay), and the table's
// options reduced to "TYPE=engine" (and its AUTO_INCREMENT) with ";" after it.
// The lines are returned one by one.
std::vector<std::string> DefinicionAntigua(const std::string& creada) {
  std::string sin;
  char comilla = 0;
  for (size_t i = 0; i < creada.size(); ++i) {
    const char c = creada[i];
    if (comilla == '`') {
      if (c == '`') {
        if (i + 1 < creada.size() && creada[i + 1] == '`') {
          sin += '`';
          ++i;
        } else {
          comilla = 0;
        }
      } else {
        sin += c;
      }
      continue;
    }
    if (comilla) {
      sin += c;
      if (c == '\\' && i + 1 < creada.size()) {
        sin += creada[++i];
      } else if (c == comilla) {
        comilla = 0;
      }
      continue;
    }
    if (c == '`') {
      comilla = '`';
      continue;
    }
    if (c == '\'' || c == '"') comilla = c;
    sin += c;
  }
  std::vector<std::string> lineas;
  size_t p = 0;
  while (p <= sin.size()) {
    size_t q = sin.find('\n', p);
    if (q == std::string::npos) q = sin.size();
    std::string l = sin.substr(p, q - p);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lineas.push_back(l);
    p = q + 1;
  }
  // The last line holds the table's options: ") ENGINE=MyISAM DEFAULT CHARSET=...".
  std::string& ultima = lineas.back();
  if (!ultima.empty() && ultima[0] == ')') {
    std::string motor = "MyISAM";
    std::string extra;
    auto palabra = [&](const std::string& clave) -> std::string {
      const size_t k = ultima.find(clave);
      if (k == std::string::npos) return "";
      const size_t ini = k + clave.size();
      size_t fin = ultima.find(' ', ini);
      if (fin == std::string::npos) fin = ultima.size();
      return ultima.substr(ini, fin - ini);
    };
    if (std::string m = palabra("ENGINE="); !m.empty()) motor = m;
    if (std::string a = palabra(" AUTO_INCREMENT="); !a.empty()) extra = " AUTO_INCREMENT=" + a;
    ultima = ") TYPE=" + motor + extra + ";";
  } else {
    ultima += ";";
  }
  return lineas;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string puerto = suplente::Puerto(__argc, __argv);
  Conexion con;
  std::string error;
  if (!con.Abre(puerto, error)) {
    suplente::Error("mysqldump: " + error);
    return 1;
  }
  int errores = 0;
  auto falla = [&](const std::string& que) {
    suplente::Error("mysqldump: " + que);
    ++errores;
  };

  std::vector<std::string> bases;
  {
    Consulta q(con);
    if (!q.Ejecuta("SHOW DATABASES", error)) {
      suplente::Error("mysqldump: " + error);
      return 1;
    }
    std::string nombre;
    int r;
    while ((r = q.Siguiente(error)) == 1) {
      std::string e;
      q.Valor(1, SQL_C_BINARY, nombre, e);
      std::string min;
      for (char c : nombre) min += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (min != "information_schema") bases.push_back(nombre);
    }
    if (r < 0) {
      suplente::Error("mysqldump: SHOW DATABASES: " + error);
      return 1;
    }
  }

  Salida out;
  out.Linea("-- MySQL dump 9.10");
  out.Linea("--");
  out.Linea("-- Host: 127.0.0.1    Database: ");
  out.Linea("-- ------------------------------------------------------");
  out.Linea("-- Server version\t4.0.16-nt");

  for (const std::string& base : bases) {
    // (what is written so far reaches the file before a test's stop)
    out.Vacia();
    suplente::Pausa("respaldo-" + base);
    out.Linea("");
    out.Linea("--");
    out.Linea("-- Current Database: " + base);
    out.Linea("--");
    out.Linea("");
    out.Linea("CREATE DATABASE /*!32312 IF NOT EXISTS*/ " + base + ";");
    out.Linea("");
    out.Linea("USE " + base + ";");

    std::vector<std::string> tablas;
    {
      Consulta q(con);
      if (!q.Ejecuta("SHOW FULL TABLES FROM " + Cita(base), error)) {
        falla(error);
        continue;
      }
      int r;
      while ((r = q.Siguiente(error)) == 1) {
        std::string nombre, tipo, e;
        q.Valor(1, SQL_C_BINARY, nombre, e);
        q.Valor(2, SQL_C_BINARY, tipo, e);
        if (tipo == "BASE TABLE") tablas.push_back(nombre);
      }
      if (r < 0) falla("SHOW FULL TABLES FROM " + base + ": " + error);
    }

    for (const std::string& tabla : tablas) {
      const std::string completa = Cita(base) + "." + Cita(tabla);
      std::string creada;
      {
        Consulta q(con);
        if (!q.Ejecuta("SHOW CREATE TABLE " + completa, error)) {
          falla(error);
          continue;
        }
        if (q.Siguiente(error) != 1) {
          falla("SHOW CREATE TABLE " + base + "." + tabla + ": " + (error.empty() ? "sin filas" : error));
          continue;
        }
        std::string e;
        q.Valor(2, SQL_C_BINARY, creada, e);
        if (!e.empty()) {
          falla("SHOW CREATE TABLE " + base + "." + tabla + ": " + e);
          continue;
        }
      }
      out.Linea("");
      out.Linea("--");
      out.Linea("-- Table structure for table '" + tabla + "'");
      out.Linea("--");
      out.Linea("");
      for (const std::string& l : DefinicionAntigua(creada)) out.Linea(l);
      out.Linea("");
      out.Linea("--");
      out.Linea("-- Dumping data for table '" + tabla + "'");
      out.Linea("--");
      out.Linea("");

      Consulta q(con);
      if (!q.Ejecuta("SELECT * FROM " + completa, error)) {
        falla(error);
        continue;
      }
      const int n = q.columnas();
      std::vector<SQLSMALLINT> tipos(n + 1);
      for (int c = 1; c <= n; ++c) tipos[c] = q.Tipo(c);
      const std::string inicio = "INSERT INTO " + tabla + " VALUES (";
      std::string fila, valor;
      int r;
      bool mala = false;
      while ((r = q.Siguiente(error)) == 1) {
        fila = inicio;
        for (int c = 1; c <= n; ++c) {
          if (c > 1) fila += ',';
          std::string e;
          const bool hay = q.Valor(c, SonBytes(tipos[c]) ? SQL_C_BINARY : SQL_C_CHAR, valor, e);
          if (!e.empty()) {
            falla(base + "." + tabla + ", columna " + std::to_string(c) + ": " + e);
            mala = true;
            break;
          }
          if (!hay) fila += "NULL";
          else if (EsNumero(tipos[c])) fila += valor;
          else Literal(valor, fila);
        }
        if (mala) break;
        fila += ");";
        out.Linea(fila);
      }
      if (r < 0) falla(base + "." + tabla + ": " + error);
    }
  }
  out.Vacia();
  return errores == 0 ? 0 : 2;
}
