#include "system/Cadenas.h"

#include <cwctype>

#include "platform/Plataforma.h"

namespace calverin {

std::wstring RecortaEspacios(const std::wstring& texto) {
  const auto inicio = texto.find_first_not_of(L' ');
  if (inicio == std::wstring::npos) return std::wstring();
  const auto fin = texto.find_last_not_of(L' ');
  return texto.substr(inicio, fin - inicio + 1);
}

std::wstring Mayusculas(const std::wstring& texto) {
  std::wstring r = texto;
  for (auto& c : r) {
    if (c >= L'a' && c <= L'z') {
      c = static_cast<wchar_t>(c - L'a' + L'A');
    } else if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) {  // à..þ except ÷
      c = static_cast<wchar_t>(c - 0x20);
    } else if (c == 0x0161 || c == 0x0153 || c == 0x017E) {  // š œ ž
      c = static_cast<wchar_t>(c == 0x0161 ? 0x0160 : c == 0x0153 ? 0x0152 : 0x017D);
    } else if (c == 0xFF) {  // ÿ
      c = 0x0178;
    }
  }
  return r;
}

double NumeroAlInicio(const std::wstring& texto) {
  size_t i = 0;
  const size_t n = texto.size();
  auto digito = [&](size_t k) { return k < n && texto[k] >= L'0' && texto[k] <= L'9'; };
  while (i < n && (texto[i] == L' ' || texto[i] == L'\t')) ++i;
  double signo = 1.0;
  if (i < n && (texto[i] == L'+' || texto[i] == L'-')) signo = texto[i++] == L'-' ? -1.0 : 1.0;
  double valor = 0.0;
  bool alguno = false;
  while (digito(i)) { valor = valor * 10.0 + (texto[i++] - L'0'); alguno = true; }
  if (i < n && texto[i] == L'.') {
    ++i;
    double peso = 0.1;
    while (digito(i)) { valor += peso * (texto[i++] - L'0'); peso /= 10.0; alguno = true; }
  }
  if (!alguno) return 0.0;
  if (i < n && (texto[i] == L'e' || texto[i] == L'E' || texto[i] == L'd' || texto[i] == L'D')) {
    size_t k = i + 1;
    int signoExp = 1;
    if (k < n && (texto[k] == L'+' || texto[k] == L'-')) signoExp = texto[k++] == L'-' ? -1 : 1;
    if (digito(k)) {
      int exponente = 0;
      while (digito(k) && exponente < 400) exponente = exponente * 10 + (texto[k++] - L'0');
      for (int e = 0; e < exponente; ++e) valor = signoExp > 0 ? valor * 10.0 : valor / 10.0;
    }
  }
  return signo * valor;
}

std::wstring EnCarpetaPrograma(const std::wstring& nombre) {
  std::wstring carpeta = platform::Sistema().programa->Carpeta();
  if (carpeta.empty() || carpeta.back() != L'\\') carpeta += L'\\';
  return carpeta + nombre;
}

namespace {
// Writes through a volatile pointer: the compiler may not drop the stores as
// dead, although the text is emptied right after.
template <typename C>
void Ceros(std::basic_string<C>& t) {
  volatile C* p = t.data();
  for (std::size_t i = 0; i < t.size(); ++i) p[i] = C(0);
  t.clear();
}
}  // namespace

void BorraSecreto(std::wstring& texto) { Ceros(texto); }
void BorraSecreto(std::string& texto) { Ceros(texto); }
void BorraSecreto(void* memoria, std::size_t bytes) {
  volatile unsigned char* p = static_cast<unsigned char*>(memoria);
  for (std::size_t i = 0; i < bytes; ++i) p[i] = 0;
}

}  // namespace calverin
