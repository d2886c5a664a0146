#include "system/VentanaConBitacora.h"

#include "system/Bitacora.h"

namespace calverin {

namespace {

std::wstring Icono(int estilo) {
  switch (estilo) {
    case platform::kMB_ICONERROR:
      return L"error";
    case platform::kMB_ICONEXCLAMATION:
      return L"advertencia";
    case platform::kMB_ICONINFORMATION:
      return L"informaci\u00f3n";
    default:
      return L"sin icono";
  }
}

void AnotaCaja(const wchar_t* clase, const std::wstring& texto, int estilo, const std::wstring& titulo) {
  AnotaBitacora(std::wstring(clase) + L" \"" + titulo + L"\" (" + Icono(estilo) + L"): " + PrimeraLinea(texto));
}

}  // namespace

void VentanaConBitacora::MuestraMensaje(const std::wstring& texto, int estilo, const std::wstring& titulo) {
  AnotaCaja(L"Mensaje", texto, estilo, titulo);
  v_.MuestraMensaje(texto, estilo, titulo);
  AnotaBitacora(L"Respuesta a \"" + titulo + L"\": Aceptar");
}

bool VentanaConBitacora::Pregunta(const std::wstring& texto, int estilo, const std::wstring& titulo) {
  AnotaCaja(L"Pregunta", texto, estilo, titulo);
  const bool si = v_.Pregunta(texto, estilo, titulo);
  AnotaBitacora(L"Respuesta a \"" + titulo + L"\": " + (si ? L"S\u00ed" : L"No"));
  return si;
}

bool VentanaConBitacora::PideClave(std::wstring& clave, std::wstring& confirmacion) {
  AnotaBitacora(L"Di\u00e1logo \"Contrase\u00f1a de root\": se pide la contrase\u00f1a de root para los otros equipos");
  const bool acepta = v_.PideClave(clave, confirmacion);
  AnotaBitacora(std::wstring(L"Respuesta a \"Contrase\u00f1a de root\": ") +
                (acepta ? L"Aceptar (la contrase\u00f1a no se anota)" : L"Cancelar"));
  return acepta;
}

}  // namespace calverin
