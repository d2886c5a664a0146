#include "fakes/FakePrograma.h"

#include <cwctype>

#include "platform/Error.h"

namespace calverin::fakes {

namespace {
bool MismoTexto(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  return true;
}
}  // namespace

// As SetCurrentDirectory: the folder becomes the working folder, and its
// drive the current drive.
void FakePrograma::CambiaCarpeta(const std::wstring& c) {
  cambios.push_back(L"dir:" + c);
  bool existe = carpetasExistentes.empty();
  for (const auto& e : carpetasExistentes) existe = existe || MismoTexto(e, c);
  if (!existe) LanzaError(76);
  actual_ = c;
  if (c.size() >= 2 && c[1] == L':') carpetaPorUnidad_[std::towupper(c[0]) - L'A'] = c;
  if (alCambiarCarpeta) alCambiarCarpeta(actual_);
}

// As the run-time's change of drive: the first letter names the drive; the
// working folder becomes the one last used on that drive (its root at first).
void FakePrograma::CambiaUnidad(const std::wstring& u) {
  cambios.push_back(L"drive:" + u);
  if (u.empty()) return;  // as the run-time: nothing to change
  wchar_t letra = static_cast<wchar_t>(std::towupper(u[0]));
  if (letra < L'A' || letra > L'Z' || unidadesExistentes.find(letra) == std::wstring::npos) LanzaError(68);
  if (actual_.size() >= 2 && static_cast<wchar_t>(std::towupper(actual_[0])) == letra && actual_[1] == L':') return;
  const std::wstring& recordada = carpetaPorUnidad_[letra - L'A'];
  actual_ = recordada.empty() ? std::wstring(1, letra) + L":\\" : recordada;
  if (alCambiarCarpeta) alCambiarCarpeta(actual_);
}

std::wstring FakePrograma::CarpetaActual() const { return actual_; }

}  // namespace calverin::fakes
