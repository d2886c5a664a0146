// What a stop box asks the user to do must work: a value corrected in the
// settings file is used by the next press of "&Iniciar", in the same window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "migration/ModoManual.h"
#include "migration/Verificacion.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using platform::chkUnistal;

// The steps' actions noted, with the folder they are given; the scripts are
// refused and the verification fails, so that a run stops right after the
// first of them.
class AccionesRutaBin : public AccionesMigracion {
 public:
  std::vector<std::wstring> vistas;
  bool CreaRespalda(const std::wstring& rutaBin) override {
    vistas.push_back(L"CreaRespalda " + rutaBin);
    return false;
  }
  bool CreaRestaura() override {
    vistas.push_back(L"CreaRestaura");
    return false;
  }
  bool VerificaRespaldo(std::wstring&, EstadoVerificacion&, Progreso&) override {
    vistas.push_back(L"VerificaRespaldo");
    return false;
  }
  void HabilitaRootRemoto(const std::wstring&, const std::wstring&) override {}
  bool RestauraCarpetas(const std::wstring& rutaBin, Progreso&) override {
    vistas.push_back(L"RestauraCarpetas " + rutaBin);
    return true;
  }
  ResultadoDSN ConfiguraDSN() override { return {true, {}}; }
  bool CompruebaRestauracion(std::wstring&, Progreso&) override { return false; }
  ExamenRestauracion ExaminaRestauracion(std::wstring&) override { return {}; }
  Descarte PruebaDescarte(std::wstring&) override { return {}; }
  bool DescartaRestauracion(std::wstring&, const std::vector<std::wstring>&) override { return false; }
};

// A server whose old client tools are in C:\MySQL 4\bin, not in the default
// folder; the settings file has no "Ruta BIN" yet.
struct Servidor {
  explicit Servidor(bool automatico, const wchar_t* paso = L"0") {
    w.archivos.PonCarpeta("C:\\Calverin");
    w.archivos.PonArchivo("C:\\MySQL 4\\bin\\mysqldump.exe", "MZ");
    for (const char* paquete : {"mysql-essential-5.1.48-win32.msi", "mysql-administrator-1.1.9-win.msi",
                                "mysql-connector-odbc-3.51.27-win32.msi", "Instalacion.htm"}) {
      w.archivos.PonArchivo(std::string("C:\\Calverin\\") + paquete, "paquete");
    }
    GrabaRegistro(L"software\\microsoft\\windows\\currentversion\\uninstall\\mysql servers and clients 4.0.16",
                  L"UninstallString", L"C:\\MySQL 4\\unins.exe", platform::kHKEY_LOCAL_MACHINE);
    std::wstring ini = L"C:\\Calverin\\Calverin.ini";
    GrabaIni(L"Programa", L"Proceso autom\u00e1tico", automatico ? L"S" : L"N", ini);
    GrabaIni(L"Programa", L"Proceso actual", paso, ini);
    Arranca();
  }
  // A start of the program (again): the window loaded and shown.
  void Arranca() {
    form.reset();
    // A new window: nothing ticked, the boxes disabled until the mode says.
    for (int i = 0; i < platform::kPasos; ++i) {
      w.ventana.PonMarca(chkUnistal(i), 0);
      w.ventana.PonHabilitado(chkUnistal(i), false);
    }
    form.emplace();
    w.ventana.eventos = &*form;
    w.reloj.Conecta(w.ventana, *form);
    form->acciones = &acciones;
    form->AlCargar();
    form->AlActivar();
  }
  void Pulsa() { form->AlPulsarIniciar(); }

  fakes::FakePlataforma w;
  AccionesRutaBin acciones;
  std::optional<frmCalverin> form;
};

TEST(Correcciones, RutaBinCorregidaEntreDosPulsacionesSeUsaEnLaSegunda) {
  struct Caso {
    const char* nombre;
    bool automatico;
    int marcado;                  // manual: the one step ticked
    std::wstring corregida;       // written into the settings file after the first press
    std::vector<std::wstring> primera, segunda;  // the steps' actions of each press
  };
  const Caso casos[] = {
      {"automatic, the dump program missing, then found", true, -1, L"C:\\MySQL 4\\bin", {},
       {L"CreaRespalda C:\\MySQL 4\\bin\\"}},
      {"automatic, with its closing backslash", true, -1, L"C:\\MySQL 4\\bin\\", {},
       {L"CreaRespalda C:\\MySQL 4\\bin\\"}},
      {"manual step 9, the folders' copy", false, 9, L"C:\\MySQL 4\\bin",
       {L"RestauraCarpetas c:\\mysql\\bin\\"}, {L"RestauraCarpetas C:\\MySQL 4\\bin\\"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Servidor s(c.automatico);
    if (c.marcado >= 0) s.w.ventana.PonMarca(chkUnistal(c.marcado), 1);
    s.Pulsa();
    EXPECT_EQ(s.acciones.vistas, c.primera);
    if (c.automatico) {
      ASSERT_EQ(s.w.ventana.mensajes.size(), 1u);
      EXPECT_NE(s.w.ventana.mensajes[0].texto.find(L"'Ruta BIN' de la secci\u00f3n [MySQL] del archivo "
                                                   L"C:\\Calverin\\Calverin.ini"),
                std::wstring::npos);
      EXPECT_NE(s.w.ventana.mensajes[0].texto.find(L"pulse Iniciar de nuevo"), std::wstring::npos);
    }
    // The user corrects the value as the box says, and presses again.
    GrabaIni(L"MySQL", L"Ruta BIN", c.corregida, s.form->ArchivoIni);
    s.acciones.vistas.clear();
    s.w.ventana.mensajes.clear();
    s.Pulsa();
    EXPECT_EQ(s.acciones.vistas, c.segunda);
    if (c.automatico) EXPECT_TRUE(s.w.ventana.mensajes.empty()) << "the dump program is found";
  }
}

// A value emptied between two presses gets the default again, as at start-up.
TEST(Correcciones, RutaBinVaciadaVuelveAlValorPorDefecto) {
  Servidor s(false);
  s.w.ventana.PonMarca(chkUnistal(9), 1);
  GrabaIni(L"MySQL", L"Ruta BIN", L"C:\\MySQL 4\\bin", s.form->ArchivoIni);
  s.Pulsa();
  GrabaIni(L"MySQL", L"Ruta BIN", L"", s.form->ArchivoIni);
  s.Pulsa();
  EXPECT_EQ(s.acciones.vistas,
            (std::vector<std::wstring>{L"RestauraCarpetas C:\\MySQL 4\\bin\\", L"RestauraCarpetas c:\\mysql\\bin\\"}));
  EXPECT_EQ(LeeIni(L"MySQL", L"Ruta BIN", s.form->ArchivoIni), L"c:\\mysql\\bin\\");
}

// The text between two others, after desde; empty when either is missing.
std::wstring Entre(const std::wstring& t, const std::wstring& antes, const std::wstring& despues) {
  const std::size_t i = t.find(antes);
  if (i == std::wstring::npos) return L"";
  const std::size_t inicio = i + antes.size();
  const std::size_t fin = t.find(despues, inicio);
  return fin == std::wstring::npos ? L"" : t.substr(inicio, fin - inicio);
}

// The sentence that a box gives to run one step by hand, followed word for
// word on a server whose automatic run stopped at step 9: the settings file
// and key it names, the program started again, only the step of the caption
// it names ticked, "Iniciar": that step runs, alone, in manual mode.
TEST(ModoManual, LaFraseLlevaAlPasoQueNombra) {
  struct Caso {
    std::uint8_t paso;
    std::wstring titulo;  // the step's caption, as the window shows it
    std::wstring accion;  // what then runs
  };
  const Caso casos[] = {
      {0, L"Respaldar base de datos", L"CreaRespalda C:\\MySQL 4\\bin\\"},
      {1, L"Verificar respaldo", L"VerificaRespaldo"},
      {8, L"Restaurar bases de datos", L"CreaRestaura"},
      {9, L"Restaurar carpetas de reportes/im\u00e1genes", L"RestauraCarpetas C:\\MySQL 4\\bin\\"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.paso);
    Servidor s(true, L"9");
    GrabaIni(L"MySQL", L"Ruta BIN", L"C:\\MySQL 4\\bin\\", s.form->ArchivoIni);
    const std::wstring frase = ExplicaPasoManual(c.paso, true, s.form->ArchivoIni);

    const std::wstring archivo = Entre(frase, L"en el archivo ", L", secci\u00f3n [Programa]");
    const std::wstring valor = Entre(frase, L"escriba ", L" en el valor '");
    const std::wstring clave = Entre(frase, L" en el valor '", L"'");
    const std::wstring titulo = Entre(frase, L"deje marcado solo el paso \"", L"\"");
    EXPECT_EQ(archivo, L"C:\\Calverin\\Calverin.ini");
    EXPECT_EQ(titulo, c.titulo);
    EXPECT_NE(frase.find(L"vuelva a iniciar el programa"), std::wstring::npos) << "the mode is read at start-up";
    EXPECT_NE(frase.find(L"y pulse Iniciar."), std::wstring::npos);

    std::wstring ini = archivo;
    GrabaIni(L"Programa", clave, valor, ini);
    s.Arranca();
    ASSERT_FALSE(s.form->Automatico) << "the key and value named put the program in manual mode";
    int marcados = 0;
    for (int i = 0; i < platform::kPasos; ++i) {
      const bool esEste = s.w.ventana.Texto(platform::lblUnistal(i)) == titulo;
      marcados += esEste;
      s.w.ventana.PonMarca(chkUnistal(i), esEste ? 1 : 0);
    }
    ASSERT_EQ(marcados, 1) << "one caption names the step";
    s.acciones.vistas.clear();
    s.Pulsa();
    EXPECT_EQ(s.acciones.vistas, std::vector<std::wstring>{c.accion});

    // The way back, as the sentence tells it: the automatic run goes on at
    // the step it was at.
    const std::wstring vuelta = Entre(frase, L"para seguir en modo autom\u00e1tico, escriba ", L" en ese mismo valor");
    GrabaIni(L"Programa", clave, vuelta, ini);
    s.Arranca();
    EXPECT_TRUE(s.form->Automatico);
    EXPECT_EQ(s.form->Paso, 9);
  }
}

}  // namespace
}  // namespace calverin
