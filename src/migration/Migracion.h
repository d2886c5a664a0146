// What the steps do to the databases, the data sources and the application's
// folders, as the step runners call it. The window holds one of these; the
// program uses the real one, tests may hang their own.
#pragma once
#include <string>
#include <vector>

#include "migration/IdentidadServidor.h"
#include "migration/OrigenesDatos.h"
#include "migration/Restauracion.h"

namespace calverin {

class Progreso;
struct EstadoVerificacion;

class AccionesMigracion {
 public:
  virtual ~AccionesMigracion() = default;
  // Writes "respalda.bat" into the program's folder; false when the folder
  // value was refused (the user has been told, nothing was written).
  virtual bool CreaRespalda(const std::wstring& rutaBin) = 0;
  // Writes "restaura.bat" into the program's folder; false as above.
  virtual bool CreaRestaura() = 0;
  // Checks the dump against the live server; false when a database is missing
  // from it, and then the settings file archivoIni is left in manual mode at
  // step 0. Sets estado.HayAlertas when a table is missing.
  virtual bool VerificaRespaldo(std::wstring& archivoIni, EstadoVerificacion& estado, Progreso& progreso) = 0;
  // Lets the root account log in from the other machines with the password
  // whose server hash is hashClave (the server's connection settings in
  // archivoIni).
  virtual void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& hashClave) = 0;
  // Copies the report and image folders from the old server's data folder
  // (found from rutaBin, the old client tools' folder) into the new one's.
  // False when the old data folder is not there: nothing was copied.
  virtual bool RestauraCarpetas(const std::wstring& rutaBin, Progreso& progreso) = 0;
  // Re-creates the two ODBC data sources, after looking for their driver.
  virtual ResultadoDSN ConfiguraDSN() = 0;
  // After the restore: true when every table the verification counted holds
  // the dump's rows on the new server; otherwise the differences are in
  // "Errores de la restauración.txt".
  virtual bool CompruebaRestauracion(std::wstring& archivoIni, Progreso& progreso) = 0;
  // Before the restore: where the new server stands against the counts;
  // whether the databases a restore of ours broke off may be dropped (with
  // the proof against the counts); and those databases dropped.
  virtual ExamenRestauracion ExaminaRestauracion(std::wstring& archivoIni) = 0;
  virtual Descarte PruebaDescarte(std::wstring& archivoIni) = 0;
  virtual bool DescartaRestauracion(std::wstring& archivoIni, const std::vector<std::wstring>& bases) = 0;
  // The server that answers through the settings file's connection: its
  // version and data folder. Raises why it cannot be read. (The program's
  // own reading unless an implementation hangs another.)
  virtual IdentidadServidor ServidorQueResponde(std::wstring& archivoIni) {
    return IdentidadDelServidor(archivoIni);
  }
};

// The program's own actions.
AccionesMigracion& MigracionDelPrograma();

}  // namespace calverin
