// The ODBC installer in memory: the drivers installed, the user data sources
// their setups made, and every call received.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/InstaladorOdbc.h"

namespace calverin::fakes {

class FakeInstaladorOdbc : public platform::InstaladorOdbc {
 public:
  struct Llamada {
    platform::VentanaSO padre;
    std::uint16_t pedido;
    std::string controlador;
    std::string atributos;  // the block as received, NULs and all
    bool operator==(const Llamada& o) const {
      return padre == o.padre && pedido == o.pedido && controlador == o.controlador && atributos == o.atributos;
    }
  };
  struct OrigenDatos {
    std::string controlador;
    std::map<std::string, std::string> atributos;  // keyword -> value, but the name
    bool operator==(const OrigenDatos& o) const { return controlador == o.controlador && atributos == o.atributos; }
  };

  // Drivers whose setup is registered, by name. None on a fresh machine.
  std::set<std::string> controladores;
  // User data sources, by name (names compare without regard to case, as in
  // the registry where a setup keeps them; the first spelling is kept).
  std::map<std::string, OrigenDatos> origenesUsuario;
  std::vector<Llamada> llamadas;
  // The next call fails, whatever it asks, and changes nothing.
  bool fallaSiguiente = false;

  // Remove (3): the data source named by DSN= must exist for the driver's
  // setup to remove it. Add (1): the driver must be installed; the block's
  // attributes are written over those of a data source of that name, if
  // there is one (only a removal clears the former ones). A block that does
  // not end with its empty entry, or names no DSN, fails; other requests fail.
  bool SQLConfigDataSource(platform::VentanaSO padre, std::uint16_t pedido, const std::string& controlador,
                           const std::string& atributos) override;

  // The drivers' names in the list's order (a std::set's: by their bytes),
  // unless listaControladores is set: then those bytes, as they are. False
  // when fallaLista.
  bool SQLGetInstalledDrivers(std::string& lista) override;
  std::optional<std::string> listaControladores;
  bool fallaLista = false;
  // The records of the last failed SQLConfigDataSource, as Microsoft's ODBC
  // reference lists them for it ("SQLConfigDataSource Function",
  // Diagnostics): a driver whose information is not in the registry gives
  // ODBC_ERROR_COMPONENT_NOT_FOUND (6) (Wine's odbccp32 gives the same), the
  // driver's setup refusing the request (ConfigDSN failed) gives
  // ODBC_ERROR_REQUEST_FAILED (11); a failure asked for by fallaSiguiente
  // gives errorSiguiente. Every call clears the former ones.
  std::int16_t SQLInstallerError(std::uint16_t numero, std::uint32_t& codigo, std::string& mensaje) override;
  struct ErrorInstalador {
    std::uint32_t codigo;
    std::string mensaje;
  };
  std::vector<ErrorInstalador> errorSiguiente;
  // Data sources (by the name given) whose addition the driver's setup
  // refuses, leaving these records (none: the installer keeps none).
  std::set<std::string> rechazados;
  std::vector<ErrorInstalador> erroresRechazo = {{11, "ConfigDSN failed"}};

  // The data source of that name, whatever its case; null when there is none.
  const OrigenDatos* Origen(const std::string& nombre) const;

 private:
  bool Configura(std::uint16_t pedido, const std::string& controlador, const std::string& atributos);
  std::vector<ErrorInstalador> errores_;
};

}  // namespace calverin::fakes
