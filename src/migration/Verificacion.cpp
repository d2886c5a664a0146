#include "migration/Verificacion.h"

#include <limits>
#include <optional>
#include <vector>

#include "migration/BasesDD.h"
#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/Cadenas.h"
#include "system/RutinasIni.h"
#include "wizard/frmCalverin.h"

namespace calverin {

using platform::Archivos;
using platform::Control;
using platform::Sistema;

namespace {

constexpr const wchar_t* kReporte = L"Errores del respaldo.txt";
constexpr const wchar_t* kRespaldo = L"RespaldoQMV.sql";
// The table-missing line stands at column 10.
constexpr const wchar_t* kSangria = L"         ";
// Bases counts its names in a 16-bit signed integer.
constexpr std::size_t kMaxBases = 32767;

platform::Ventana& Vent() { return *Sistema().ventana; }
Archivos& Fs() { return *Sistema().archivos; }
std::string AAnsi(const std::wstring& t) { return Sistema().paginaCodigos->AAnsi(t); }
std::wstring DeAnsi(const std::string& t) { return Sistema().paginaCodigos->DeAnsi(t); }

bool Contiene(const std::wstring& texto, const std::wstring& parte) { return texto.find(parte) != std::wstring::npos; }

// One more line read. Lineas is a 32-bit counter: past its top it overflows.
void SumaLinea(frmCalverin& f) {
  if (f.Lineas == std::numeric_limits<std::int32_t>::max()) LanzaError(6);
  ++f.Lineas;
}

// Every 500th line the caption shows the database (kept in the tag) and the
// count of lines read.
void MuestraLineas(frmCalverin& f) {
  if (f.Lineas % 500 != 0) return;
  Vent().PonTexto(Control::Label1, Vent().Etiqueta(Control::Label1) + L"\r\n" + FormatoMiles(f.Lineas));
}

bool Excluida(const std::wstring& base) {
  return base == L"actualizaciones" || base == L"mysql" || base == L"information_schema" || base == L"test" ||
         (base.size() >= 11 && base.compare(0, 11, L"temporalita") == 0);
}

// One run of the verification. Every operation that can fail runs through
// Intenta: its error is shown and the run goes on with the next operation, or
// where the operation is a test, with the branch that the error handling of
// the verification names for it.
class Verificacion {
 public:
  explicit Verificacion(frmCalverin& f) : f_(f) {}

  bool Ejecuta() {
    Intenta([&] { Vent().PonCursorEspera(true); });
    Intenta([&] { reporte_ = Fs().ArchivoLibre(); });
    Intenta([&] { Fs().Abre(reporte_, AAnsi(EnCarpetaPrograma(kReporte)), Archivos::Modo::Salida); });
    Intenta([&] { Vent().PonVisible(Control::Label1, true); });
    Intenta([&] { bdd_.emplace(LeeConfiguracionBdD(f_.ArchivoIni)); });
    Intenta([&] { conectado_ = Componente().AbrirBdD(L"mysql", cn_); });

    ListaBases();

    if (!bases_.empty()) {
      hayErrores_ = false;
      f_.HayAlertas = false;
      for (const std::wstring& base : bases_) VerificaBase(base);
    }

    Intenta([&] { Componente().CierraBdD(cn_); });
    Intenta([&] { Vent().PonCursorEspera(false); });
    bdd_.reset();
    Intenta([&] { Vent().PonVisible(Control::Label1, false); });

    const bool resultado = !hayErrores_;
    if (!resultado) {
      GrabaIni(L"Programa", L"Proceso automático", L"N", f_.ArchivoIni);
      GrabaIni(L"Programa", L"Proceso actual", L"0", f_.ArchivoIni);
    }
    Intenta([&] { Fs().Cierra(reporte_); });
    return resultado;
  }

 private:
  template <typename F>
  bool Intenta(F&& operacion) {
    try {
      operacion();
      return true;
    } catch (const ErrorEjecucion& e) {
      Avisa(e);
      return false;
    }
  }

  static void Avisa(const ErrorEjecucion& e) {
    Vent().MuestraMensaje(L"Error " + std::to_wstring(e.Numero()) + L", " + e.Descripcion() +
                              L". verificando el respaldo",
                          platform::kMB_ICONERROR, L"Error");
  }

  BasesDD& Componente() {
    if (!bdd_) LanzaError(91);  // the component could not be created
    return *bdd_;
  }

  void Escribe(const std::wstring& linea) {
    Intenta([&] { Fs().EscribeLinea(reporte_, AAnsi(linea)); });
  }

  // The server's databases, less the excluded ones. A listing that cannot be
  // had, or that breaks off, counts as no listing at all: the report says so
  // and the dump is not vouched for.
  void ListaBases() {
    std::optional<ErrorEjecucion> fallo;
    auto anota = [&](const ErrorEjecucion& e) {
      Avisa(e);
      if (!fallo) fallo = e;
    };
    bool ejecutada = true;
    try {
      rs_ = cn_.Execute(L"Show databases");
    } catch (const ErrorEjecucion& e) {
      anota(e);
      ejecutada = false;
    }
    std::wstring nombre;
    while (ejecutada) {
      bool fin = false;
      bool finFallido = false;
      try {
        fin = rs_.Eof();
      } catch (const ErrorEjecucion& e) {
        anota(e);
        finFallido = true;
      }
      if (fin) break;
      Vent().CedeEventos();
      try {
        nombre = Minusculas(rs_.Fields(0).Value());
      } catch (const ErrorEjecucion& e) {
        anota(e);  // the name keeps its previous value; the listing is not whole
      }
      if (!Excluida(nombre)) {
        try {
          if (bases_.size() >= kMaxBases) LanzaError(6);  // more names than the list holds
          bases_.push_back(nombre);
        } catch (const ErrorEjecucion& e) {
          anota(e);
        }
      }
      try {
        rs_.MoveNext();
      } catch (const ErrorEjecucion& e) {
        anota(e);
        // A record set that can neither tell its end nor move on has nothing
        // more to give.
        if (finFallido) break;
      }
    }
    if (fallo) {
      bases_.clear();
      hayErrores_ = true;
      Escribe((conectado_ ? L"No se pudo obtener la lista de bases de datos del servidor: "
                          : L"No se pudo conectar con el servidor de bases de datos: ") +
              fallo->Descripcion());
    }
  }

  void VerificaBase(const std::wstring& base) {
    Vent().CedeEventos();
    Intenta([&] { f_.ArchivoRespaldo = Fs().ArchivoLibre(); });
    Intenta([&] { Fs().Abre(f_.ArchivoRespaldo, AAnsi(EnCarpetaPrograma(kRespaldo)), Archivos::Modo::Entrada); });
    Intenta([&] { Vent().PonTexto(Control::Label1, L"Base de datos: " + base); });
    Intenta([&] { Vent().PonEtiqueta(Control::Label1, Vent().Texto(Control::Label1)); });
    f_.Lineas = 0;

    // A dump that cannot be read does not hold the database.
    bool enRespaldo = false;
    try {
      enRespaldo = BuscaBaseEnRespaldo(f_, base);
    } catch (const ErrorEjecucion& e) {
      Avisa(e);
    }

    if (enRespaldo) {
      bool abierta = true;
      try {
        abierta = Componente().AbrirBdD(base, cn_);
      } catch (const ErrorEjecucion& e) {
        Avisa(e);
      }
      if (abierta) {
        VerificaTablas(base);
      } else {
        Escribe(L"No pudo abrir la base de datos '" + base + L"'");
      }
    } else {
      Escribe(L"La base de datos '" + base + L"' no se encuentra en el respaldo.");
      hayErrores_ = true;
    }
    Intenta([&] { Fs().Cierra(f_.ArchivoRespaldo); });
  }

  // The database's tables, in the server's order, each looked for onward in
  // the dump; the first one missing is reported and ends the database.
  void VerificaTablas(const std::wstring& base) {
    Intenta([&] { rs_ = cn_.Execute(L"Show tables"); });
    for (;;) {
      bool fin = false;
      bool finFallido = false;
      try {
        fin = rs_.Eof();
      } catch (const ErrorEjecucion& e) {
        Avisa(e);
        finFallido = true;
      }
      if (fin) break;
      Vent().CedeEventos();
      bool hallada = false;
      try {
        hallada = BuscaTablaEnRespaldo(f_, Minusculas(rs_.Fields(0).Value()));
      } catch (const ErrorEjecucion& e) {
        Avisa(e);
      }
      if (!hallada) {
        f_.HayAlertas = true;
        Intenta([&] {
          Fs().EscribeLinea(reporte_, AAnsi(std::wstring(kSangria) + L"La tabla '" + base + L"." +
                                            rs_.Fields(0).Value() + L"' no se encuentra en el respaldo."));
        });
        break;
      }
      if (!Intenta([&] { rs_.MoveNext(); }) && finFallido) break;
    }
  }

  frmCalverin& f_;
  std::int16_t reporte_ = 0;
  std::optional<BasesDD> bdd_;
  Conexion cn_;
  RecordSet rs_;
  bool conectado_ = false;
  bool hayErrores_ = false;
  std::vector<std::wstring> bases_;
};

}  // namespace

std::wstring Minusculas(const std::wstring& texto) {
  std::wstring r = texto;
  for (auto& c : r) {
    if (c >= L'A' && c <= L'Z') {
      c = static_cast<wchar_t>(c - L'A' + L'a');
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {  // À..Þ except ×
      c = static_cast<wchar_t>(c + 0x20);
    } else if (c == 0x0160 || c == 0x0152 || c == 0x017D) {  // Š Œ Ž
      c = static_cast<wchar_t>(c == 0x0160 ? 0x0161 : c == 0x0152 ? 0x0153 : 0x017E);
    } else if (c == 0x0178) {  // Ÿ
      c = 0xFF;
    }
  }
  return r;
}

std::wstring FormatoMiles(std::int32_t numero) {
  const std::wstring separador =
      DeAnsi(Sistema().regional->GetLocaleInfoA(platform::kLOCALE_USER_DEFAULT, platform::kLOCALE_STHOUSAND));
  const std::int64_t n = numero;
  const std::wstring cifras = std::to_wstring(n < 0 ? -n : n);
  std::wstring r;
  for (std::size_t i = 0; i < cifras.size(); ++i) {
    if (i > 0 && (cifras.size() - i) % 3 == 0) r += separador;
    r += cifras[i];
  }
  return n < 0 ? L"-" + r : r;
}

bool BuscaBaseEnRespaldo(frmCalverin& f, const std::wstring& base) {
  Archivos& fs = Fs();
  while (!fs.FinArchivo(f.ArchivoRespaldo)) {
    SumaLinea(f);
    Vent().CedeEventos();
    MuestraLineas(f);
    const std::wstring linea = Minusculas(DeAnsi(fs.LeeLinea(f.ArchivoRespaldo)));
    if (Contiene(linea, base + L";") && Contiene(linea, L"create database")) return true;
  }
  return false;
}

bool BuscaTablaEnRespaldo(frmCalverin& f, const std::wstring& tabla) {
  Archivos& fs = Fs();
  while (!fs.FinArchivo(f.ArchivoRespaldo)) {
    Vent().CedeEventos();
    const std::wstring linea = Minusculas(DeAnsi(fs.LeeLinea(f.ArchivoRespaldo)));
    SumaLinea(f);
    MuestraLineas(f);
    if (Contiene(linea, L"create database")) return false;
    if (Contiene(linea, L"create table " + tabla + L" (")) return true;
  }
  return false;
}

bool VerificaRespaldo(frmCalverin& f) { return Verificacion(f).Ejecuta(); }

}  // namespace calverin
