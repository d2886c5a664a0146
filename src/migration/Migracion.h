// What the steps do to the databases, the data sources and the application's
// folders, as the step runners call it. The window holds one of these; the
// program uses the real one, tests may hang their own.
#pragma once
#include <string>

namespace calverin {

class frmCalverin;

class AccionesMigracion {
 public:
  virtual ~AccionesMigracion() = default;
  // Writes "respalda.bat" into the program's folder; false when the folder
  // value was refused (the user has been told, nothing was written).
  virtual bool CreaRespalda(const std::wstring& rutaBin) = 0;
  // Writes "restaura.bat" into the program's folder; false as above.
  virtual bool CreaRestaura() = 0;
  // Checks the dump against the live server; false when a database is missing
  // from it. Sets the window's HayAlertas when a table is missing.
  virtual bool VerificaRespaldo(frmCalverin& ventana) = 0;
  // Lets the root account log in from the other machines with the password
  // (the server's connection settings in archivoIni).
  virtual void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& clave) = 0;
  // Copies the report and image folders into the new server's data folder.
  virtual void RestauraCarpetas(frmCalverin& ventana) = 0;
  // Re-creates the two ODBC data sources.
  virtual void ConfiguraDSN() = 0;
};

// The program's own actions.
AccionesMigracion& MigracionDelPrograma();

}  // namespace calverin
