#include "migration/Estimacion.h"

#include <algorithm>
#include <map>
#include <utility>

#include "migration/Verificacion.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/Intervalo.h"

namespace calverin {

void Estimacion::Anota(std::uint32_t ms, std::int64_t hechas, std::int64_t total) {
  if (!alguna_) {
    alguna_ = true;
    primera_ = ms;
  }
  // The clock wraps: only differences count.
  const std::int64_t t = static_cast<std::uint32_t>(ms - primera_);
  hechas_ = std::max<std::int64_t>(hechas, 0);
  total_ = total;
  muestras_.push_back({t, hechas_});
  // The last minute's measures, and the last one before it, where the
  // minute starts.
  while (muestras_.size() >= 2 && muestras_[1].ms <= t - static_cast<std::int64_t>(kVentanaRitmo)) {
    muestras_.pop_front();
  }
}

int Estimacion::Porcentaje() const {
  if (!alguna_ || total_ <= 0) return -1;
  if (hechas_ >= total_) return 99;
  // hechas_ < total_ <= 2^63: hechas_ * 100 may not fit; a tenth of the
  // total at a time does.
  const std::int64_t p = total_ > (INT64_MAX / 100) ? hechas_ / (total_ / 100) : hechas_ * 100 / total_;
  return static_cast<int>(std::min<std::int64_t>(p, 99));
}

std::optional<std::int64_t> Estimacion::SegundosRestantes() const {
  if (Porcentaje() < 0 || muestras_.size() < 2) return std::nullopt;
  const Muestra& desde = muestras_.front();
  const Muestra& hasta = muestras_.back();
  const std::int64_t lapso = hasta.ms - desde.ms;
  const std::int64_t avance = hasta.hechas - desde.hechas;
  if (hasta.ms < static_cast<std::int64_t>(kMinimoRitmo) || lapso <= 0 || avance <= 0) return std::nullopt;
  // A total passed is taken as 99 % done: a hundredth of it still to come.
  const std::int64_t total = std::max(total_, hechas_ + hechas_ / 99 + 1);
  const double quedan = static_cast<double>(total - hechas_);
  const double porMs = static_cast<double>(avance) / static_cast<double>(lapso);
  return static_cast<std::int64_t>(quedan / porMs / 1000.0 + 0.5);
}

std::wstring Estimacion::Texto() const {
  const int p = Porcentaje();
  if (p < 0) return L"";
  return TextoAvance(p, aproximada_, SegundosRestantes());
}

std::wstring TextoAvance(int porcentaje, bool aproximada, std::optional<std::int64_t> segundos) {
  std::wstring r = aproximada ? L"aprox. " : L"";
  r += std::to_wstring(porcentaje) + L" % \u00b7 ";
  if (!segundos) return r + L"calculando\u2026";
  const std::int64_t minutos = std::max<std::int64_t>(1, (*segundos + 30) / 60);
  return r + L"quedan unos " + FormatoMiles(minutos) + L" min";
}

void MuestraBarra(Progreso& progreso, const Estimacion& e) {
  const int p = e.Porcentaje();
  if (p >= 0) progreso.PonBarra(p);
}

void AvanceExacto::Anota(std::int64_t hechas) {
  hechas_ = hechas;
  estimacion_.Anota(platform::Sistema().reloj->GetTickCount(), hechas_, total_);
}

bool AvanceExacto::TocaMostrar() {
  const std::uint32_t ahora = platform::Sistema().reloj->GetTickCount();
  if (mostrado_ && static_cast<std::uint32_t>(ahora - cuando_) < kCadaProgreso) return false;
  mostrado_ = true;
  cuando_ = ahora;
  return true;
}

std::wstring TextoCopiados(const AvanceExacto& a) {
  const std::wstring avance = a.Estimado().Texto();
  if (avance.empty()) return L"";
  constexpr std::int64_t kMB = 1024 * 1024;
  return L"Copiados: " + FormatoMiles(a.Hechas() / kMB) + L" de " + FormatoMiles(a.Total() / kMB) + L" MB \u00b7 " +
         avance;
}

std::wstring TextoTablas(const AvanceExacto& a) {
  const std::wstring avance = a.Estimado().Texto();
  if (avance.empty()) return L"";
  return L"Tablas: " + FormatoMiles(a.Hechas()) + L" de " + FormatoMiles(a.Total()) + L" \u00b7 " + avance;
}

bool IniciaTarea(std::function<void()> trabajo) {
  platform::Tareas* tareas = platform::Sistema().tareas.Instalado();
  return tareas != nullptr && tareas->Inicia(std::move(trabajo));
}

namespace {

// A whole number in a server's text, or 0 (NULL, a view's empty status).
std::int64_t Numero(const std::wstring& t) {
  std::int64_t n = 0;
  for (wchar_t c : t) {
    if (c < L'0' || c > L'9') return 0;
    if (n > (INT64_MAX - 9) / 10) return n;
    n = n * 10 + (c - L'0');
  }
  return n;
}

// SHOW TABLE STATUS's Data_length: the sixth column of the old server's
// fifteen (Name, Type, Row_format, Rows, Avg_row_length, Data_length, ...),
// the seventh of the eighteen or more of later servers (Name, Engine,
// Version, Row_format, ...). Told by the column past the old server's last.
std::int64_t LongitudDatos(RecordSet& rs) {
  bool viejo = false;
  try {
    rs.Fields(15).Value();
  } catch (const ErrorEjecucion& e) {
    if (e.Numero() != kErrorElementoNoEncontrado) throw;
    viejo = true;
  }
  return Numero(rs.Fields(viejo ? 5 : 6).Value());
}

}  // namespace

std::optional<std::int64_t> TamanoDatosServidor(const ConfiguracionBdD& config) {
  try {
    BasesDD bdd(config);
    Conexion cn;
    if (!bdd.AbrirBdD(L"mysql", cn)) return std::nullopt;
    std::int64_t suma = 0;
    for (const std::wstring& base : PrimeraColumna(cn, L"SHOW DATABASES")) {
      if (base == L"information_schema" || base == L"performance_schema") continue;
      try {
        RecordSet rs = cn.Execute(L"SHOW TABLE STATUS FROM " + IdentificadorSql(base));
        for (; !rs.Eof(); rs.MoveNext()) suma += LongitudDatos(rs);
      } catch (const ErrorEjecucion&) {
        // That database adds nothing: the total is a guess anyway.
      }
    }
    bdd.CierraBdD(cn);
    return suma;
  } catch (const ErrorEjecucion&) {
    return std::nullopt;
  }
}

const wchar_t* const kSentenciaFilasNuevo =
    L"SELECT CONCAT(TABLE_SCHEMA, CHAR(1), TABLE_NAME, CHAR(1), IFNULL(TABLE_ROWS, 0), CHAR(1), IFNULL(ENGINE, '')) "
    L"FROM information_schema.TABLES WHERE TABLE_SCHEMA NOT IN ('mysql', 'information_schema', "
    L"'performance_schema')";

FilasRestauradas FilasARestaurar(const std::vector<FilasTabla>& filas) {
  FilasRestauradas r;
  for (const FilasTabla& t : filas) r.total += t.respaldo;
  return r;
}

std::optional<FilasRestauradas> FilasEnServidorNuevo(const ConfiguracionBdD& config,
                                                     const std::vector<FilasTabla>& filas) {
  FilasRestauradas r = FilasARestaurar(filas);
  try {
    BasesDD bdd(config);
    Conexion cn;
    if (!bdd.AbrirBdD(L"information_schema", cn)) return std::nullopt;
    const std::vector<std::wstring> lineas = PrimeraColumna(cn, kSentenciaFilasNuevo);
    bdd.CierraBdD(cn);
    // Each table of the server (its fields apart by a character that no name
    // holds): its rows and its engine, by its name in
    // lower case (the server on Windows takes names in any case).
    std::map<std::pair<std::wstring, std::wstring>, std::pair<std::int64_t, std::wstring>> servidor;
    for (const std::wstring& l : lineas) {
      const auto a = l.find(L'\x01');
      const auto b = a == std::wstring::npos ? a : l.find(L'\x01', a + 1);
      const auto c = b == std::wstring::npos ? b : l.find(L'\x01', b + 1);
      if (c == std::wstring::npos) continue;
      servidor[{Minusculas(l.substr(0, a)), Minusculas(l.substr(a + 1, b - a - 1))}] = {
          Numero(l.substr(b + 1, c - b - 1)), Mayusculas(l.substr(c + 1))};
    }
    for (const FilasTabla& t : filas) {
      const auto it = servidor.find({Minusculas(t.base), Minusculas(t.tabla)});
      if (it == servidor.end()) continue;  // not restored yet
      r.hechas += std::min(it->second.first, t.respaldo);
      if (it->second.second != L"MYISAM" && it->second.second != L"ARIA") r.aproximada = true;
    }
    return r;
  } catch (const ErrorEjecucion&) {
    return std::nullopt;
  }
}

}  // namespace calverin
