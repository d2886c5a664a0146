/*
 * Writes and reads back a tab-separated text file with one line per table, holding its rows in the
 * dump and on the server and, when known, its digests; it also moves a dump and its counts aside.
 * EscribeFilas adds the optional fields after the counts, and LeeFilas takes them off again from
 * the end, so the field order and the markers must change in both together. A line that does not
 * fit raises 62. The checks for a verified dump rest on LeeFilas, and turn its component errors
 * into a plain no.
 */
#include "migration/FilasRespaldo.h"

#include <cwchar>
#include <vector>

#include "migration/BasesDD.h"
#include "migration/Scripts.h"
#include "platform/Plataforma.h"
#include "platform/Error.h"
#include "system/Cadenas.h"
#include "system/RutinasArchivos.h"

namespace calverin {

namespace {

// LeeFilas skips a titles line only when it equals one of these three texts entirely; a file whose
// title differs would have it read as a table's line.
constexpr const wchar_t* kTitulos =
    L"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el respaldo";
constexpr const wchar_t* kTitulosAntes = L"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor";
constexpr const wchar_t* kTitulosColumnas =
    L"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el respaldo\t"
    L"Formas de las columnas\tValores de cada columna";
constexpr const wchar_t* kDesconocido = L"desconocido";
constexpr const wchar_t* kServidorVerificado = L"Servidor verificado\t";
// Stands for an empty list, so that the field is never blank: LeeFormas refuses blank text.
constexpr const wchar_t* kNinguna = L"-";

// Each column's form as one letter.
constexpr wchar_t kLetras[] = L"BEDFOTM";  // in FormaNormal's order

// The form's number is the index into kLetras, so a new FormaNormal needs its letter at the same
// position.
std::wstring TextoFormas(const std::vector<FormaNormal>& formas) {
  std::wstring r;
  for (const FormaNormal f : formas) r += kLetras[static_cast<int>(f)];
  return r.empty() ? kNinguna : r;
}
bool LeeFormas(const std::wstring& texto, std::vector<FormaNormal>& formas) {
  formas.clear();
  if (texto == kNinguna) return true;
  if (texto.empty()) return false;
  for (const wchar_t c : texto) {
    const wchar_t* l = std::wcschr(kLetras, c);
    // wcschr also finds the terminator, so without the check for 0 an embedded null character
    // would give index 7, which is no form.
    if (c == 0 || l == nullptr) return false;
    formas.push_back(static_cast<FormaNormal>(l - kLetras));
  }
  return true;
}
std::wstring TextoColumnas(const std::vector<Digesto>& columnas) {
  std::wstring r;
  for (const Digesto& d : columnas) r += (r.empty() ? L"" : L",") + TextoDigesto(d);
  return r.empty() ? kNinguna : r;
}
// Splits at the commas, and a piece that LeeDigesto refuses fails the whole list; columnas may
// then hold the pieces before it, which LeeFilas clears.
bool LeeColumnas(const std::wstring& texto, std::vector<Digesto>& columnas) {
  columnas.clear();
  if (texto == kNinguna) return true;
  for (std::size_t i = 0;;) {
    const std::size_t coma = texto.find(L',', i);
    Digesto d;
    if (!LeeDigesto(texto.substr(i, coma == std::wstring::npos ? std::wstring::npos : coma - i), d)) return false;
    columnas.push_back(d);
    if (coma == std::wstring::npos) return true;
    i = coma + 1;
  }
}

// A count as written (digits only); 62 for anything else.
std::int64_t Numero(const std::wstring& texto) {
  try {
    return CuentaSql(texto);
  } catch (const ErrorEjecucion&) {
    LanzaError(62);
  }
}

}  // namespace

void EscribeFilas(const std::wstring& ruta, const std::vector<FilasTabla>& filas, const IdentidadServidor& servidor) {
  // The digests' column's title when there are digests (as before when none).
  bool conDigestos = false, conColumnas = false;
  for (const FilasTabla& t : filas) {
    conDigestos |= t.valores != FilasTabla::Valores::SinDigesto;
    conColumnas |= t.valores != FilasTabla::Valores::SinDigesto;
  }
  std::vector<std::wstring> lineas{conColumnas ? kTitulosColumnas : conDigestos ? kTitulos : kTitulosAntes};
  for (const FilasTabla& t : filas) {
    std::wstring linea =
        t.base + L"\t" + t.tabla + L"\t" + std::to_wstring(t.respaldo) + L"\t" + std::to_wstring(t.servidor);
    if (t.valores == FilasTabla::Valores::Conocido) linea += L"\t" + TextoDigesto(t.digesto);
    if (t.valores == FilasTabla::Valores::Desconocido) linea += L"\t" + std::wstring(kDesconocido);
    if (t.valores != FilasTabla::Valores::SinDigesto) {
      // Forms may be known without column digests: the last field is then the dash, which reads
      // back as conColumnas false.
      linea += L"\t" + TextoFormas(t.formas) + L"\t" +
               (t.conColumnas ? TextoColumnas(t.digestosColumnas) : std::wstring(kNinguna));
    }
    lineas.push_back(std::move(linea));
  }
  if (servidor.Conocida()) {
    // LeeFilas splits this line at the first tab after the prefix, so the version must hold none,
    // while datos may.
    lineas.insert(lineas.begin(), kServidorVerificado + servidor.version + L"\t" + servidor.datos);
  }
  ReemplazaConLineas(ruta, lineas);
}

// True when the counts file reads whole and gives at least one table. servidor is set only then:
// LeeFilas resets the identity it is given before parsing, hence the local one.
bool HayFilasVerificadas(IdentidadServidor& servidor) {
  const std::wstring ruta = EnCarpetaPrograma(kArchivoFilas);
  if (!ExisteArchivo(ruta)) return false;
  try {
    IdentidadServidor leido;
    if (LeeFilas(ruta, leido).empty()) return false;
    servidor = leido;
    return true;
  } catch (const ErrorEjecucion&) {
    return false;
  }
}

bool HayRespaldoVerificado() {
  IdentidadServidor servidor;
  return ExisteArchivo(EnCarpetaPrograma(kArchivoRespaldo)) && HayFilasVerificadas(servidor);
}

std::wstring GuardaRespaldoAparte() {
  const platform::FechaHora f = platform::Sistema().reloj->GetLocalTime();
  wchar_t sello[32];
  std::swprintf(sello, 32, L"%04u%02u%02u-%02u%02u%02u", f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo);
  const std::wstring respaldo = EnCarpetaPrograma(kArchivoRespaldo);
  const std::wstring filas = EnCarpetaPrograma(kArchivoFilas);
  // A dump of zero bytes counts as none: it is not moved, and alone gives an empty name back.
  const bool conRespaldo = TamanoArchivo(respaldo) > 0;
  const bool conFilas = ExisteArchivo(filas);
  if (!conRespaldo && !conFilas) return std::wstring();
  // One stamp for both names, the first that neither takes yet.
  std::wstring nombreRespaldo, nombreFilas;
  // The first try has no number, the second ends in " (2)", and so on; error 75 comes once the
  // name with 1000 is taken too.
  for (int n = 1;; ++n) {
    const std::wstring sufijo = std::wstring(L" ") + sello + (n == 1 ? L"" : L" (" + std::to_wstring(n) + L")");
    nombreRespaldo = L"RespaldoQMV" + sufijo + L".sql";
    nombreFilas = L"Filas del respaldo" + sufijo + L".txt";
    if (!ExisteArchivo(EnCarpetaPrograma(nombreRespaldo)) && !ExisteArchivo(EnCarpetaPrograma(nombreFilas))) break;
    if (n >= 1000) LanzaError(75);
  }
  // The counts go with their dump; the dump first, so that counts are never
  // left beside a dump that is not theirs.
  if (conRespaldo) RenombraArchivo(respaldo, EnCarpetaPrograma(nombreRespaldo));
  if (conFilas) {
    try {
      RenombraArchivo(filas, EnCarpetaPrograma(nombreFilas));
    } catch (const ErrorEjecucion&) {
      // Both where they were, or the counts would stay beside no dump.
      if (conRespaldo) {
        // A failure to undo is dropped, so that the caller gets the error of the counts' renaming
        // and not this one.
        try {
          RenombraArchivo(EnCarpetaPrograma(nombreRespaldo), respaldo);
        } catch (const ErrorEjecucion&) {
        }
      }
      throw;
    }
  }
  return conRespaldo ? nombreRespaldo : std::wstring();
}

std::vector<FilasTabla> LeeFilas(const std::wstring& ruta) {
  IdentidadServidor servidor;
  return LeeFilas(ruta, servidor);
}

std::vector<FilasTabla> LeeFilas(const std::wstring& ruta, IdentidadServidor& servidor) {
  const std::vector<std::wstring> lineas = LeeLineas(ruta);
  std::vector<FilasTabla> r;
  servidor = IdentidadServidor();
  // The server's line, first when it is there; the titles after it.
  std::size_t titulos = 0;
  if (!lineas.empty() && lineas[0].compare(0, std::wcslen(kServidorVerificado), kServidorVerificado) == 0) {
    const std::wstring resto = lineas[0].substr(std::wcslen(kServidorVerificado));
    const std::size_t tab = resto.find(L'\t');
    if (tab == std::wstring::npos) LanzaError(62);
    servidor.version = resto.substr(0, tab);
    servidor.datos = resto.substr(tab + 1);
    titulos = 1;
  }
  for (std::size_t i = titulos; i < lineas.size(); ++i) {
    std::wstring linea = lineas[i];
    if ((i == titulos && (linea == kTitulos || linea == kTitulosAntes || linea == kTitulosColumnas)) ||
        linea.empty()) {
      continue;
    }
    FilasTabla t;
    bool conFormas = false;
    // The columns' forms and digests, last when they are there (after the
    // table's digest).
    {
      const std::size_t c2 = linea.rfind(L'\t');
      // The test for 0 matters: c2 - 1 would wrap round and search again from the end of the line.
      const std::size_t c1 = c2 == std::wstring::npos || c2 == 0 ? std::wstring::npos : linea.rfind(L'\t', c2 - 1);
      // Both fields must fit. In a line of five fields the last, a digest, passes as a list of one
      // column, but the field before it is a count such as 120, whose digits are not form letters,
      // so nothing is taken off.
      if (c1 != std::wstring::npos && LeeColumnas(linea.substr(c2 + 1), t.digestosColumnas) &&
          LeeFormas(linea.substr(c1 + 1, c2 - c1 - 1), t.formas)) {
        t.conColumnas = !t.digestosColumnas.empty();
        conFormas = true;
        linea.erase(c1);
      } else {
        t.formas.clear();
        t.digestosColumnas.clear();
      }
    }
    // The digest, last when there is one: 32 hexadecimal digits or the word
    // (never a count: a count has at most 19 digits).
    const std::size_t t4 = linea.rfind(L'\t');
    if (t4 != std::wstring::npos) {
      const std::wstring ultimo = linea.substr(t4 + 1);
      if (ultimo == kDesconocido) {
        t.valores = FilasTabla::Valores::Desconocido;
      } else if (LeeDigesto(ultimo, t.digesto)) {
        t.valores = FilasTabla::Valores::Conocido;
      }
      // With the digest gone, the counts are the last two fields in every layout.
      if (t.valores != FilasTabla::Valores::SinDigesto) linea.erase(t4);
    }
    // The counts are the last two fields; the database is the first.
    const std::size_t t3 = linea.rfind(L'\t');
    const std::size_t t2 = t3 == std::wstring::npos || t3 == 0 ? std::wstring::npos : linea.rfind(L'\t', t3 - 1);
    const std::size_t t1 = linea.find(L'\t');
    // Refuses an empty database or table and too few fields: "a", "5", "5" gives t1 = t2 = 1. As
    // the counts are found from the end, a tab inside the table's name stays in the name.
    if (t2 == std::wstring::npos || t1 == 0 || t1 + 1 >= t2) LanzaError(62);
    t.base = linea.substr(0, t1);
    t.tabla = linea.substr(t1 + 1, t2 - t1 - 1);
    t.respaldo = Numero(linea.substr(t2 + 1, t3 - t2 - 1));
    t.servidor = Numero(linea.substr(t3 + 1));
    // The digest's text is only its 32 digits; its row count comes from the dump's count.
    t.digesto.filas = t.respaldo;
    // Forms are written only after a digest or the word for an unknown one, so forms without
    // either mean a damaged line.
    if (conFormas && t.valores == FilasTabla::Valores::SinDigesto) LanzaError(62);
    r.push_back(std::move(t));
  }
  return r;
}

}  // namespace calverin
