#include "migration/BasesDD.h"

#include <map>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/RutinasIni.h"
#include "system/RutinasOdbc.h"

namespace calverin {

using platform::ManejadorSql;
using platform::SqlBien;

namespace {

platform::BaseDatos& Odbc() { return *platform::Sistema().baseDatos; }

// The message of the first diagnostic record of the handle, with the
// server's own number for it, or the standard description of the number when
// there is none.
ErrorEjecucion ErrorDe(std::int32_t numero, std::int16_t tipo, ManejadorSql manejador) {
  std::wstring estado;
  std::wstring mensaje;
  std::int32_t nativo = 0;
  if (manejador != 0 && SqlBien(DiagnosticoOdbc(tipo, manejador, 1, estado, nativo, mensaje)) && !mensaje.empty()) {
    return ErrorEjecucion(numero, mensaje, nativo);
  }
  return ErrorEjecucion(numero, DescripcionError(numero));
}

std::wstring EstadoDe(std::int16_t tipo, ManejadorSql manejador) {
  std::wstring estado;
  std::wstring mensaje;
  std::int32_t nativo = 0;
  if (SqlBien(DiagnosticoOdbc(tipo, manejador, 1, estado, nativo, mensaje))) return estado;
  return std::wstring();
}

// The text between the two marks, each closing mark inside it doubled.
std::wstring Entre(wchar_t abre, const std::wstring& v, wchar_t cierra) {
  std::wstring r(1, abre);
  for (wchar_t c : v) {
    r += c;
    if (c == cierra) r += cierra;
  }
  return r + cierra;
}

// A value of a connection string in braces, a "}" inside it doubled.
std::wstring EnLlaves(const std::wstring& v) { return Entre(L'{', v, L'}'); }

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
         L";PORT=" + Valor(c.puerto) + L";DATABASE=" + Valor(base) + L";UID=root;PWD=;" +
         (c.flujo ? kOpcionesFlujo : L"");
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
  std::wstring valor;
  if (!SqlBien(LeeTextoOdbc(r.stmt, static_cast<std::uint16_t>(indice_ + 1), valor))) {
    if (EstadoDe(platform::kSQL_HANDLE_STMT, r.stmt) == L"07009") LanzaError(kErrorElementoNoEncontrado);
    throw ErrorDe(kErrorConexion, platform::kSQL_HANDLE_STMT, r.stmt);
  }
  return r.valores[indice_] = valor;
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
  // A statement may carry a password: EjecutaOdbc wipes the copy it sends.
  const bool ejecutada = SqlBien(EjecutaOdbc(r->stmt, sentencia));
  if (!ejecutada) {
    // The server's refusal of the command is -2147217900; a link that broke
    // on the way (SQLSTATE class 08) is a failure of the connection, as ADO
    // reports it, and no caller may take it for a refused command.
    const bool enlace = EstadoDe(platform::kSQL_HANDLE_STMT, r->stmt).rfind(L"08", 0) == 0;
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
  if (!SqlBien(ConectaOdbc(c->dbc, CadenaConexion(config_, base)))) {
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

std::int64_t LeeValoresTabla(Conexion& cn, const std::wstring& tabla, ReceptorValores& receptor,
                             const AvisoFilas& aviso) {
  RecordSet rs = cn.Execute(L"SELECT * FROM " + IdentificadorSql(tabla));
  if (!rs.r_ || rs.r_->stmt == 0) LanzaError(kErrorObjetoCerrado);  // a statement without rows
  EstadoRegistros& r = *rs.r_;
  const ManejadorSql stmt = r.stmt;
  auto falla = [&] { throw ErrorDe(kErrorConexion, platform::kSQL_HANDLE_STMT, stmt); };

  // Each column's C type, from its SQL type.
  std::vector<std::int16_t> tiposC;
  std::vector<std::wstring> nombres;
  for (std::int16_t i = 1; i <= r.columnas; ++i) {
    std::wstring nombre;
    std::int16_t tipoSql = 0;
    if (!SqlBien(ColumnaOdbc(stmt, static_cast<std::uint16_t>(i), nombre, tipoSql))) falla();
    tiposC.push_back(platform::SqlBinario(tipoSql) ? platform::kSQL_C_BINARY : platform::kSQL_C_CHAR);
    nombres.push_back(nombre);
  }
  receptor.Columnas(nombres);

  constexpr std::intptr_t kTrozo = 64 * 1024;
  std::vector<char> bufer(static_cast<std::size_t>(kTrozo));
  std::int64_t filas = 0;
  for (;;) {
    const std::int16_t f = Odbc().SQLFetch(stmt);
    if (f == platform::kSQL_NO_DATA) break;
    if (!SqlBien(f)) falla();
    for (std::size_t c = 0; c < tiposC.size(); ++c) {
      const bool texto = tiposC[c] == platform::kSQL_C_CHAR;
      // Bytes a full piece holds: a text's piece ends with its NUL.
      const std::size_t lleno = static_cast<std::size_t>(kTrozo) - (texto ? 1 : 0);
      for (bool primero = true;; primero = false) {
        std::intptr_t indicador = 0;
        const std::int16_t g = Odbc().SQLGetData(stmt, static_cast<std::uint16_t>(c + 1), tiposC[c], bufer.data(),
                                                 kTrozo, indicador);
        if (g == platform::kSQL_NO_DATA && !primero) {  // the last piece was exactly full
          receptor.FinValor();
          break;
        }
        if (!SqlBien(g)) falla();
        if (indicador == platform::kSQL_NULL_DATA) {
          receptor.Nulo();
          break;
        }
        // The piece's bytes: the rest of the value when the indicator says it
        // fits, else a full buffer.
        const bool entero = indicador >= 0 && static_cast<std::size_t>(indicador) <= lleno;
        if (!entero && g == platform::kSQL_SUCCESS) falla();  // the driver gave a value it did not give
        receptor.Bytes(bufer.data(), entero ? static_cast<std::size_t>(indicador) : lleno);
        if (entero) {
          receptor.FinValor();
          break;
        }
      }
    }
    receptor.FinFila();
    ++filas;
    if (aviso && filas % kFilasPorAviso == 0) aviso(filas);
  }
  if (aviso) aviso(filas);
  return filas;
}

std::int64_t CuentaFilas(Conexion& cn, const std::wstring& tabla) {
  RecordSet rs = cn.Execute(L"SELECT COUNT(*) FROM " + IdentificadorSql(tabla));
  return CuentaSql(rs.Fields(0).Value());
}

std::vector<std::wstring> PrimeraColumna(Conexion& cn, const std::wstring& sentencia) {
  std::vector<std::wstring> r;
  RecordSet rs = cn.Execute(sentencia);
  for (; !rs.Eof(); rs.MoveNext()) r.push_back(rs.Fields(0).Value());
  return r;
}

std::wstring IdentificadorSql(const std::wstring& nombre) { return Entre(L'`', nombre, L'`'); }

std::int64_t CuentaSql(const std::wstring& texto) {
  if (texto.empty() || texto.size() > 18) LanzaError(13);
  std::int64_t n = 0;
  for (wchar_t c : texto) {
    if (c < L'0' || c > L'9') LanzaError(13);
    n = n * 10 + (c - L'0');
  }
  return n;
}

}  // namespace calverin
