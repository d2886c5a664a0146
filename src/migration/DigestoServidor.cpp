#include "migration/DigestoServidor.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <utility>

#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "system/Intervalo.h"
#include "system/RutinasOdbc.h"

namespace calverin {

namespace {

// The row's first value (at most its first kLargo bytes), or NULL: what
// names a row of the server as an example.
struct PrimerValor {
  static constexpr std::size_t kLargo = 200;
  void Bytes(std::size_t columna, const char* p, std::size_t n) {
    if (columna == 0 && texto.size() < kLargo) texto.append(p, std::min(n, kLargo - texto.size()));
  }
  void Nulo(std::size_t columna) {
    if (columna == 0) nulo = true;
  }
  void Reinicia() {
    texto.clear();
    nulo = false;
  }
  std::string texto;
  bool nulo = false;
};

// The values of the reading into the digest, after a check of the columns;
// with the dump's definitions, the values of the columns the dump writes with
// less than the server keeps, taken at the dump's precision and counted.
class ReceptorDigesto : public ReceptorValores {
 public:
  ReceptorDigesto(const std::wstring& tabla, const std::vector<FormaNormal>& columnas,
                  const std::vector<std::string>& tipos = {})
      : tabla_(tabla), esperadas_(columnas.size()), digesto_(columnas) {
    for (std::size_t c = 0; c < tipos.size() && c < columnas.size(); ++c) {
      const int ancho = AnchoMarcaTiempo(tipos[c]);
      if (columnas[c] == FormaNormal::MarcaTiempo && ancho > 0 && ancho < 14) {
        perdidas_.push_back({c, ClaseHallazgo::MarcaIncompleta, ancho});
      } else if (columnas[c] == FormaNormal::Flotante && FlotanteSimple(tipos[c])) {
        perdidas_.push_back({c, ClaseHallazgo::FlotanteRedondeado, 0});
      }
    }
  }

  void Columnas(const std::vector<std::wstring>& nombres) override {
    nombres_ = nombres;
    if (esperadas_ != 0 && nombres.size() != esperadas_) {
      throw ErrorEjecucion(13, L"La tabla '" + tabla_ + L"' tiene " + std::to_wstring(nombres.size()) +
                                   L" columnas en el servidor y " + std::to_wstring(esperadas_) +
                                   L" en el respaldo.");
    }
  }
  void Bytes(const char* p, std::size_t n) override {
    primero_.Bytes(columna_, p, n);
    if (Actual() != nullptr && !largo_ && valor_.size() + n <= DigestoTabla::kLargoNormal) {
      valor_.append(p, n);
      return;
    }
    // (a value longer than any normal form reads goes as it is)
    if (!valor_.empty()) digesto_.Bytes(valor_.data(), valor_.size());
    valor_.clear();
    largo_ = true;
    digesto_.Bytes(p, n);
  }
  void FinValor() override {
    if (Perdida* q = Actual(); q != nullptr && !largo_) {
      const std::string v = Precision(*q, valor_);
      digesto_.Bytes(v.data(), v.size());
    }
    valor_.clear();
    largo_ = false;
    ++columna_;
    digesto_.FinValor();
  }
  void Nulo() override {
    primero_.Nulo(columna_);
    ++columna_;
    digesto_.Nulo();
  }
  void FinFila() override {
    for (Perdida& q : perdidas_) {
      if (!q.enFila) continue;
      q.enFila = false;
      if (q.valores++ == 0 && !nombres_.empty()) {
        q.ejemplo = nombres_[0] + (primero_.nulo ? std::wstring(L" = NULL") : L" = '" + TextoOdbc(primero_.texto) + L"'");
      }
    }
    primero_.Reinicia();
    columna_ = 0;
    digesto_.FinFila();
  }

  const Digesto& Resultado() const { return digesto_.Resultado(); }
  void PorColumna() { digesto_.PorColumna(true); }
  ValoresServidor Todo() const {
    ValoresServidor r;
    r.digesto = digesto_.Resultado();
    r.columnas = nombres_;
    r.digestosColumnas = digesto_.DigestosColumnas();
    // (a column of no row has the empty digest)
    r.digestosColumnas.resize(std::max(r.digestosColumnas.size(), nombres_.size()));
    for (const Perdida& q : perdidas_) {
      if (q.valores == 0) continue;
      Hallazgo h;
      h.clase = q.clase;
      h.tabla = tabla_;
      h.columna = q.columna < nombres_.size() ? nombres_[q.columna] : std::wstring();
      h.valores = q.valores;
      h.ejemplo = q.ejemplo;
      r.perdidas.push_back(std::move(h));
    }
    return r;
  }

 private:
  // A column whose values the dump writes with less than the server keeps.
  struct Perdida {
    std::size_t columna;
    ClaseHallazgo clase;
    int ancho;  // MarcaIncompleta: the TIMESTAMP's display width
    std::int64_t valores = 0;
    std::wstring ejemplo;
    bool enFila = false;  // the current row holds such a value
  };

  Perdida* Actual() {
    for (Perdida& q : perdidas_) {
      if (q.columna == columna_) return &q;
    }
    return nullptr;
  }

  // The value at the dump's precision, the row marked when the dump loses
  // part of it. A value neither form reads goes as it is (and differs).
  static std::string Precision(Perdida& q, const std::string& v) {
    std::string normal;
    if (q.clase == ClaseHallazgo::MarcaIncompleta) {
      if (!NormalizaValor(FormaNormal::MarcaTiempo, v.data(), v.size(), normal) || normal.size() != 14) return v;
      std::string recortada = RecortaMarcaTiempo(normal, q.ancho);
      q.enFila = q.enFila || recortada != normal;
      return recortada;
    }
    float entero = 0, redondeado = 0;
    if (NormalizaValor(FormaNormal::Flotante, v.data(), v.size(), normal) && LeeFlotante(v, entero) &&
        LeeFlotante(normal, redondeado)) {
      q.enFila = q.enFila || entero != redondeado;
    }
    return v;
  }
  static bool LeeFlotante(const std::string& texto, float& x) {
    const char* p = texto.data();
    const char* fin = p + texto.size();
    if (p != fin && *p == '+') ++p;
    const auto r = std::from_chars(p, fin, x, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == fin;
  }

  std::wstring tabla_;
  std::size_t esperadas_;
  DigestoTabla digesto_;
  std::vector<std::wstring> nombres_;
  std::vector<Perdida> perdidas_;
  std::size_t columna_ = 0;
  std::string valor_;       // the value being read, of a column of perdidas_
  bool largo_ = false;      // ... too long for a normal form: gone as it is
  PrimerValor primero_;
};

}  // namespace

namespace {

// Every row of the table through the receptor, the aviso told as they come.
void Lee(Conexion& cn, const std::wstring& tabla, ReceptorValores& receptor, const AvisoLectura& aviso) {
  if (aviso) aviso(tabla, 0);
  LeeValoresTabla(cn, tabla, receptor, [&](std::int64_t filas) {
    if (aviso) aviso(tabla, filas);
  });
}

// lee(cn) on a reading connection of its own to the database (streamed
// whatever config says), closed at the end. A connection that does not open
// raises why.
template <typename F>
auto EnConexionDeLectura(const ConfiguracionBdD& config, const std::wstring& base, F&& lee) {
  ConfiguracionBdD lectura = config;
  lectura.flujo = true;
  BasesDD bd(lectura);
  Conexion cn;
  struct Cierra {
    BasesDD& bd;
    Conexion& cn;
    ~Cierra() { bd.CierraBdD(cn); }
  } cierra{bd, cn};
  if (!bd.AbrirBdD(base, cn)) cn.Execute(L"SELECT 1");  // raises why it did not open
  return lee(cn);
}

}  // namespace

Digesto DigestoServidor(Conexion& cn, const std::wstring& tabla, const std::vector<FormaNormal>& columnas,
                        const AvisoLectura& aviso) {
  ReceptorDigesto receptor(tabla, columnas);
  Lee(cn, tabla, receptor, aviso);
  return receptor.Resultado();
}

Digesto DigestoServidor(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                        const std::vector<FormaNormal>& columnas, const AvisoLectura& aviso) {
  return EnConexionDeLectura(config, base, [&](Conexion& cn) { return DigestoServidor(cn, tabla, columnas, aviso); });
}

ValoresServidor ValoresDeServidor(Conexion& cn, const std::wstring& tabla, const std::vector<FormaNormal>& columnas,
                                  const std::vector<std::string>& tipos, const AvisoLectura& aviso) {
  ReceptorDigesto receptor(tabla, columnas, tipos);
  receptor.PorColumna();
  Lee(cn, tabla, receptor, aviso);
  return receptor.Todo();
}

ValoresServidor ValoresDeServidor(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                                  const std::vector<FormaNormal>& columnas, const std::vector<std::string>& tipos,
                                  const AvisoLectura& aviso) {
  return EnConexionDeLectura(config, base,
                             [&](Conexion& cn) { return ValoresDeServidor(cn, tabla, columnas, tipos, aviso); });
}

namespace {

struct HashDeFila {
  std::size_t operator()(const DigestoTabla::HashFila& h) const { return static_cast<std::size_t>(h.first ^ h.second); }
};

// Each row's hash and its first value, against the other side's rows.
class ReceptorAjena : public ReceptorValores {
 public:
  ReceptorAjena(const std::vector<FormaNormal>& columnas, const std::vector<DigestoTabla::HashFila>& filas)
      : digesto_(columnas) {
    digesto_.GuardaFilas(&ultima_);
    for (const auto& h : filas) ++restantes_[h];
  }
  void Bytes(const char* p, std::size_t n) override {
    primero_.Bytes(columna_, p, n);
    digesto_.Bytes(p, n);
  }
  void FinValor() override {
    ++columna_;
    digesto_.FinValor();
  }
  void Nulo() override {
    primero_.Nulo(columna_);
    ++columna_;
    digesto_.Nulo();
  }
  void FinFila() override {
    digesto_.FinFila();
    const auto r = restantes_.find(ultima_.back());
    if (r != restantes_.end() && r->second > 0) {
      --r->second;
    } else if (!resultado_.hallada) {
      resultado_.hallada = true;
      if (!primero_.nulo) resultado_.clave = primero_.texto;
    }
    ultima_.clear();
    primero_.Reinicia();
    columna_ = 0;
  }
  const FilaAjena& Resultado() const { return resultado_; }

 private:
  DigestoTabla digesto_;
  std::vector<DigestoTabla::HashFila> ultima_;
  std::unordered_map<DigestoTabla::HashFila, std::int64_t, HashDeFila> restantes_;
  std::size_t columna_ = 0;
  PrimerValor primero_;
  FilaAjena resultado_;
};

}  // namespace

FilaAjena BuscaFilaAjena(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                         const std::vector<FormaNormal>& columnas, const std::vector<DigestoTabla::HashFila>& filas,
                         const AvisoLectura& aviso) {
  return EnConexionDeLectura(config, base, [&](Conexion& cn) {
    ReceptorAjena receptor(columnas, filas);
    Lee(cn, tabla, receptor, aviso);
    return receptor.Resultado();
  });
}

AvisoLectura AvisoEnEstado(Progreso& progreso, const std::wstring& base) { return AvisoEnEstado(progreso, base, {}); }

AvisoLectura AvisoEnEstado(Progreso& progreso, const std::wstring& base, std::function<std::wstring()> resto) {
  struct Estado {
    std::wstring tabla;
    bool primera = true;
    Intervalo muestra{kCadaProgreso};
    Cesion cesion;
  };
  auto e = std::make_shared<Estado>();
  return [e, &progreso, base, resto = std::move(resto)](const std::wstring& tabla, std::int64_t filas) {
    const bool nueva = e->primera || tabla != e->tabla;
    if (nueva || e->muestra.Cumplido()) {
      Intenta([&] {
        if (nueva) {
          progreso.PonEstado(L"Tabla: " + base + L"." + tabla);
          progreso.FijaEncabezado();
        }
        if (!resto) {
          progreso.PonCuenta(FormatoMiles(filas));
        } else {
          const std::wstring r = resto();
          progreso.PonCuenta(FormatoMiles(filas) + L" filas" + (r.empty() ? L"" : L" \u00b7 " + r));
        }
      }, [](const ErrorEjecucion&) {});
      e->primera = false;
      e->tabla = tabla;
    }
    e->cesion.Cede();
  };
}

}  // namespace calverin
