// The shared ODBC cases (unit/BaseDatosCasos.h) over the in-memory driver.
#include "unit/BaseDatosCasos.h"

#include "fakes/FakeBaseDatos.h"

namespace calverin::pruebas {
namespace {

class EntornoFalso : public EntornoBaseDatos {
 public:
  platform::BaseDatos& Odbc() override { return odbc_; }
  std::string Puerto() const override { return odbc_.puerto; }
  std::string PuertoLibre() const override { return "3307"; }
  bool BajoWine() const override { return false; }  // the fake follows Windows
  void PonBase(const std::string& nombre, const std::vector<std::string>& tablas) override {
    odbc_.PonBase(nombre, tablas);
  }

 private:
  fakes::FakeBaseDatos odbc_;
};

}  // namespace

std::unique_ptr<EntornoBaseDatos> CreaEntornoBaseDatos() { return std::make_unique<EntornoFalso>(); }

}  // namespace calverin::pruebas
