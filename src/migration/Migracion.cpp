/*
 * Adapts the step runners' interface to the free functions that do the work. Each override hands
 * its arguments on as they came, references included, so what a function writes into archivoIni or
 * estado reaches the caller directly. The class holds no state, and ServidorQueResponde keeps the
 * base class's own reading.
 */
#include "migration/Migracion.h"

#include "migration/Carpetas.h"
#include "migration/OrigenesDatos.h"
#include "migration/Restauracion.h"
#include "migration/RootRemoto.h"
#include "migration/Scripts.h"
#include "migration/Verificacion.h"

namespace calverin {

namespace {

// The program's actions.
class Migracion : public AccionesMigracion {
 public:
  // The calverin:: qualifier matters here and below: the bare name would find this method first,
  // and it would call itself without end.
  bool CreaRespalda(const std::wstring& rutaBin) override { return calverin::CreaRespalda(rutaBin); }
  bool CreaRestaura() override { return calverin::CreaRestaura(); }
  bool VerificaRespaldo(std::wstring& archivoIni, EstadoVerificacion& estado, Progreso& progreso) override {
    return calverin::VerificaRespaldo(archivoIni, estado, progreso);
  }
  void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& hashClave) override {
    calverin::HabilitaRootRemoto(archivoIni, hashClave);
  }
  bool RestauraCarpetas(const std::wstring& rutaBin, Progreso& progreso) override {
    return calverin::RestauraCarpetas(rutaBin, progreso);
  }
  ResultadoDSN ConfiguraDSN() override { return calverin::ConfiguraDSN(); }
  bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso) override {
    return calverin::CompruebaRestauracion(archivoIni, progreso);
  }
  ExamenRestauracion ExaminaRestauracion(std::wstring& archivoIni) override {
    return calverin::ExaminaRestauracion(archivoIni);
  }
  Descarte PruebaDescarte(std::wstring& archivoIni) override { return calverin::PruebaDescarte(archivoIni); }
  bool DescartaRestauracion(std::wstring& archivoIni, const std::vector<std::wstring>& bases) override {
    return calverin::DescartaRestauracion(archivoIni, bases);
  }
};

}  // namespace

AccionesMigracion& MigracionDelPrograma() {
  // Built on the first call and kept until the program ends, so callers may hold the reference but
  // must not delete it.
  static Migracion migracion;
  return migracion;
}

}  // namespace calverin
