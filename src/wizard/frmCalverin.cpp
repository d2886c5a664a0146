#include "wizard/frmCalverin.h"

#include <cmath>
#include <cwctype>

#include "migration/FilasRespaldo.h"
#include "system/Bitacora.h"
#include "system/Rutinas.h"
#include "system/Version.h"
#include <functional>

namespace calverin {

using platform::chkUnistal;
using platform::Control;
using platform::kHKEY_LOCAL_MACHINE;
using platform::kPasos;
using platform::lblUnistal;

namespace {

platform::Ventana& Vent() { return *platform::Sistema().ventana; }
platform::Programa& App() { return *platform::Sistema().programa; }

// Reads a key of the settings file until it holds a value: when it is empty,
// writes the default and reads it again. When the default cannot be read
// back (the file cannot be written: a read-only folder, no rights), the
// default is used in memory and start-up goes on.
std::wstring LeeHastaFijar(const wchar_t* seccion, const wchar_t* clave, std::wstring& archivo,
                           std::wstring (*ajusta)(const std::wstring&),
                           const std::function<std::wstring()>& defecto) {
  std::wstring valor = ajusta(LeeIni(seccion, clave, archivo));
  if (!valor.empty()) return valor;
  const std::wstring porDefecto = defecto();
  GrabaIni(seccion, clave, porDefecto, archivo);
  valor = ajusta(LeeIni(seccion, clave, archivo));
  return valor.empty() ? ajusta(porDefecto) : valor;
}

std::function<std::wstring()> Fijo(const wchar_t* valor) {
  return [valor] { return std::wstring(valor); };
}

std::wstring TalCual(const std::wstring& t) { return t; }
std::wstring Recorta(const std::wstring& t) { return RecortaEspacios(t); }
std::wstring RecortaMayusculas(const std::wstring& t) { return Mayusculas(RecortaEspacios(t)); }

// Makes the program's folder the working folder, and its drive the current
// drive. A folder without a drive letter (a network path) changes no drive.
// A drive's folder in its long form ("\\?\C:\...") becomes the working folder
// in its usual form: the scripts' cmd takes a working folder that begins
// with "\\" for a network one, and runs in the Windows folder instead.
void VaACarpetaPrograma() {
  const std::wstring carpeta = SinPrefijoLargo(App().Carpeta());
  App().CambiaCarpeta(carpeta);
  if (carpeta.size() >= 2 && carpeta[1] == L':') App().CambiaUnidad(carpeta.substr(0, 1));
}

}  // namespace

std::uint8_t PasoDeTexto(const std::wstring& texto) {
  const double numero = NumeroAlInicio(texto);
  // Half goes to the even neighbour (the default rounding mode).
  const double redondeado = std::nearbyint(numero);
  // The program writes only 0 to 10; anything else starts from the first step.
  if (!(redondeado >= 0.0 && redondeado <= 10.0)) return 0;
  return static_cast<std::uint8_t>(redondeado);
}

void frmCalverin::AlCargar() {
  PrimeraVez = true;
  VaACarpetaPrograma();

  // Start again at the next logon, whatever the step. The path is quoted so
  // that Windows cannot take a prefix of a path with blanks for a program.
  GrabaRegistro(kClaveArranque, kValorArranque, L"\"" + EnCarpetaPrograma(App().NombreEjecutable() + L".exe") + L"\"",
                kHKEY_LOCAL_MACHINE);

  ArchivoIni = EnCarpetaPrograma(L"Calverin.ini");

  LeeRutaBin();

  Paso = PasoDeTexto(LeeHastaFijar(L"Programa", L"Proceso actual", ArchivoIni, Recorta, Fijo(L"0")));

  Automatico = LeeHastaFijar(L"Programa", L"Proceso automático", ArchivoIni, RecortaMayusculas, Fijo(L"S")) == L"S";
}

// Reads "Ruta BIN" (the old client tools' folder), with a closing backslash
// in memory. At start-up and at each press of "&Iniciar": a value corrected
// in the settings file while the window is open is used by the next press.
void frmCalverin::LeeRutaBin() {
  RutaBin = LeeHastaFijar(L"MySQL", L"Ruta BIN", ArchivoIni, TalCual, Fijo(L"c:\\mysql\\bin\\"));
  if (RutaBin.back() != L'\\') RutaBin += L'\\';
}

void frmCalverin::AlActivar() {
  if (!PrimeraVez) return;

  // Whether this machine is the server is decided once, by the old server's
  // uninstall entry, and kept in the settings file from then on. That entry
  // goes at step 3: a server whose settings were lost after it is still
  // known by the verified dump in its folder, which no terminal makes.
  const std::wstring rol = LeeHastaFijar(L"Programa", L"Es servidor", ArchivoIni, Recorta, [] {
    const std::wstring desinstalar = RecortaEspacios(
        LeeRegistro(std::wstring(productos::kClaveDesinstalar) + productos::kServidorViejo.clave,
                    L"UninstallString", kHKEY_LOCAL_MACHINE));
    return std::wstring(!desinstalar.empty() || HayRespaldoVerificado() ? L"S" : L"N");
  });
  EsServidor = Mayusculas(rol) == L"S";

  std::wstring info = L"Este equipo se reconoció como: ";
  info += EsServidor ? L"SERVIDOR" : L"TERMINAL";
  info += L"\r\n\r\nEjecución de opciones: ";
  info += Automatico ? L"AUTOMÁTICA" : L"MANUAL";
  Vent().PonTexto(Control::Label3, info);
  AnotaInicio();

  MarcaPasosHechos();
  if (Paso >= 9) Vent().PonMarca(chkUnistal(9), 1);
  MarcaPasoActual();
  PrimeraVez = false;

  if (!Automatico) {
    for (int i = 0; i < kPasos; ++i) {
      Vent().PonHabilitado(lblUnistal(i), true);
      Vent().PonHabilitado(chkUnistal(i), true);
    }
  }
}

void frmCalverin::AlDescargar() {
  if (Paso > 3) BorraRegistro(kClaveArranque, kValorArranque, kHKEY_LOCAL_MACHINE);
  AnotaBitacora(L"Fin del programa");
}

// The run's first line in the log: the program, its version, where it runs,
// and as what.
void frmCalverin::AnotaInicio() {
  const std::wstring argumentos = RecortaEspacios(App().LineaComandos());
  AnotaBitacora(std::wstring(L"=== Calverin ") + kVersionPrograma + L": inicio en " + App().Carpeta() +
                L". Equipo: " + (EsServidor ? L"SERVIDOR" : L"TERMINAL") + L". Ejecuci\u00f3n: " +
                (Automatico ? L"AUTOM\u00c1TICA" : L"MANUAL") + L". Paso actual: " + std::to_wstring(Paso) + L"." +
                (argumentos.empty() ? L"" : L" Argumentos: " + argumentos));
}

void frmCalverin::MarcaPasoActual() { ResaltaPaso(Paso); }

void frmCalverin::ResaltaPaso(std::int16_t indice) {
  for (int i = 0; i < kPasos; ++i) {
    Vent().PonNegrita(lblUnistal(i), i == indice);
    Vent().PonTamanoLetra(lblUnistal(i), i == indice ? 10.0 : 8.0);
  }
}

void frmCalverin::MarcaPasosHechos() {
  for (std::int16_t i = 0; i <= static_cast<std::int16_t>(Paso) - 1 && i < kPasos; ++i) {
    Vent().PonMarca(chkUnistal(i), 1);
  }
}

}  // namespace calverin
