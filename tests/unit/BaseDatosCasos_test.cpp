// The shared ODBC cases (unit/BaseDatosCasos.h) over the in-memory driver.
#include "unit/BaseDatosCasos.h"

#include <cctype>

#include "fakes/FakeBaseDatos.h"

namespace calverin::pruebas {
namespace {

// Adapts the in-memory ODBC fake to the environment the shared cases ask for: databases and tables
// set up here land in the same object that Odbc() hands out, so the code under test reads them
// back.
class EntornoFalso : public EntornoBaseDatos {
 public:
  platform::BaseDatos& Odbc() override { return odbc_; }
  std::string Puerto() const override { return odbc_.puerto; }
  std::string PuertoLibre() const override { return "3307"; }
  bool BajoWine() const override { return false; }  // the fake follows Windows
  void PonBase(const std::string& nombre, const std::vector<std::string>& tablas) override {
    odbc_.PonBase(nombre, tablas);
  }
  void PonTabla(const std::string& base, const std::string& tabla, const std::vector<Columna>& columnas,
                const std::vector<std::vector<Valor>>& filas) override {
    fakes::FakeBaseDatos::Contenido c;
    for (const Columna& col : columnas) {
      // (the name, and the type's word as SHOW COLUMNS gives it, in lower case)
      const std::size_t espacio = col.declaracion.find(' ');
      // For "id INT NOT NULL" the spaces at 2 and 6 give a length of 3, "INT"; with no second
      // space, npos makes the length huge and substr stops at the end.
      std::string tipo = col.declaracion.substr(espacio + 1, col.declaracion.find(' ', espacio + 1) - espacio - 1);
      // tolower is undefined for negative char values, hence the unsigned cast.
      for (auto& ch : tipo) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      c.columnas.push_back({col.declaracion.substr(0, espacio), col.tipoSql, tipo});
    }
    for (const auto& f : filas) {
      c.filas.emplace_back();
      for (const Valor& v : f) c.filas.back().push_back(v.bytes);
    }
    // The key is case-sensitive as spelt here, "base.tabla".
    odbc_.contenidos[base + "." + tabla] = c;
  }

 private:
  fakes::FakeBaseDatos odbc_;
};

}  // namespace

std::unique_ptr<EntornoBaseDatos> CreaEntornoBaseDatos() { return std::make_unique<EntornoFalso>(); }

}  // namespace calverin::pruebas
