#include "migration/Migracion.h"

#include "migration/Carpetas.h"
#include "migration/OrigenesDatos.h"
#include "migration/RootRemoto.h"
#include "migration/Scripts.h"
#include "migration/Verificacion.h"

namespace calverin {

namespace {

// The program's actions.
class Migracion : public AccionesMigracion {
 public:
  bool CreaRespalda(const std::wstring& rutaBin) override { return calverin::CreaRespalda(rutaBin); }
  bool CreaRestaura() override { return calverin::CreaRestaura(); }
  bool VerificaRespaldo(frmCalverin& ventana) override { return calverin::VerificaRespaldo(ventana); }
  void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& clave) override {
    calverin::HabilitaRootRemoto(archivoIni, clave);
  }
  void RestauraCarpetas(frmCalverin& ventana) override { calverin::RestauraCarpetas(ventana); }
  void ConfiguraDSN() override { calverin::ConfiguraDSN(); }
};

}  // namespace

AccionesMigracion& MigracionDelPrograma() {
  static Migracion migracion;
  return migracion;
}

}  // namespace calverin
