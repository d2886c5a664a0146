#include "platform/Formulario.h"

namespace calverin::platform {

namespace {

constexpr int kYPrimerPaso = 1800;
constexpr int kAltoFilaPaso = 480;
constexpr int kAltoEtiquetaPaso = 195;
constexpr LetraControl kLetraVentana{"MS Sans Serif", 8.0, false};  // the window's default font
constexpr LetraControl kLetraAvisos{"MS Sans Serif", 9.75, false};  // Label2 and Label3

const std::vector<std::wstring>& TextosPasos() {
  static const std::vector<std::wstring> kTextos = {
      L"Respaldar base de datos",  L"Verificar respaldo",      L"Desinstalar MyODBC 3.51.06",
      L"Desinstalar MySQL 4.0.16", L"Reiniciar Windows",       L"Instalar MySQL 5.1",
      L"MySQL Administrator",      L"Instalar MyODBC 3.51.27", L"Restaurar bases de datos",
      L"Restaurar carpetas de reportes/imágenes"};
  return kTextos;
}

ControlFormulario Etiqueta(Control id, Rectangulo lugar, std::wstring texto, LetraControl letra) {
  ControlFormulario c{id, ClaseControl::Etiqueta, lugar, std::move(texto), letra};
  return c;
}

std::vector<ControlFormulario> Construye() {
  std::vector<ControlFormulario> r;

  ControlFormulario label2 =
      Etiqueta(Control::Label2, {240, 120, 5775, 615},
               L"Las demás aplicaciones deberán estar cerradas, para proceder o continuar", kLetraAvisos);
  label2.borde = true;
  label2.alineacion = Alineacion::Centro;
  r.push_back(label2);

  ControlFormulario label3 = Etiqueta(Control::Label3, {240, 840, 5775, 855}, L"", kLetraAvisos);
  label3.borde = true;
  label3.alineacion = Alineacion::Centro;
  r.push_back(label3);

  for (int i = 0; i < kPasos; ++i) {
    ControlFormulario paso = Etiqueta(lblUnistal(i), {960, kYPrimerPaso + kAltoFilaPaso * i, 0, kAltoEtiquetaPaso},
                                      TextoPaso(i), kLetraVentana);
    paso.ajustaAlTexto = true;
    r.push_back(paso);
  }
  for (int i = 0; i < kPasos; ++i) {
    ControlFormulario casilla{chkUnistal(i), ClaseControl::Casilla, {4920, kYPrimerPaso + kAltoFilaPaso * i, 195, 195},
                              L"", kLetraVentana};
    casilla.habilitado = false;
    r.push_back(casilla);
  }

  ControlFormulario label1 = Etiqueta(Control::Label1, {240, 6480, 4335, 975}, L"", kLetraVentana);
  label1.borde = true;
  label1.visible = false;
  r.push_back(label1);

  // Under the status label, as wide, in the room left above the client
  // area's bottom; in view only while a long step runs.
  ControlFormulario barra{Control::barProgreso, ClaseControl::Barra, {240, 7470, 4335, 150}, L"", kLetraVentana};
  barra.visible = false;
  r.push_back(barra);

  ControlFormulario iniciar{Control::cmdProceder, ClaseControl::Boton, {4800, 6960, 1215, 495}, L"&Iniciar",
                            kLetraVentana};
  iniciar.predeterminado = true;
  r.push_back(iniciar);
  return r;
}

}  // namespace

const std::wstring& TextoPaso(int i) { return TextosPasos().at(static_cast<std::size_t>(i)); }

const std::vector<ControlFormulario>& ControlesFormulario() {
  static const std::vector<ControlFormulario> kControles = Construye();
  return kControles;
}

}  // namespace calverin::platform
