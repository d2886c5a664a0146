// Bad input, fuzzed: a registry value of any type and size, read as the
// program reads the new server's folders and the uninstall commands, never
// crashes, never reads past the data (the sanitizers watch) and gives no text
// longer than a text value's bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "system/RutinasIni.h"

using namespace calverin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
  if (n < 1) return 0;
  fakes::FakePlataforma w;
  const std::uint32_t tipo = datos[0] % 12;  // REG_NONE .. REG_QWORD and beyond
  const std::string clave = "Software\\MySQL AB\\MySQL Server 5.1";
  w.registro.PonValor(platform::kHKEY_LOCAL_MACHINE, clave, "Location", tipo,
                      std::vector<std::uint8_t>(datos + 1, datos + n));
  const std::wstring v = LeeRegistro(L"Software\\MySQL AB\\MySQL Server 5.1", L"Location", platform::kHKEY_LOCAL_MACHINE);
  // A text value is read from its bytes and never beyond them (other types
  // are read as numbers or bytes, whose text may be longer than the data).
  if ((tipo == platform::kREG_SZ || tipo == platform::kREG_EXPAND_SZ) && v.size() > n) __builtin_trap();
  return 0;
}
