// Bad input, fuzzed: any bytes as a dump, cut into blocks anywhere. The one
// reading never crashes, and every search answers what the literal reading,
// line by line from the first line, answers after the same number of lines.
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/FakePaginaCodigos.h"
#include "migration/IndiceRespaldo.h"
#include "migration/Verificacion.h"

using namespace calverin;

namespace {

fakes::FakePaginaCodigos kPagina;
std::wstring Baja(const std::string& b) { return Minusculas(kPagina.DeAnsi(b)); }

std::vector<std::wstring> Lineas(const std::string& d) {
  std::vector<std::wstring> r;
  std::size_t i = 0;
  while (i < d.size()) {
    const std::size_t f = d.find_first_of("\r\n", i);
    if (f == std::string::npos) {
      r.push_back(Baja(d.substr(i)));
      break;
    }
    r.push_back(Baja(d.substr(i, f - i)));
    i = f + 1;
    if (d[f] == '\r' && i < d.size() && d[i] == '\n') ++i;
  }
  return r;
}

bool Literal(const std::vector<std::wstring>& l, bool base, const std::wstring& nombre, std::int64_t& n) {
  while (n < static_cast<std::int64_t>(l.size())) {
    const std::wstring& x = l[static_cast<std::size_t>(n++)];
    if (base) {
      if (x.find(nombre + L";") != std::wstring::npos && x.find(L"create database") != std::wstring::npos) return true;
    } else {
      if (x.find(L"create database") != std::wstring::npos) return false;
      if (x.find(L"create table " + nombre + L" (") != std::wstring::npos) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  if (n < 2) return 0;
  const std::size_t paso = 1 + datos[0] % 64;  // the blocks' size
  const std::string dump(reinterpret_cast<const char*>(datos + 1), n - 1);
  const std::vector<std::wstring> bases = {L"a", L"ba", L"datos1", L"\u00f1"};
  const std::vector<std::wstring> tablas = {L"t", L"st", L"clientes", L"x y"};
  IndiceRespaldo ix(bases, Baja);
  for (std::size_t i = 0; i < dump.size(); i += paso) ix.Agrega(dump.data() + i, std::min(paso, dump.size() - i));
  ix.Termina();
  const std::vector<std::wstring> l = Lineas(dump);
  if (ix.LineasLeidas() != static_cast<std::int64_t>(l.size())) __builtin_trap();
  for (const auto& b : bases) {
    std::int64_t n1 = 0, n2 = 0;
    const bool h1 = ix.BuscaBase(b, n1);
    if (h1 != Literal(l, true, b, n2) || n1 != n2) __builtin_trap();
    if (!h1) continue;
    for (const auto& t : tablas) {
      const bool e1 = ix.BuscaTabla(t, n1);
      if (e1 != Literal(l, false, t, n2) || n1 != n2) __builtin_trap();
      if (!e1) break;
    }
  }
  return 0;
}
