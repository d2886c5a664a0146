#include "migration/BasesDD.h"

#include <map>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/RutinasIni.h"

namespace calverin {

using platform::ManejadorSql;
using platform::SqlBien;

namespace {

platform::BaseDatos& Odbc() { return *platform::Sistema().baseDatos; }
std::string AAnsi(const std::wstring& t) { return platform::Sistema().paginaCodigos->AAnsi(t); }
std::wstring DeAnsi(const std::string& t) { return platform::Sistema().paginaCodigos->DeAnsi(t); }

// The message of the first diagnostic record of the handle, or the standard
// description of the number when there is none.
ErrorEjecucion ErrorDe(std::int32_t numero, std::int16_t tipo, ManejadorSql manejador) {
  std::string estado;
  std::string mensaje;
  std::int32_t nativo = 0;
  if (manejador != 0 && SqlBien(Odbc().SQLGetDiagRec(tipo, manejador, 1, estado, nativo, mensaje)) &&
      !mensaje.empty()) {
    return ErrorEjecucion(numero, DeAnsi(mensaje));
  }
  return ErrorEjecucion(numero, DescripcionError(numero));
}

std::string EstadoDe(std::int16_t tipo, ManejadorSql manejador) {
  std::string estado;
  std::string mensaje;
  std::int32_t nativo = 0;
  if (SqlBien(Odbc().SQLGetDiagRec(tipo, manejador, 1, estado, nativo, mensaje))) return estado;
  return std::string();
}

// A value of a connection string in braces, a "}" inside it doubled.
std::wstring EnLlaves(const std::wstring& v) {
  std::wstring r = L"{";
  for (wchar_t c : v) {
    r += c;
    if (c == L'}') r += L'}';
  }
  return r + L"}";
}

// A value of a connection string, in braces when it needs them.
std::wstring Valor(const std::wstring& v) {
  const bool llaves = v.find_first_of(L";{}=") != std::wstring::npos ||
                      (!v.empty() && (v.front() == L' ' || v.back() == L' '));
  return llaves ? EnLlaves(v) : v;
}

}  // namespace

namespace detalle {

// The ODBC environment, shared by the component and the connections it made.
struct Entorno {
  ManejadorSql h = 0;
  ~Entorno() {
    if (h != 0) Odbc().SQLFreeHandle(platform::kSQL_HANDLE_ENV, h);
  }
};

struct EstadoConexion {
  std::shared_ptr<Entorno> entorno;
  ManejadorSql dbc = 0;  // connected while not 0
  std::optional<ErrorEjecucion> fallo;  // why it did not open
  std::vector<std::weak_ptr<EstadoRegistros>> registros;

  void Cierra();
  ~EstadoConexion() { Cierra(); }
};

struct EstadoRegistros {
  enum class Posicion { Pendiente, Fila, Fin };

  std::shared_ptr<EstadoConexion> conexion;
  ManejadorSql stmt = 0;  // open while not 0
  std::int16_t columnas = 0;
  Posicion posicion = Posicion::Pendiente;
  std::map<std::int16_t, std::wstring> valores;  // of the current row, as read

  void Libera() {
    if (stmt != 0) Odbc().SQLFreeHandle(platform::kSQL_HANDLE_STMT, stmt);
    stmt = 0;
  }
  ~EstadoRegistros() { Libera(); }

  void CompruebaAbierto() const {
    if (stmt == 0) LanzaError(kErrorObjetoCerrado);
  }
  // Fetches the next row when the current one has been left.
  void Alcanza() {
    if (posicion != Posicion::Pendiente) return;
    valores.clear();
    const std::int16_t r = Odbc().SQLFetch(stmt);
    if (SqlBien(r)) {
      posicion = Posicion::Fila;
    } else {
      posicion = Posicion::Fin;
      if (r != platform::kSQL_NO_DATA) throw ErrorDe(kErrorConexion, platform::kSQL_HANDLE_STMT, stmt);
    }
  }
};

void EstadoConexion::Cierra() {
  for (auto& w : registros) {
    if (auto r = w.lock()) r->Libera();
  }
  registros.clear();
  if (dbc != 0) {
    Odbc().SQLDisconnect(dbc);
    Odbc().SQLFreeHandle(platform::kSQL_HANDLE_DBC, dbc);
    dbc = 0;
  }
}

}  // namespace detalle

using detalle::EstadoRegistros;

// --- Settings -----------------------------------------------------------------------------------

ConfiguracionBdD LeeConfiguracionBdD(std::wstring archivoIni) {
  ConfiguracionBdD c;
  auto lee = [&](const wchar_t* clave, std::wstring& destino) {
    const std::wstring v = RecortaEspacios(LeeIni(L"BaseDatos", clave, archivoIni));
    if (!v.empty()) destino = v;
  };
  lee(L"Controlador", c.controlador);
  lee(L"Servidor", c.servidor);
  lee(L"Puerto", c.puerto);
  return c;
}

std::wstring CadenaConexion(const ConfiguracionBdD& c, const std::wstring& base) {
  return L"DRIVER=" + EnLlaves(c.controlador) + L";SERVER=" + Valor(c.servidor) +
         L";PORT=" + Valor(c.puerto) + L";DATABASE=" + Valor(base) + L";UID=root;PWD=;";
}

// --- Record sets ----------------------------------------------------------------------------------

std::wstring Campo::Value() const {
  EstadoRegistros& r = *r_;
  r.CompruebaAbierto();
  r.Alcanza();
  if (r.posicion == EstadoRegistros::Posicion::Fin) LanzaError(kErrorSinRegistroActual);
  if (indice_ < 0 || indice_ >= r.columnas) LanzaError(kErrorElementoNoEncontrado);
  const auto leido = r.valores.find(indice_);
  if (leido != r.valores.end()) return leido->second;

  // The value in pieces, as long as the driver says there is more.
  std::string bytes;
  char trozo[256];
  for (;;) {
    std::intptr_t indicador = 0;
    const std::int16_t res = Odbc().SQLGetData(r.stmt, static_cast<std::uint16_t>(indice_ + 1),
                                               platform::kSQL_C_CHAR, trozo, sizeof trozo, indicador);
    if (res == platform::kSQL_NO_DATA) break;
    if (!SqlBien(res)) {
      if (EstadoDe(platform::kSQL_HANDLE_STMT, r.stmt) == "07009") LanzaError(kErrorElementoNoEncontrado);
      throw ErrorDe(kErrorConexion, platform::kSQL_HANDLE_STMT, r.stmt);
    }
    if (indicador == platform::kSQL_NULL_DATA) break;
    if (res == platform::kSQL_SUCCESS) {
      bytes.append(trozo, indicador >= 0 && indicador < static_cast<std::intptr_t>(sizeof trozo)
                              ? static_cast<std::size_t>(indicador)
                              : std::char_traits<char>::length(trozo));
      break;
    }
    bytes.append(trozo, sizeof trozo - 1);  // a full piece, less its NUL
  }
  return r.valores[indice_] = DeAnsi(bytes);
}

bool RecordSet::Eof() {
  if (!r_) LanzaError(kErrorObjetoCerrado);
  r_->CompruebaAbierto();
  r_->Alcanza();
  return r_->posicion == EstadoRegistros::Posicion::Fin;
}

Campo RecordSet::Fields(std::int16_t indice) {
  if (!r_) LanzaError(kErrorObjetoCerrado);
  r_->CompruebaAbierto();
  return Campo(r_, indice);
}

void RecordSet::MoveNext() {
  if (!r_) LanzaError(kErrorObjetoCerrado);
  r_->CompruebaAbierto();
  r_->Alcanza();
  if (r_->posicion == EstadoRegistros::Posicion::Fin) LanzaError(kErrorSinRegistroActual);
  r_->posicion = EstadoRegistros::Posicion::Pendiente;
}

// --- Connections ----------------------------------------------------------------------------------

bool Conexion::Abierta() const { return c_ && c_->dbc != 0; }

RecordSet Conexion::Execute(const std::wstring& sentencia) {
  if (!Abierta()) {
    if (c_ && c_->fallo) throw *c_->fallo;
    LanzaError(kErrorConexionNoValida);
  }
  auto r = std::make_shared<EstadoRegistros>();
  r->conexion = c_;
  if (!SqlBien(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_STMT, c_->dbc, r->stmt))) {
    r->stmt = 0;
    throw ErrorDe(kErrorConexion, platform::kSQL_HANDLE_DBC, c_->dbc);
  }
  // A statement may carry a password: its ANSI copy is wiped once sent.
  std::string texto = AAnsi(sentencia);
  const bool ejecutada = SqlBien(Odbc().SQLExecDirect(r->stmt, texto));
  BorraSecreto(texto);
  if (!ejecutada) {
    // The server's refusal of the command is -2147217900; a link that broke
    // on the way (SQLSTATE class 08) is a failure of the connection, as ADO
    // reports it, and no caller may take it for a refused command.
    const bool enlace = EstadoDe(platform::kSQL_HANDLE_STMT, r->stmt).rfind("08", 0) == 0;
    const ErrorEjecucion e = ErrorDe(enlace ? kErrorConexion : kErrorComando, platform::kSQL_HANDLE_STMT, r->stmt);
    r->Libera();
    throw e;
  }
  if (!SqlBien(Odbc().SQLNumResultCols(r->stmt, r->columnas)) || r->columnas <= 0) {
    r->Libera();  // no rows: a closed record set
  }
  c_->registros.push_back(r);
  return RecordSet(r);
}

// --- The component ----------------------------------------------------------------------------------

BasesDD::BasesDD(ConfiguracionBdD config) : config_(std::move(config)) {
  auto e = std::make_shared<detalle::Entorno>();
  if (!SqlBien(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_ENV, 0, e->h))) {
    e->h = 0;
    LanzaError(429);
  }
  if (!SqlBien(Odbc().SQLSetEnvAttr(e->h, platform::kSQL_ATTR_ODBC_VERSION, platform::kSQL_OV_ODBC3))) {
    LanzaError(429);
  }
  entorno_ = std::move(e);
}

bool BasesDD::AbrirBdD(const std::wstring& base, Conexion& conexion) {
  CierraBdD(conexion);
  auto c = std::make_shared<detalle::EstadoConexion>();
  c->entorno = entorno_;
  conexion.c_ = c;
  if (!SqlBien(Odbc().SQLAllocHandle(platform::kSQL_HANDLE_DBC, entorno_->h, c->dbc))) {
    c->dbc = 0;
    c->fallo = ErrorDe(kErrorConexion, platform::kSQL_HANDLE_ENV, entorno_->h);
    return false;
  }
  if (!SqlBien(Odbc().SQLDriverConnect(c->dbc, AAnsi(CadenaConexion(config_, base))))) {
    c->fallo = ErrorDe(kErrorConexion, platform::kSQL_HANDLE_DBC, c->dbc);
    Odbc().SQLFreeHandle(platform::kSQL_HANDLE_DBC, c->dbc);
    c->dbc = 0;
    return false;
  }
  return true;
}

void BasesDD::CierraBdD(Conexion& conexion) {
  if (conexion.c_) conexion.c_->Cierra();
  conexion.c_.reset();
}

void RecorreRegistros(RecordSet& rs, const std::function<bool()>& fila,
                      const std::function<void(const ErrorEjecucion&)>& avisa) {
  for (;;) {
    bool fin = false;
    const bool finSabido = Intenta([&] { fin = rs.Eof(); }, avisa);
    if (fin) return;
    if (!fila()) return;
    if (!Intenta([&] { rs.MoveNext(); }, avisa) && !finSabido) return;
  }
}

}  // namespace calverin
