#include "migration/DigestoServidor.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

#include "migration/Verificacion.h"
#include "platform/Error.h"
#include "system/Intervalo.h"

namespace calverin {

namespace {

// The values of the reading into the digest, after a check of the columns.
class ReceptorDigesto : public ReceptorValores {
 public:
  ReceptorDigesto(const std::wstring& tabla, const std::vector<FormaNormal>& columnas)
      : tabla_(tabla), esperadas_(columnas.size()), digesto_(columnas) {}

  void Columnas(const std::vector<std::wstring>& nombres) override {
    nombres_ = nombres;
    if (esperadas_ != 0 && nombres.size() != esperadas_) {
      throw ErrorEjecucion(13, L"La tabla '" + tabla_ + L"' tiene " + std::to_wstring(nombres.size()) +
                                   L" columnas en el servidor y " + std::to_wstring(esperadas_) +
                                   L" en el respaldo.");
    }
  }
  void Bytes(const char* p, std::size_t n) override { digesto_.Bytes(p, n); }
  void FinValor() override { digesto_.FinValor(); }
  void Nulo() override { digesto_.Nulo(); }
  void FinFila() override { digesto_.FinFila(); }

  const Digesto& Resultado() const { return digesto_.Resultado(); }
  void PorColumna() { digesto_.PorColumna(true); }
  ValoresServidor Todo() const {
    ValoresServidor r;
    r.digesto = digesto_.Resultado();
    r.columnas = nombres_;
    r.digestosColumnas = digesto_.DigestosColumnas();
    // (a column of no row has the empty digest)
    r.digestosColumnas.resize(std::max(r.digestosColumnas.size(), nombres_.size()));
    return r;
  }

 private:
  std::wstring tabla_;
  std::size_t esperadas_;
  DigestoTabla digesto_;
  std::vector<std::wstring> nombres_;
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
                                  const AvisoLectura& aviso) {
  ReceptorDigesto receptor(tabla, columnas);
  receptor.PorColumna();
  Lee(cn, tabla, receptor, aviso);
  return receptor.Todo();
}

ValoresServidor ValoresDeServidor(const ConfiguracionBdD& config, const std::wstring& base, const std::wstring& tabla,
                                  const std::vector<FormaNormal>& columnas, const AvisoLectura& aviso) {
  return EnConexionDeLectura(config, base,
                             [&](Conexion& cn) { return ValoresDeServidor(cn, tabla, columnas, aviso); });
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
    if (columna_ == 0 && primero_.size() < kLargoClave) primero_.append(p, std::min(n, kLargoClave - primero_.size()));
    digesto_.Bytes(p, n);
  }
  void FinValor() override {
    ++columna_;
    digesto_.FinValor();
  }
  void Nulo() override {
    if (columna_ == 0) nulo_ = true;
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
      if (!nulo_) resultado_.clave = primero_;
    }
    ultima_.clear();
    primero_.clear();
    nulo_ = false;
    columna_ = 0;
  }
  const FilaAjena& Resultado() const { return resultado_; }

 private:
  static constexpr std::size_t kLargoClave = 200;
  DigestoTabla digesto_;
  std::vector<DigestoTabla::HashFila> ultima_;
  std::unordered_map<DigestoTabla::HashFila, std::int64_t, HashDeFila> restantes_;
  std::size_t columna_ = 0;
  std::string primero_;
  bool nulo_ = false;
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
