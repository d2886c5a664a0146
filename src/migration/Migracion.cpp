#include "migration/Migracion.h"

namespace calverin {

namespace {

// The program's actions. The database work comes in with the server
// connection; until then the verification finds nothing it can vouch for, so
// a run stops before anything is uninstalled.
class Migracion : public AccionesMigracion {
 public:
  void CreaRespalda(const std::wstring&) override {}
  void CreaRestaura() override {}
  bool VerificaRespaldo(frmCalverin&) override { return false; }
  void HabilitaRootRemoto() override {}
  void RestauraCarpetas(frmCalverin&) override {}
  void ConfiguraDSN() override {}
};

}  // namespace

AccionesMigracion& MigracionDelPrograma() {
  static Migracion migracion;
  return migracion;
}

}  // namespace calverin
