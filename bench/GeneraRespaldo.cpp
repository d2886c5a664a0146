// Writes a dump in the form the old dump program writes without options, for
// the benchmark of the verification: databases of tables, one INSERT per row
// for most tables and extended INSERT lines of a few MB for some, rows whose
// strings hold escaped quotes, backslashes and line breaks, commas,
// parentheses and "),(", a few tables left out, names that end other names,
// and "create table" text inside the data. With --esquema it writes instead the statements that make the
// same databases and tables (empty, every table, the left-out ones too) on a
// server.
//
// With --bitacora the tables of movements ("movimientos...") also keep what an
// application that logs its statements keeps: one row in 10 has for its name
// such a statement ("CREATE DATABASE ...;", "create table ... (", "Create
// index", "-- created by ..."), so that the word "create" stands in the
// data, and "create database" in every extended INSERT line of those tables.
//
// With --nombres it writes the databases and their tables as a server lists
// them, one database a line: the name, then its tables, separated by tabs.
//
//   GeneraRespaldo [--esquema|--nombres] [--bitacora] [--bases N] [--tablas N] [--megas N] [--semilla N] > salida
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Opciones {
  bool esquema = false;
  bool nombres = false;
  bool bitacora = false;
  int bases = 40;
  int tablas = 50;
  long megas = 1024;  // about this many MB of dump
  std::uint64_t semilla = 20261216;
};

std::uint64_t estado;
std::uint64_t Azar() {  // xorshift64*
  estado ^= estado >> 12;
  estado ^= estado << 25;
  estado ^= estado >> 27;
  return estado * 2685821657736338717ULL;
}

// Database i: names that end other names ("ventas3" ends "preventas3",
// "datos3" ends "misdatos3"); the longer one comes first in the dump.
std::string Base(int i) {
  static const char* const kRaices[] = {"ventas", "preventas", "datos", "misdatos"};
  return kRaices[i % 4] + std::to_string(i / 4);
}
std::string Tabla(int j) {
  static const char* const kRaices[] = {"clientes", "facturas", "pagos", "productos", "movimientos"};
  const std::string raiz = kRaices[j % 5] + std::to_string(j / 5);
  return j % 7 == 3 ? "sub" + raiz : raiz;
}
// A few tables are left out of the dump: they exist on the server only.
bool Falta(int i, int j) { return (i * 31 + j * 17) % 397 == 5; }
// Tables whose rows are extended INSERT lines.
bool Extendida(int i, int j) { return (i + j) % 9 == 4; }

void Linea(const std::string& s) {
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputs("\n", stdout);
}

bool conBitacora = false;

std::string Fila(long id, bool bitacora) {
  static const char* const kNombres[] = {"Juan P\xE9rez", "Mar\xED" "a O\\'Neil", "Jos\xE9 (el de la esquina), S.A.",
                                         "Ib\xE1\xF1" "ez \\\\ hermanos", "NULL", "Caf\xE9 \\\"La Uni\xF3n\\\" (1),(2)",
                                         "l\xEDnea 1\\r\\nl\xEDnea 2; fin), (\\'x"};
  static const char* const kBitacora[] = {"CREATE DATABASE IF NOT EXISTS copia2010;", "create table tmp_caja (id int)",
                                          "Create index fecha on pagos (fecha)",
                                          "update pagos set estado=1 -- created by caja"};
  // Now and then a text that looks like a table's definition.
  const char* nombre = Azar() % 20000 == 0 ? "create table x (y int)" : kNombres[Azar() % 7];
  if (bitacora && Azar() % 10 == 0) nombre = kBitacora[Azar() % 4];
  std::string r = "(" + std::to_string(id) + ",'" + nombre + "'," + std::to_string(Azar() % 100000) +
                  "." + std::to_string(Azar() % 100) + ",'2010-0" + std::to_string(1 + Azar() % 9) + "-1" +
                  std::to_string(Azar() % 10) + "',";
  if (Azar() % 5 == 0) {
    r += "NULL";
  } else {
    r += "'";
    const int largo = 20 + static_cast<int>(Azar() % 60);
    for (int k = 0; k < largo; ++k) r += static_cast<char>('a' + Azar() % 26);
    r += "'";
  }
  return r + ")";
}

}  // namespace

int main(int argc, char** argv) {
  Opciones o;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    auto sig = [&] { return k + 1 < argc ? std::atol(argv[++k]) : 0L; };
    if (a == "--esquema") o.esquema = true;
    else if (a == "--nombres") o.nombres = true;
    else if (a == "--bitacora") o.bitacora = true;
    else if (a == "--bases") o.bases = static_cast<int>(sig());
    else if (a == "--tablas") o.tablas = static_cast<int>(sig());
    else if (a == "--megas") o.megas = sig();
    else if (a == "--semilla") o.semilla = static_cast<std::uint64_t>(sig());
    else {
      std::fprintf(stderr,
                   "uso: %s [--esquema|--nombres] [--bitacora] [--bases N] [--tablas N] [--megas N] "
                   "[--semilla N]\n",
                   argv[0]);
      return 2;
    }
  }
  estado = o.semilla | 1;
  conBitacora = o.bitacora;
  static char bufer[1 << 20];
  std::setvbuf(stdout, bufer, _IOFBF, sizeof bufer);
  const std::string columnas =
      "  id int(11) NOT NULL default '0',\n  nombre varchar(60) default NULL,\n  importe decimal(12,2) default NULL,\n"
      "  fecha date default NULL,\n  notas text,\n  PRIMARY KEY  (id)\n) TYPE=MyISAM;";

  if (o.nombres) {
    for (int i = 0; i < o.bases; ++i) {
      std::string l = Base(i);
      for (int j = 0; j < o.tablas; ++j) l += "\t" + Tabla(j);
      Linea(l);
    }
    return 0;
  }

  if (o.esquema) {
    for (int i = 0; i < o.bases; ++i) {
      Linea("CREATE DATABASE IF NOT EXISTS " + Base(i) + ";");
      Linea("USE " + Base(i) + ";");
      for (int j = 0; j < o.tablas; ++j) {
        std::string c = "CREATE TABLE IF NOT EXISTS " + Tabla(j) + " (\n" + columnas;
        c.replace(c.find("TYPE="), 5, "ENGINE=");
        Linea(c);
      }
    }
    return 0;
  }

  // Bytes of rows per table, to reach the size asked for: a table of
  // extended INSERT lines holds eight times what another one holds.
  int peso = 0;
  for (int i = 0; i < o.bases; ++i)
    for (int j = 0; j < o.tablas; ++j) peso += Falta(i, j) ? 0 : (Extendida(i, j) ? 8 : 1);
  const long long unidad = o.megas * 1024LL * 1024LL / (peso > 0 ? peso : 1);
  Linea("-- MySQL dump 9.10");
  Linea("--");
  Linea("-- Host: localhost    Database: ");
  Linea("-- ------------------------------------------------------");
  Linea("-- Server version\t4.0.16-nt");
  // Databases in an order of their own: the name that ends another one first.
  std::vector<int> orden;
  for (int i = 0; i < o.bases; ++i) orden.push_back(i % 2 == 0 && i + 1 < o.bases ? i + 1 : (i % 2 == 1 ? i - 1 : i));
  for (int i : orden) {
    const std::string base = Base(i);
    Linea("");
    Linea("--");
    Linea("-- Current Database: " + base);
    Linea("--");
    Linea("");
    Linea("CREATE DATABASE /*!32312 IF NOT EXISTS*/ " + base + ";");
    Linea("");
    Linea("USE " + base + ";");
    for (int j = 0; j < o.tablas; ++j) {
      if (Falta(i, j)) continue;
      const std::string t = Tabla(j);
      Linea("");
      Linea("--");
      Linea("-- Table structure for table '" + t + "'");
      Linea("--");
      Linea("");
      Linea("CREATE TABLE " + t + " (\n" + columnas);
      Linea("");
      Linea("--");
      Linea("-- Dumping data for table '" + t + "'");
      Linea("--");
      Linea("");
      long id = 1;
      long long escritos = 0;
      const long long porTabla = Extendida(i, j) ? 8 * unidad : unidad;
      const bool bitacora = conBitacora && j % 5 == 4;
      if (Extendida(i, j)) {
        // Lines of about 3 MB, as an extended INSERT writes them.
        while (escritos < porTabla) {
          std::string l = "INSERT INTO " + t + " VALUES ";
          const long long meta = std::min<long long>(porTabla - escritos, 3LL << 20);
          bool primera = true;
          while (static_cast<long long>(l.size()) < meta) {
            if (!primera) l += ",";
            primera = false;
            l += Fila(id++, bitacora);
          }
          l += ";";
          escritos += static_cast<long long>(l.size()) + 1;
          Linea(l);
        }
      } else {
        while (escritos < porTabla) {
          const std::string l = "INSERT INTO " + t + " VALUES " + Fila(id++, bitacora) + ";";
          escritos += static_cast<long long>(l.size()) + 1;
          Linea(l);
        }
      }
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
