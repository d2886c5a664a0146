// The shared process cases (unit/ProcesosCasos.h) over the in-memory
// processes and their clock.
#include "unit/ProcesosCasos.h"

#include "fakes/FakeProcesos.h"
#include "fakes/FakeReloj.h"

namespace calverin::pruebas {
namespace {

class EntornoFalso : public EntornoProcesos {
 public:
  platform::Procesos& Procesos() override { return procesos_; }
  std::string Carpeta() const override { return "C:\\Archivos de programa\\Calverin Casos"; }
  std::string PonPrograma(const std::string& nombre, const std::string& titulo, std::uint32_t ms,
                          std::uint32_t codigoSalida) override {
    procesos_.AgregaPrograma(Carpeta() + "\\" + nombre, ms, codigoSalida);
    if (!titulo.empty()) procesos_.AgregaVentana(titulo, reloj_.Ahora(), reloj_.Ahora() + ms);
    return "/x";
  }
  bool Espera(const std::function<bool()>& condicion, std::uint32_t limite) override {
    for (std::uint32_t t = 0; t < limite; t += 50) {
      if (condicion()) return true;
      reloj_.Avanza(50);
    }
    return condicion();
  }
  void LlegaMensaje() override { reloj_.LlegaMensaje(reloj_.Ahora()); }
  void AtiendeMensajes() override { reloj_.Cede(); }

 private:
  fakes::FakeReloj reloj_;
  fakes::FakeProcesos procesos_{reloj_};
};

}  // namespace

std::unique_ptr<EntornoProcesos> CreaEntornoProcesos() { return std::make_unique<EntornoFalso>(); }

}  // namespace calverin::pruebas
