/*
 * Keeps a set of user data sources that requests add to or remove from, and the error records that
 * a failed request leaves. SQLConfigDataSource applies the failures a test asked for first and
 * then hands the block to Configura, which parses it whole before it changes origenesUsuario.
 * SQLInstallerError then reads errores_, which the next request clears.
 */
#include "fakes/FakeInstaladorOdbc.h"

#include <utility>

#include "fakes/MayusculasAnsi.h"

namespace calverin::fakes {

namespace {

// The entries of a block "k=v\0k=v\0\0"; false when the block does not end
// with its empty entry (the installer would read past it).
bool Entradas(const std::string& bloque, std::vector<std::string>& entradas) {
  std::size_t i = 0;
  // "DSN=a\0\0" gives the entry "DSN=a" and then finds the empty one at 6, which ends it; an empty
  // block or "DSN=a\0" runs out first and fails.
  while (i < bloque.size()) {
    const std::size_t fin = bloque.find('\0', i);
    if (fin == std::string::npos) return false;
    if (fin == i) return true;  // the empty entry ends the block
    entradas.push_back(bloque.substr(i, fin - i));
    i = fin + 1;
  }
  return false;
}

}  // namespace

// The pointer holds until that data source is removed, as a std::map does not move its elements.
const FakeInstaladorOdbc::OrigenDatos* FakeInstaladorOdbc::Origen(const std::string& nombre) const {
  for (const auto& [n, o] : origenesUsuario) {
    if (MayusculasAnsi(n) == MayusculasAnsi(nombre)) return &o;
  }
  return nullptr;
}

bool FakeInstaladorOdbc::SQLGetInstalledDrivers(std::string& lista) {
  if (fallaLista) return false;
  if (listaControladores) {
    lista = *listaControladores;
    return true;
  }
  lista.clear();
  // Adding '\0' as a char keeps the NUL: drivers A and B give "A\0B\0\0", and no drivers a single
  // NUL.
  for (const std::string& c : controladores) lista += c + '\0';
  lista += '\0';
  return true;
}

std::int16_t FakeInstaladorOdbc::SQLInstallerError(std::uint16_t numero, std::uint32_t& codigo,
                                                   std::string& mensaje) {
  // Records count from 1, so a caller can ask for 1, 2, 3 until it gets no data.
  if (numero < 1 || numero > errores_.size()) return platform::kSQL_NO_DATA_INSTALADOR;
  codigo = errores_[numero - 1].codigo;
  mensaje = errores_[numero - 1].mensaje;
  return 0;  // SQL_SUCCESS
}

bool FakeInstaladorOdbc::SQLConfigDataSource(platform::VentanaSO padre, std::uint16_t pedido,
                                             const std::string& controlador, const std::string& atributos) {
  llamadas.push_back({padre, pedido, controlador, atributos});
  errores_.clear();
  // Spent by one call, and looked at before the driver, so even a request for an unknown driver
  // gets errorSiguiente.
  if (fallaSiguiente) {
    fallaSiguiente = false;
    errores_ = errorSiguiente;
    return false;
  }
  if (controladores.count(controlador) == 0) {
    // No setup to hand the request to.
    errores_ = {{6, "Component not found in the registry"}};
    return false;
  }
  if (pedido == platform::kODBC_ADD_DSN) {
    for (const std::string& nombre : rechazados) {
      // The closing NUL makes the whole name match: a refused "ab" does not stop "DSN=abc". The
      // DSN entry must come first in the block, in this same case.
      if (atributos.rfind("DSN=" + nombre + '\0', 0) == 0) {
        errores_ = erroresRechazo;
        return false;
      }
    }
  }
  if (!Configura(pedido, controlador, atributos)) {
    errores_ = {{11, "ConfigDSN failed"}};
    return false;
  }
  return true;
}

bool FakeInstaladorOdbc::Configura(std::uint16_t pedido, const std::string& controlador,
                                   const std::string& atributos) {
  if (pedido != platform::kODBC_ADD_DSN && pedido != platform::kODBC_REMOVE_DSN) return false;

  std::vector<std::string> entradas;
  if (!Entradas(atributos, entradas)) return false;
  std::string nombre;
  bool hayNombre = false;
  std::map<std::string, std::string> valores;
  for (const auto& e : entradas) {
    const std::size_t igual = e.find('=');
    if (igual == std::string::npos) return false;
    const std::string clave = e.substr(0, igual);
    const std::string valor = e.substr(igual + 1);
    if (MayusculasAnsi(clave) == "DSN") {
      nombre = valor;
      hayNombre = true;
    } else {
      // Keywords other than DSN keep their case, so "Server" and "SERVER" are two attributes; of
      // two spelled alike the last wins.
      valores[clave] = valor;
    }
  }
  if (!hayNombre || nombre.empty()) return false;

  // The map orders names by their bytes, so finding one in another case takes a scan.
  auto existente = origenesUsuario.end();
  for (auto it = origenesUsuario.begin(); it != origenesUsuario.end(); ++it) {
    if (MayusculasAnsi(it->first) == MayusculasAnsi(nombre)) existente = it;
  }
  if (pedido == platform::kODBC_REMOVE_DSN) {
    if (existente == origenesUsuario.end()) return false;
    origenesUsuario.erase(existente);
    return true;
  }
  OrigenDatos& origen = existente == origenesUsuario.end() ? origenesUsuario[nombre] : existente->second;
  origen.controlador = controlador;
  // Merges: A=1, B=2 followed by an addition with B=3 leaves A=1, B=3.
  for (auto& [clave, valor] : valores) origen.atributos[clave] = std::move(valor);
  return true;
}

}  // namespace calverin::fakes
