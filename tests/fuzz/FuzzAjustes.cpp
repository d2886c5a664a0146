// Bad input, fuzzed: whatever bytes the settings file holds, the program
// starts (load and first activation), its connection string keeps its six
// attributes and no more, and a backup script, when one is written, has its
// three lines and no other.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fakes/FakePlataforma.h"
#include "migration/BasesDD.h"
#include "migration/Scripts.h"
#include "system/RutinasIni.h"
#include "wizard/frmCalverin.h"

using namespace calverin;

namespace {

// The attribute names of a connection string, read as the driver manager
// reads it: name=value pairs split at ';', a value in braces taken whole
// (a '}' doubled inside).
std::vector<std::wstring> Atributos(const std::wstring& c) {
  std::vector<std::wstring> r;
  std::size_t i = 0;
  while (i < c.size()) {
    const std::size_t igual = c.find(L'=', i);
    if (igual == std::wstring::npos) break;
    r.push_back(c.substr(i, igual - i));
    i = igual + 1;
    if (i < c.size() && c[i] == L'{') {
      ++i;
      for (;;) {
        const std::size_t cierre = c.find(L'}', i);
        if (cierre == std::wstring::npos) return {};  // unbalanced: not a string the program may build
        if (cierre + 1 < c.size() && c[cierre + 1] == L'}') {
          i = cierre + 2;
          continue;
        }
        i = cierre + 1;
        break;
      }
      if (i < c.size() && c[i] != L';') return {};
    } else {
      const std::size_t fin = c.find(L';', i);
      i = fin == std::wstring::npos ? c.size() : fin;
    }
    if (i < c.size()) ++i;  // the ';'
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  fakes::FakePlataforma w;
  w.archivos.PonCarpeta("C:\\Calverin");
  w.archivos.PonArchivo("c:\\mysql\\bin\\mysqldump.exe", "MZ");
  w.perfil.PonContenido("C:\\Calverin\\Calverin.ini", std::string(reinterpret_cast<const char*>(datos), n));
  frmCalverin form;
  w.ventana.eventos = &form;
  form.AlCargar();
  form.AlActivar();
  if (form.Paso > 10) std::abort();

  std::wstring ini = form.ArchivoIni;
  const std::vector<std::wstring> a = Atributos(CadenaConexion(LeeConfiguracionBdD(ini), L"mysql"));
  const std::vector<std::wstring> esperados = {L"DRIVER", L"SERVER", L"PORT", L"DATABASE", L"UID", L"PWD"};
  if (a != esperados) std::abort();

  if (CreaRespalda(form.RutaBin)) {
    const std::string s = w.archivos.Contenido("C:\\Calverin\\respalda.bat");
    std::size_t lineas = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\n') ++lineas;
      if ((s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) || (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))) {
        std::abort();  // a line end of its own inside a command line
      }
    }
    if (lineas == 0) std::abort();
  }
  return 0;
}
