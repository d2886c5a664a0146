// The shared ODBC cases (unit/BaseDatosCasos.h) over odbc32 under Wine, which
// reaches the host's unixODBC, the MariaDB ODBC driver (registered under the
// old driver's name) and the MariaDB server that the test run started
// (mariadb-start.sh: $CALVERIN_WINE_DIR/mariadb).
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "unit/BaseDatosCasos.h"
#include "win32/BaseDatosWin32.h"

namespace calverin::pruebas {
namespace {

// A file of the test server's folder, by its Linux path seen from Wine.
std::string DelServidor(const std::string& nombre) {
  // If the variable is unset, dir is null and the path starts at the root of Z:, as in
  // "Z:\mariadb\puerto"; the file is then normally not found and the port reads as empty.
  const char* dir = std::getenv("CALVERIN_WINE_DIR");
  std::string r = std::string("Z:") + (dir ? dir : "") + "/mariadb/" + nombre;
  for (auto& c : r) c = c == '/' ? '\\' : c;
  return r;
}

// A file that can't be opened gives an empty string rather than an error. Trailing line ends are
// stripped, so "3307\r\n" becomes "3307" and can go straight into the connection string.
std::string LeePuerto(const char* archivo) {
  std::ifstream f(DelServidor(archivo), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string p = ss.str();
  while (!p.empty() && (p.back() == '\n' || p.back() == '\r')) p.pop_back();
  return p;
}

class EntornoWine : public EntornoBaseDatos {
 public:
  EntornoWine() : puerto_(LeePuerto("puerto")), libre_(LeePuerto("puerto-libre")) {
    EXPECT_FALSE(puerto_.empty()) << "the test server is not running (" << DelServidor("puerto") << ")";
  }
  // The body runs before the members are destroyed, so odbc_ and puerto_ still work for these last
  // statements. A name listed twice does no harm, because of IF EXISTS.
  ~EntornoWine() override {
    for (const std::string& b : bases_) Ejecuta("DROP DATABASE IF EXISTS " + b);
  }

  platform::BaseDatos& Odbc() override { return odbc_; }
  std::string Puerto() const override { return puerto_; }
  std::string PuertoLibre() const override { return libre_; }
  // Wine's ntdll exports wine_get_version; Windows' does not.
  bool BajoWine() const override {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }
  void PonBase(const std::string& nombre, const std::vector<std::string>& tablas) override {
    // Noted before the statements run, so the destructor also drops a database whose set-up failed
    // halfway.
    bases_.push_back(nombre);
    Ejecuta("DROP DATABASE IF EXISTS " + nombre);
    Ejecuta("CREATE DATABASE " + nombre);
    for (const std::string& t : tablas) Ejecuta("CREATE TABLE " + nombre + "." + t + " (id int)");
  }
  // The database must already exist, normally through PonBase. An old table of the same name is
  // replaced.
  void PonTabla(const std::string& base, const std::string& tabla, const std::vector<Columna>& columnas,
                const std::vector<std::vector<Valor>>& filas) override {
    Ejecuta("DROP TABLE IF EXISTS " + base + "." + tabla);
    std::string crea = "CREATE TABLE " + base + "." + tabla + " (";
    for (std::size_t i = 0; i < columnas.size(); ++i) crea += (i ? ", " : "") + columnas[i].declaracion;
    Ejecuta(crea + ") ENGINE=MyISAM DEFAULT CHARSET=latin1");
    for (const auto& f : filas) {
      std::string inserta = "INSERT INTO " + base + "." + tabla + " VALUES (";
      // Literals enter the SQL as they are, so a text value must bring its own quotes. With no
      // column list, they must follow the order of columnas: 1 and 'a' give VALUES (1, 'a').
      for (std::size_t i = 0; i < f.size(); ++i) inserta += (i ? ", " : "") + f[i].literal;
      Ejecuta(inserta + ")");
    }
  }

 private:
  // A statement without rows, on a connection of its own.
  void Ejecuta(const std::string& sentencia) {
    platform::ManejadorSql env = 0, cn = 0, st = 0;
    odbc_.SQLAllocHandle(platform::kSQL_HANDLE_ENV, 0, env);
    // ODBC wants the version set before a connection handle is allocated from the environment.
    odbc_.SQLSetEnvAttr(env, platform::kSQL_ATTR_ODBC_VERSION, platform::kSQL_OV_ODBC3);
    odbc_.SQLAllocHandle(platform::kSQL_HANDLE_DBC, env, cn);
    const std::string cadena =
        "DRIVER={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PORT=" + puerto_ + ";UID=root;PWD=;";
    if (platform::SqlBien(odbc_.SQLDriverConnect(cn, cadena))) {
      odbc_.SQLAllocHandle(platform::kSQL_HANDLE_STMT, cn, st);
      const std::int16_t r = odbc_.SQLExecDirect(st, sentencia);
      // EXPECT lets the function go on after a failure, so the handles below are still freed, from
      // statement to environment.
      EXPECT_TRUE(platform::SqlBien(r)) << sentencia;
      odbc_.SQLFreeHandle(platform::kSQL_HANDLE_STMT, st);
      odbc_.SQLDisconnect(cn);
    } else {
      ADD_FAILURE() << "no connection to the test server on port " << puerto_;
    }
    odbc_.SQLFreeHandle(platform::kSQL_HANDLE_DBC, cn);
    odbc_.SQLFreeHandle(platform::kSQL_HANDLE_ENV, env);
  }

  win32::BaseDatosWin32 odbc_;
  std::string puerto_;
  std::string libre_;
  std::vector<std::string> bases_;
};

}  // namespace

// Each call builds a new environment, which reads the port files again and belongs to the caller.
std::unique_ptr<EntornoBaseDatos> CreaEntornoBaseDatos() { return std::make_unique<EntornoWine>(); }

}  // namespace calverin::pruebas
