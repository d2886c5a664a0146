#include "migration/BasesDD.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <optional>
#include <vector>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "migration/Digesto.h"
#include "migration/Verificacion.h"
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
    return ErrorEjecucion(numero, mensaje, nativo, estado);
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
  // (the record sets already gone leave the list: a table read in chunks runs
  // many statements on one connection)
  auto& registros = c_->registros;
  registros.erase(std::remove_if(registros.begin(), registros.end(), [](const auto& w) { return w.expired(); }),
                  registros.end());
  registros.push_back(r);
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

namespace {

// --- Reading a table in chunks -------------------------------------------------------------------
//
// Some drivers keep a statement's whole result in memory whatever the
// connection asks (MariaDB Connector/ODBC before 3.1.17 ignores the no-cache
// bit), so a table is read in chunks of a bounded size, each a statement of
// its own, and the driver never holds more than one chunk.

// The first chunk's rows; then as many rows as kBytesPorTrozo holds at the
// average size of the rows read so far, between kFilasMinimas and
// kFilasMaximas.
constexpr std::int64_t kFilasPrimerTrozo = 100;
constexpr std::int64_t kBytesPorTrozo = 8 * 1024 * 1024;
constexpr std::int64_t kFilasMinimas = 1;
constexpr std::int64_t kFilasMaximas = 100000;
// What a driver keeps beside each value of a row it holds (the value's place
// and length), counted with the value's bytes: a row of many short values or
// NULLs weighs more than its bytes.
constexpr std::int64_t kBytesPorValor = 8;

// The rows of the next chunk, from the bytes and rows read so far.
std::int64_t FilasDelTrozo(std::int64_t bytes, std::int64_t filas) {
  if (filas == 0) return kFilasPrimerTrozo;
  const std::int64_t media = std::max<std::int64_t>(1, bytes / filas);
  return std::clamp(kBytesPorTrozo / media, kFilasMinimas, kFilasMaximas);
}


// Every row of an executed statement to the receptor, its columns first; each
// value whole however long, in pieces of at most 64 KiB. A column of bytes
// (SQL_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY) is read as SQL_C_BINARY, its
// bytes as they are; any other as SQL_C_CHAR, which the ODBC reference
// defines as the value's text (numbers and dates as their digits) and the
// driver gives as the server sent it. trasFila runs after each row.
std::int64_t Transmite(EstadoRegistros& r, ReceptorValores& receptor, const std::function<void()>& trasFila) {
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
    if (trasFila) trasFila();
  }
  return filas;
}

// The rows of a short answer (SHOW KEYS, SHOW COLUMNS), each value by the
// lower-case name of its column, as text (NULL: absent).
class ReceptorTabla : public ReceptorValores {
 public:
  using Fila = std::map<std::wstring, std::wstring>;
  void Columnas(const std::vector<std::wstring>& nombres) override {
    for (const auto& n : nombres) nombres_.push_back(Minusculas(n));
  }
  void Bytes(const char* p, std::size_t n) override { valor_.append(p, n); }
  void FinValor() override {
    fila_[nombres_.at(columna_++)] = TextoOdbc(valor_);
    valor_.clear();
  }
  void Nulo() override { ++columna_; }
  void FinFila() override {
    filas.push_back(std::move(fila_));
    fila_.clear();
    columna_ = 0;
  }
  // The columns, in lower case.
  bool Tiene(const std::vector<std::wstring>& columnas) const {
    return std::all_of(columnas.begin(), columnas.end(), [&](const std::wstring& c) {
      return std::find(nombres_.begin(), nombres_.end(), c) != nombres_.end();
    });
  }
  std::vector<Fila> filas;

 private:
  std::vector<std::wstring> nombres_;
  std::size_t columna_ = 0;
  std::string valor_;
  Fila fila_;
};

// A column's type as SHOW COLUMNS gives it is an integer's: tinyint,
// smallint, mediumint, int, integer or bigint, with or without a display
// width, unsigned, zerofill.
bool TipoEntero(const std::wstring& tipo) {
  const std::wstring t = Minusculas(tipo);
  std::size_t i = 0;
  while (i < t.size() && t[i] >= L'a' && t[i] <= L'z') ++i;
  static const std::wstring kEnteros[] = {L"tinyint", L"smallint", L"mediumint", L"int", L"integer", L"bigint"};
  if (std::find(std::begin(kEnteros), std::end(kEnteros), t.substr(0, i)) == std::end(kEnteros)) return false;
  if (i < t.size() && t[i] == L'(') {
    const std::size_t cierra = t.find(L')', i);
    if (cierra == std::wstring::npos || cierra == i + 1) return false;
    for (std::size_t k = i + 1; k < cierra; ++k) {
      if (t[k] < L'0' || t[k] > L'9') return false;
    }
    i = cierra + 1;
  }
  for (const wchar_t* atributo : {L" unsigned", L" zerofill"}) {
    if (t.compare(i, std::wcslen(atributo), atributo) == 0) i += std::wcslen(atributo);
  }
  return i == t.size();
}

// An integer as the server sends it: an optional minus and digits, nothing
// else; the only text of the server's that goes into a statement.
bool TextoEntero(const std::string& v) {
  const std::size_t desde = !v.empty() && v[0] == '-' ? 1 : 0;
  return v.size() > desde && std::all_of(v.begin() + static_cast<std::ptrdiff_t>(desde), v.end(),
                                         [](char c) { return c >= '0' && c <= '9'; });
}

// The table's primary key, its columns in order (none: no primary key), and
// whether every one of them is an integer.
struct ClavePrimaria {
  std::vector<std::wstring> columnas;
  bool entera = false;
};

// Each chunk's values to the table's receptor, which sees the columns once
// and every row; the bytes read (kBytesPorValor beside each value) and the
// last row's key values, as the server sent them, kept for the next chunk.
class ReceptorTrozos : public ReceptorValores {
 public:
  ReceptorTrozos(ReceptorValores& destino, const std::wstring& tabla, const std::vector<std::wstring>& clave)
      : destino_(destino), tabla_(tabla), clave_(clave) {}

  void Columnas(const std::vector<std::wstring>& nombres) override {
    if (primero_) {
      // Where each column of the key stands in the result, by name.
      enClave_.assign(nombres.size(), -1);
      for (const auto& k : clave_) {
        const auto it = std::find_if(nombres.begin(), nombres.end(),
                                     [&](const std::wstring& n) { return Minusculas(n) == Minusculas(k); });
        if (it == nombres.end()) {
          throw ErrorEjecucion(13, L"La tabla '" + tabla_ + L"' no trae la columna '" + k +
                                       L"' de su clave primaria en sus filas.");
        }
        enClave_[static_cast<std::size_t>(it - nombres.begin())] = static_cast<int>(&k - clave_.data());
      }
      actual_.assign(clave_.size(), std::nullopt);
      ultima_ = actual_;
      nombres_ = nombres;
      primero_ = false;
      destino_.Columnas(nombres);
    } else if (nombres != nombres_) {
      throw ErrorEjecucion(13, L"La tabla '" + tabla_ + L"' cambi\u00f3 de columnas mientras se le\u00eda.");
    }
  }
  void Bytes(const char* p, std::size_t n) override {
    bytes_ += static_cast<std::int64_t>(n);
    const int k = enClave_[columna_];
    if (k >= 0) {
      auto& v = actual_[static_cast<std::size_t>(k)];
      if (!v) v.emplace();
      // (an integer has at most 20 digits and its sign: a longer value is
      // not one, kept as a text that is not one either)
      if (v->size() + n <= kLargoEntero) {
        v->append(p, n);
      } else {
        *v = "?";
      }
    }
    destino_.Bytes(p, n);
  }
  void FinValor() override {
    const int k = enClave_[columna_];
    if (k >= 0 && !actual_[static_cast<std::size_t>(k)]) actual_[static_cast<std::size_t>(k)].emplace();
    Sigue();
    destino_.FinValor();
  }
  void Nulo() override {
    Sigue();
    destino_.Nulo();
  }
  void FinFila() override {
    columna_ = 0;
    ultima_.swap(actual_);
    actual_.assign(clave_.size(), std::nullopt);
    destino_.FinFila();
  }

  std::int64_t BytesLeidos() const { return bytes_; }
  // The last row's key values, each checked to be an integer's text.
  std::vector<std::string> UltimaClave() const {
    std::vector<std::string> r;
    for (std::size_t k = 0; k < clave_.size(); ++k) {
      const auto& v = ultima_.at(k);
      if (!v || !TextoEntero(*v)) {
        throw ErrorEjecucion(13, L"La tabla '" + tabla_ + L"' no se pudo leer por partes: su clave primaria dio en "
                                     L"la columna '" + clave_[k] + L"' un valor que no es un n\u00famero entero.");
      }
      r.push_back(*v);
    }
    return r;
  }

 private:
  static constexpr std::size_t kLargoEntero = 21;
  void Sigue() {
    bytes_ += kBytesPorValor;
    ++columna_;
  }
  ReceptorValores& destino_;
  std::wstring tabla_;
  std::vector<std::wstring> clave_;
  bool primero_ = true;
  std::vector<std::wstring> nombres_;
  std::vector<int> enClave_;  // each column's place in the key, or -1
  std::size_t columna_ = 0;
  std::int64_t bytes_ = 0;
  std::vector<std::optional<std::string>> actual_, ultima_;  // key values (none: NULL)
};

}  // namespace

namespace {

std::wstring Ancho(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The rows after the key's last values, with no row constructor (an old
// server has none): (k1 > v1) OR (k1 = v1 AND k2 > v2) OR ...
std::wstring TrasClave(const std::vector<std::wstring>& columnas, const std::vector<std::string>& valores) {
  std::wstring r;
  for (std::size_t i = 0; i < columnas.size(); ++i) {
    if (i > 0) r += L" OR ";
    r += L"(";
    for (std::size_t j = 0; j < i; ++j) r += IdentificadorSql(columnas[j]) + L" = " + Ancho(valores[j]) + L" AND ";
    r += IdentificadorSql(columnas[i]) + L" > " + Ancho(valores[i]) + L")";
  }
  return r;
}

// A type as SHOW COLUMNS gives it, in the bytes of a CREATE TABLE (its
// characters are ASCII).
std::string TipoAscii(const std::wstring& tipo) {
  std::string r;
  for (wchar_t c : tipo) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

}  // namespace

std::wstring ColumnaDeLectura(const std::wstring& nombre, const std::wstring& tipo) {
  const std::string t = TipoAscii(tipo);
  const std::wstring columna = IdentificadorSql(nombre);
  if (AnchoMarcaTiempo(t) != 0) return L"DATE_FORMAT(" + columna + L",'%Y%m%d%H%i%s') AS " + columna;
  if (!FlotanteSimple(t)) return columna;
  return columna + L"+0 AS " + columna;
}

namespace {

// The select list of a table from its columns (SHOW COLUMNS, as far back as
// the servers of 4.0 answer): "*" when every column is read as itself.
std::wstring ListaDeLectura(std::vector<std::map<std::wstring, std::wstring>>& columnas) {
  std::wstring lista;
  bool propia = false;
  for (auto& f : columnas) {
    const std::wstring c = ColumnaDeLectura(f[L"field"], f[L"type"]);
    propia = propia || c != IdentificadorSql(f[L"field"]);
    lista += (lista.empty() ? L"" : L", ") + c;
  }
  return propia ? lista : L"*";
}

}  // namespace

namespace {

// What a driver that keeps a whole result holds beside each row (its values'
// places and lengths), counted with SHOW TABLE STATUS's bytes.
constexpr std::int64_t kBytesPorFilaGuardada = 64;

// The bytes a statement of the whole table would leave in a driver that
// keeps it, from "SHOW TABLE STATUS LIKE 'tabla'" (Data_length and Rows, by
// their names, which the servers of 4.0 and later share); none when the
// server does not tell (a view, a name the statement cannot carry whole, an
// answer of another shape). Only a name of letters, digits, "_" and "$"
// goes into the statement; a "_" there matches any character, so the row
// taken is the one of that very name.
template <typename Lee>
std::optional<std::int64_t> PesoDeTabla(const std::wstring& tabla, Lee& lee) {
  const bool simple = !tabla.empty() && std::all_of(tabla.begin(), tabla.end(), [](wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' || c == L'$';
  });
  if (!simple) return std::nullopt;
  ReceptorTabla estado;
  lee(L"SHOW TABLE STATUS LIKE '" + tabla + L"'", estado, {});
  if (!estado.Tiene({L"name", L"rows", L"data_length"})) return std::nullopt;
  // (NULL, or past any size a chunk is compared with: none)
  const auto numero = [](const std::wstring& t) -> std::optional<std::int64_t> {
    if (t.empty() || t.size() > 15 || !std::all_of(t.begin(), t.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
      return std::nullopt;
    }
    return std::stoll(t);
  };
  for (auto& f : estado.filas) {
    if (Minusculas(f[L"name"]) != Minusculas(tabla)) continue;
    const auto filas = numero(f[L"rows"]);
    const auto datos = numero(f[L"data_length"]);
    if (!filas || !datos) return std::nullopt;
    return *datos + *filas * kBytesPorFilaGuardada;
  }
  return std::nullopt;
}

}  // namespace

std::int64_t LeeValoresTabla(Conexion& cn, const std::wstring& tabla, ReceptorValores& receptor,
                             const AvisoFilas& aviso) {
  const std::wstring nombre = IdentificadorSql(tabla);
  // Every row of a statement to the receptor; its record set is closed
  // before the next statement runs (a streaming driver reads one at a time).
  auto lee = [&](const std::wstring& sentencia, ReceptorValores& r, const std::function<void()>& trasFila) {
    std::shared_ptr<EstadoRegistros> estado = cn.Execute(sentencia).r_;
    if (!estado || estado->stmt == 0) LanzaError(kErrorObjetoCerrado);  // a statement without rows
    return Transmite(*estado, r, trasFila);
  };
  auto sinColumnas = [&](const wchar_t* sentencia) {
    return ErrorEjecucion(13, L"La respuesta de " + std::wstring(sentencia) + L" de la tabla '" + tabla +
                                  L"' no trae las columnas de siempre: no se sabe c\u00f3mo leerla por partes.");
  };

  std::int64_t filas = 0;
  const std::function<void()> trasFila = [&] {
    ++filas;
    if (aviso && filas % kFilasPorAviso == 0) aviso(filas);
  };

  // A table that one chunk holds, by the server's own account of it, is read
  // in one statement: most tables are small, and two ordered chunks cost
  // them several times one plain SELECT (a sort on MyISAM). Any table whose
  // size the server does not tell is read in chunks.
  // The select list, from the table's columns (SHOW COLUMNS).
  auto leeColumnas = [&](ReceptorTabla& columnas) {
    lee(L"SHOW COLUMNS FROM " + nombre, columnas, {});
    if (!columnas.Tiene({L"field", L"type"}) || columnas.filas.empty()) throw sinColumnas(L"SHOW COLUMNS");
    return L"SELECT " + ListaDeLectura(columnas.filas) + L" FROM " + nombre;
  };
  if (const std::optional<std::int64_t> peso = PesoDeTabla(tabla, lee); peso && *peso <= kBytesPorTrozo) {
    ReceptorTabla columnas;
    lee(leeColumnas(columnas), receptor, trasFila);
    if (aviso) aviso(filas);
    return filas;
  }

  // The primary key: its columns in order (SHOW KEYS), and whether each is an
  // integer (SHOW COLUMNS). Both as far back as the servers of 4.0 answer.
  ClavePrimaria clave;
  std::wstring seleccion;
  {
    ReceptorTabla claves;
    lee(L"SHOW KEYS FROM " + nombre, claves, {});
    if (!claves.Tiene({L"key_name", L"seq_in_index", L"column_name"})) throw sinColumnas(L"SHOW KEYS");
    std::vector<std::pair<std::int64_t, std::wstring>> partes;
    for (auto& f : claves.filas) {
      if (f[L"key_name"] == L"PRIMARY") partes.emplace_back(CuentaSql(f[L"seq_in_index"]), f[L"column_name"]);
    }
    std::sort(partes.begin(), partes.end());
    for (auto& p : partes) clave.columnas.push_back(p.second);

    ReceptorTabla columnas;
    seleccion = leeColumnas(columnas);
    clave.entera = !clave.columnas.empty() &&
                   std::all_of(clave.columnas.begin(), clave.columnas.end(), [&](const std::wstring& k) {
                     return std::any_of(columnas.filas.begin(), columnas.filas.end(), [&](ReceptorTabla::Fila& f) {
                       return Minusculas(f[L"field"]) == Minusculas(k) && TipoEntero(f[L"type"]);
                     });
                   });
  }

  std::wstring orden;
  for (const auto& k : clave.columnas) orden += (orden.empty() ? L" ORDER BY " : L", ") + IdentificadorSql(k);

  // Two ways through the table:
  //  - an integer key: each chunk starts after the last key read (keyset),
  //    each statement as cheap as the first;
  //  - any other table: each chunk at the rows read so far (LIMIT offset,
  //    n), ordered by the primary key when there is one, in the server's own
  //    order when there is none. The server walks past the rows it skips, so
  //    a huge table without a key costs time that grows with its square.
  //    That is sound for a digest even if the order is not fixed: a row that
  //    moved between two chunks is read twice or missed, and either changes
  //    the digest, so a table that changes under the reading can only give
  //    "distinct", never a false "equal".
  ReceptorTrozos trozos(receptor, tabla, clave.entera ? clave.columnas : std::vector<std::wstring>{});
  for (;;) {
    const std::int64_t pedidas = FilasDelTrozo(trozos.BytesLeidos(), filas);
    std::wstring sentencia = seleccion;
    if (clave.entera) {
      if (filas > 0) sentencia += L" WHERE " + TrasClave(clave.columnas, trozos.UltimaClave());
      sentencia += orden + L" LIMIT " + std::to_wstring(pedidas);
    } else {
      sentencia += orden + L" LIMIT " + std::to_wstring(filas) + L", " + std::to_wstring(pedidas);
    }
    // A chunk with fewer rows than asked for is the table's last.
    if (lee(sentencia, trozos, trasFila) < pedidas) break;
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
