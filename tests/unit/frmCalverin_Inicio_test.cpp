// Start-up of the wizard's window: load, first activation, unload, and the
// marks of progress through the steps.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using fakes::ProgramaTerminado;
using platform::chkUnistal;
using platform::Control;
using platform::kHKEY_LOCAL_MACHINE;
using platform::lblUnistal;

// Windows starts at logon the programs listed under this key. The tests read it with
// HKEY_LOCAL_MACHINE, where the load puts the value "Calverin".
const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// With no role saved in the settings, an UninstallString under this key is enough for the start to
// take the machine for a server.
const std::wstring kDesinstalaServidor =
    L"software\\microsoft\\windows\\currentversion\\uninstall\\mysql servers and clients 4.0.16";

// A machine with its window, before the program starts.
struct Maquina {
  // The body runs once every member is built, so the form's address is good here. From then on
  // what the fake window raises, such as an unload or a press on a box, reaches this form.
  Maquina() { w.ventana.eventos = &form; }

  // Looks only in C:\Calverin\Calverin.ini. A test that moves the program's folder has to read
  // through form.ArchivoIni instead.
  std::wstring Ini(const std::wstring& seccion, const std::wstring& clave) {
    std::wstring archivo = kArchivo;
    return LeeIni(seccion, clave, archivo);
  }
  // Call it before Arranca to choose what the start finds. Called later, it changes the file but
  // not what the form has already read.
  void PonIni(const std::wstring& seccion, const std::wstring& clave, const std::wstring& valor) {
    std::wstring archivo = kArchivo;
    GrabaIni(seccion, clave, valor, archivo);
  }
  // The load comes first, then the activation, as for a real window. Tests that need only the
  // folder, the start-up entry or ArchivoIni call AlCargar alone.
  void Arranca() {
    form.AlCargar();
    form.AlActivar();
  }
  // The ticks of the ten boxes as a text of 0 and 1.
  std::string Marcas() {
    std::string r;
    // The position in the text is the step: "1111100000" means that boxes 0 to 4 are ticked.
    for (int i = 0; i < 10; ++i) r += static_cast<char>('0' + w.ventana.Marca(chkUnistal(i)));
    return r;
  }
  // The index of the one highlighted caption (bold at 10 points), -1 when
  // none is, -2 when the captions are not consistent.
  int Resaltado() {
    int r = -1;
    for (int i = 0; i < 10; ++i) {
      bool negrita = w.ventana.Negrita(lblUnistal(i));
      double pt = w.ventana.TamanoLetra(lblUnistal(i));
      // Two looks are valid: bold at 10 points, or plain at 8. Bold at 8 or plain at 10 gives -2,
      // so a caption left half restored fails the test instead of passing as not highlighted.
      if (negrita && pt == 10.0) {
        if (r != -1) return -2;
        r = i;
      } else if (negrita || pt != 8.0) {
        return -2;
      }
    }
    return r;
  }

  const std::wstring kArchivo = L"C:\\Calverin\\Calverin.ini";
  // Declared before the form, so it is built first and destroyed last. LeeIni and LeeRegistro are
  // given no machine, so they work on the platform in place at that moment.
  fakes::FakePlataforma w;
  frmCalverin form;
};

// Googletest builds a new fixture for each TEST_F, so each one gets a fresh machine. The table
// tests use plain TEST and build a Maquina for each row, so no row sees the settings of the one
// before.
class InicioTest : public ::testing::Test, public Maquina {};

TEST_F(InicioTest, SinArchivoDeConfiguracionEscribeLosValoresPorDefecto) {
  Arranca();

  // Read back from the file and not from the form: the start must store the defaults it chose, not
  // just use them.
  EXPECT_EQ(Ini(L"MySQL", L"Ruta BIN"), L"c:\\mysql\\bin\\");
  EXPECT_EQ(Ini(L"Programa", L"Proceso actual"), L"0");
  EXPECT_EQ(Ini(L"Programa", L"Proceso automático"), L"S");
  EXPECT_EQ(Ini(L"Programa", L"Es servidor"), L"N");

  EXPECT_EQ(form.ArchivoIni, L"C:\\Calverin\\Calverin.ini");
  EXPECT_EQ(form.RutaBin, L"c:\\mysql\\bin\\");
  EXPECT_EQ(form.Paso, 0);
  EXPECT_TRUE(form.Automatico);
  EXPECT_FALSE(form.EsServidor);
  EXPECT_FALSE(form.PrimeraVez);

  EXPECT_EQ(w.ventana.Texto(Control::Label3),
            L"Este equipo se reconoció como: TERMINAL\r\n\r\nEjecución de opciones: AUTOMÁTICA");
  EXPECT_EQ(Marcas(), "0000000000");
  EXPECT_EQ(Resaltado(), 0);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(w.ventana.Habilitado(chkUnistal(i))) << i;
  EXPECT_FALSE(w.ventana.Timer2Activo());
  EXPECT_FALSE(w.ventana.Visible(Control::Label1));
}

TEST_F(InicioTest, LaCarpetaDelProgramaEsLaCarpetaDeTrabajoYSeRegistraElArranqueEntreComillas) {
  w.programa.carpeta = L"D:\\Archivos de programa\\Calverin Ñ";
  w.programa.nombre = L"Actualiza";
  form.AlCargar();

  EXPECT_EQ(w.programa.CarpetaActual(), L"D:\\Archivos de programa\\Calverin Ñ");
  // The whole list is compared, so both the order (folder, then drive) and the absence of further
  // changes count.
  EXPECT_EQ(w.programa.cambios,
            (std::vector<std::wstring>{L"dir:D:\\Archivos de programa\\Calverin Ñ", L"drive:D"}));
  // The folder has blanks in it. Without the quotes Windows could cut the command at the first one
  // and look for "D:\Archivos".
  EXPECT_EQ(LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE),
            L"\"D:\\Archivos de programa\\Calverin Ñ\\Actualiza.exe\"");
  EXPECT_EQ(form.ArchivoIni, L"D:\\Archivos de programa\\Calverin Ñ\\Calverin.ini");
}

// A Windows whose ANSI and OEM code pages are UTF-8 ("Use Unicode UTF-8 for
// worldwide language support") starts the program as a Spanish one does: the
// window comes up on its first step, with the folder's accents kept in the
// configuration file and the start-up entry.
TEST(Inicio, CualquierPaginaDeCodigosLlegaALaVentana) {
  struct Caso {
    const char* que;
    int ansi, oem;
  };
  // The accented letters take one byte each in code page 1252 and two in 65001, so a conversion
  // that counts on one byte per letter would spoil the path in the second row.
  const Caso casos[] = {{"Spanish Windows", 1252, 850}, {"UTF-8 for every language", 65001, 65001}};
  for (const auto& c : casos) {
    Maquina m;
    m.w.paginaCodigos.pagina = c.ansi;
    m.w.paginaCodigos.paginaOem = c.oem;
    m.w.programa.carpeta = L"D:\\Programas\\Calver\u00edn \u00d1";
    m.w.programa.nombre = L"Actualiza";
    m.Arranca();

    EXPECT_EQ(m.form.ArchivoIni, L"D:\\Programas\\Calver\u00edn \u00d1\\Calverin.ini") << c.que;
    EXPECT_EQ(LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE),
              L"\"D:\\Programas\\Calver\u00edn \u00d1\\Actualiza.exe\"")
        << c.que;
    std::wstring archivo = m.form.ArchivoIni;
    EXPECT_EQ(LeeIni(L"Programa", L"Proceso autom\u00e1tico", archivo), L"S") << c.que;
    EXPECT_EQ(m.Marcas(), "0000000000") << c.que;
    EXPECT_EQ(m.Resaltado(), 0) << c.que;
  }
}

TEST(Inicio, CarpetasSinLetraDeUnidadOEnLaRaiz) {
  struct Caso {
    std::wstring carpeta;
    std::vector<std::wstring> cambios;
    std::wstring archivoIni;
  };
  const Caso casos[] = {
      {L"\\\\servidor\\comun\\Calverin", {L"dir:\\\\servidor\\comun\\Calverin"},
       L"\\\\servidor\\comun\\Calverin\\Calverin.ini"},
      {L"C:\\", {L"dir:C:\\", L"drive:C"}, L"C:\\Calverin.ini"},
      {L"\\\\?\\D:\\Calverin", {L"dir:D:\\Calverin", L"drive:D"}, L"\\\\?\\D:\\Calverin\\Calverin.ini"},
  };
  for (const auto& c : casos) {
    Maquina m;
    m.w.programa.carpeta = c.carpeta;
    m.form.AlCargar();
    EXPECT_EQ(m.w.programa.cambios, c.cambios) << c.carpeta;
    EXPECT_EQ(m.form.ArchivoIni, c.archivoIni) << c.carpeta;
  }
}

TEST_F(InicioTest, RutaBinSinBarraFinalLaLlevaSoloEnMemoria) {
  PonIni(L"MySQL", L"Ruta BIN", L"d:\\mysql\\bin");
  Arranca();
  EXPECT_EQ(form.RutaBin, L"d:\\mysql\\bin\\");
  // The backslash is added to the form's copy only; the user's own value in the file is not
  // rewritten.
  EXPECT_EQ(Ini(L"MySQL", L"Ruta BIN"), L"d:\\mysql\\bin");
}

TEST(Inicio, ModoAutomaticoOManual) {
  struct Caso {
    std::wstring valor;
    bool automatico;
  };
  // Only the letter S alone, in either case and with blanks around it, means automatic. "SI"
  // begins with S and is still manual.
  const Caso casos[] = {{L"S", true}, {L"  s  ", true}, {L"N", false}, {L"no", false}, {L"x", false}, {L"SI", false}};
  for (const auto& c : casos) {
    Maquina m;
    m.PonIni(L"Programa", L"Proceso automático", c.valor);
    m.Arranca();
    EXPECT_EQ(m.form.Automatico, c.automatico) << c.valor;
    const std::wstring modo = c.automatico ? L"AUTOMÁTICA" : L"MANUAL";
    EXPECT_EQ(m.w.ventana.Texto(Control::Label3),
              L"Este equipo se reconoció como: TERMINAL\r\n\r\nEjecución de opciones: " + modo)
        << c.valor;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(m.w.ventana.Habilitado(chkUnistal(i)), !c.automatico) << c.valor << " box " << i;
      EXPECT_TRUE(m.w.ventana.Habilitado(lblUnistal(i))) << c.valor << " caption " << i;
    }
    // The value reads back without its outer blanks but is otherwise untouched: "  s  " gives "s",
    // not "S".
    EXPECT_EQ(m.Ini(L"Programa", L"Proceso automático"), RecortaEspacios(c.valor))
        << "the file keeps what it had";
  }
}

TEST(Inicio, PasoActualMarcasYResaltado) {
  struct Caso {
    std::wstring valor;
    int paso;
    std::string marcas;
    int resaltado;
  };
  // Step n ticks boxes 0 to n-1, but step 9 ticks the tenth box too. Step 10 has no caption of its
  // own, hence -1. A fraction rounds, with halves going to the even number: 3.5 gives 4 and 2.5
  // gives 2. In "7x" the leading number counts. The range is checked after rounding, so 10.6
  // becomes 11 and falls back to 0, while "1e1" is 10 and is accepted.
  const Caso casos[] = {
      {L"0", 0, "0000000000", 0},
      {L"5", 5, "1111100000", 5},
      {L" 5 ", 5, "1111100000", 5},
      {L"9", 9, "1111111111", 9},
      {L"10", 10, "1111111111", -1},
      {L"abc", 0, "0000000000", 0},
      {L"3.5", 4, "1111000000", 4},
      {L"2.5", 2, "1100000000", 2},
      {L"7x", 7, "1111111000", 7},
      // Values the program never writes start from the first step.
      {L"-1", 0, "0000000000", 0},
      {L"11", 0, "0000000000", 0},
      {L"255", 0, "0000000000", 0},
      {L"300", 0, "0000000000", 0},
      {L"10.6", 0, "0000000000", 0},
      {L"1e1", 10, "1111111111", -1},
  };
  for (const auto& c : casos) {
    Maquina m;
    m.PonIni(L"Programa", L"Proceso actual", c.valor);
    m.Arranca();
    EXPECT_EQ(m.form.Paso, c.paso) << c.valor;
    EXPECT_EQ(m.Marcas(), c.marcas) << c.valor;
    EXPECT_EQ(m.Resaltado(), c.resaltado) << c.valor;
  }
}

TEST_F(InicioTest, ElServidorSeReconocePorLaEntradaDeDesinstalacion) {
  // Blanks around the command do not matter. The entry must be there before the start, which is
  // when the role is decided and saved.
  GrabaRegistro(kDesinstalaServidor, L"UninstallString", L"  C:\\WINDOWS\\unins.exe -r  ", kHKEY_LOCAL_MACHINE);
  Arranca();
  EXPECT_TRUE(form.EsServidor);
  EXPECT_EQ(Ini(L"Programa", L"Es servidor"), L"S");
  EXPECT_EQ(w.ventana.Texto(Control::Label3),
            L"Este equipo se reconoció como: SERVIDOR\r\n\r\nEjecución de opciones: AUTOMÁTICA");
}

// The old server's entry goes at step 3: a server whose settings file was
// lost afterwards is known by the verified dump in its folder (the dump and
// its counts), which a terminal never makes. One of the two is not enough.
TEST(Inicio, SinRolGuardadoElRespaldoVerificadoHaceServidor) {
  struct Caso {
    const char* nombre;
    bool respaldo;
    bool filas;
    bool servidor;
  };
  const Caso casos[] = {{"dump and counts", true, true, true},
                        {"dump alone", true, false, false},
                        {"counts alone", false, true, false},
                        {"neither", false, false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m;
    // No uninstall entry is put on this machine, so the two files alone decide the role.
    m.w.archivos.PonCarpeta("C:\\Calverin");
    if (c.respaldo) m.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\n");
    if (c.filas) m.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", "ventas\tclientes\t3\t3\r\n");
    m.Arranca();
    EXPECT_EQ(m.form.EsServidor, c.servidor);
    EXPECT_EQ(m.Ini(L"Programa", L"Es servidor"), c.servidor ? L"S" : L"N");
  }
}

TEST(Inicio, EsServidorGuardadoNuncaSeReevalua) {
  struct Caso {
    std::wstring guardado;
    bool entrada;
    bool servidor;
  };
  // Any saved value wins over the registry. "N" stays a terminal although the entry exists, " s "
  // is a server without it, and "x" counts as saved but is not S, so it is a terminal.
  const Caso casos[] = {{L"N", true, false}, {L" s ", false, true}, {L"x", true, false}};
  for (const auto& c : casos) {
    Maquina m;
    m.PonIni(L"Programa", L"Es servidor", c.guardado);
    if (c.entrada) GrabaRegistro(kDesinstalaServidor, L"UninstallString", L"unins.exe", kHKEY_LOCAL_MACHINE);
    m.Arranca();
    EXPECT_EQ(m.form.EsServidor, c.servidor) << c.guardado;
    EXPECT_EQ(m.Ini(L"Programa", L"Es servidor"), RecortaEspacios(c.guardado));
  }
}

TEST_F(InicioTest, SoloLaPrimeraActivacionHaceSuTrabajo) {
  Arranca();
  // These three changes are what a second full activation would disturb or pick up: it would write
  // Label3 again and read the new role.
  w.ventana.PonTexto(Control::Label3, L"otro");
  w.ventana.PonMarca(chkUnistal(0), 1);
  PonIni(L"Programa", L"Es servidor", L"S");
  form.AlActivar();
  EXPECT_EQ(w.ventana.Texto(Control::Label3), L"otro");
  EXPECT_FALSE(form.EsServidor);
  EXPECT_EQ(Marcas(), "1000000000");
}

TEST_F(InicioTest, ConfiguracionQueNoSePuedeEscribirUsaLosValoresPorDefecto) {
  GrabaRegistro(kDesinstalaServidor, L"UninstallString", L"unins.exe", kHKEY_LOCAL_MACHINE);
  w.perfil.fallaEscritura = true;
  Arranca();  // must end: no endless read-until-set
  EXPECT_EQ(form.RutaBin, L"c:\\mysql\\bin\\");
  EXPECT_EQ(form.Paso, 0);
  EXPECT_TRUE(form.Automatico);
  // The role still comes from the registry although it cannot be saved. The empty value read below
  // shows that nothing reached the file, so the form's values are its own defaults.
  EXPECT_TRUE(form.EsServidor);
  EXPECT_EQ(Ini(L"Programa", L"Proceso actual"), L"");
  EXPECT_EQ(Resaltado(), 0);
}

TEST(Inicio, AlDescargarElArranqueSeBorraSoloPasadoElReinicio) {
  struct Caso {
    std::wstring paso;
    bool quedaArranque;
  };
  // The limit lies between 3 and 4: up to step 3 the program must still come back at logon, and
  // from step 4 on the unload removes the entry.
  const Caso casos[] = {{L"0", true}, {L"3", true}, {L"4", false}, {L"10", false}};
  for (const auto& c : casos) {
    Maquina m;
    m.PonIni(L"Programa", L"Proceso actual", c.paso);
    m.Arranca();
    // Every start registers the entry, whatever the step. Without this check, a row that expects
    // it gone could pass because it was never written.
    ASSERT_FALSE(LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE).empty());
    // The unload ends the program, which the fake shows by throwing. The machine outlives the
    // exception, so its registry and settings can be looked at afterwards.
    EXPECT_THROW(m.w.ventana.Descarga(), ProgramaTerminado);
    EXPECT_EQ(!LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE).empty(), c.quedaArranque) << c.paso;
    EXPECT_EQ(m.Ini(L"Programa", L"Proceso actual"), c.paso) << "nothing is saved at unload";
  }
}

TEST_F(InicioTest, PulsarUnaCasillaEnModoManualResaltaSuPaso) {
  // Manual mode is needed here, since in automatic mode the boxes are disabled.
  PonIni(L"Programa", L"Proceso automático", L"N");
  PonIni(L"Programa", L"Proceso actual", L"5");
  Arranca();
  ASSERT_EQ(Resaltado(), 5);

  // A press toggles the box and moves the highlight to it, while form.Paso stays at 5, the step
  // the program is really at.
  w.ventana.PulsaCasilla(6);
  EXPECT_EQ(Resaltado(), 6);
  EXPECT_EQ(w.ventana.Texto(lblUnistal(6)), L"MySQL Administrator");
  EXPECT_EQ(Marcas(), "1111101000");
  EXPECT_EQ(form.Paso, 5);

  w.ventana.PulsaCasilla(2);  // unticks a step done: only the tick and the highlight change
  EXPECT_EQ(Resaltado(), 2);
  EXPECT_EQ(Marcas(), "1101101000");
  EXPECT_EQ(form.Paso, 5);
}

TEST_F(InicioTest, MarcaPasosHechosNuncaQuitaMarcas) {
  Arranca();
  w.ventana.PonMarca(chkUnistal(7), 1);
  form.Paso = 3;
  form.MarcaPasosHechos();
  // Step 3 ticks boxes 0 to 2, and box 7, ticked by hand, stays as it was.
  EXPECT_EQ(Marcas(), "1110000100");
}

}  // namespace
}  // namespace calverin
