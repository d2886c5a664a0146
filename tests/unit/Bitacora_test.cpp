// The run's log: its lines, what never reaches it, and the boxes of the
// window noted on their way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/Bitacora.h"
#include "system/VentanaConBitacora.h"

namespace calverin {
namespace {

using Op = fakes::FakeArchivos::Operacion;
const std::string kLog = "C:\\Calverin\\Calverin.log";

// The fake clock's date and time at 0 ms (see FakeReloj::fecha).
const std::string kAhora = "2026-12-16 09:05:07  ";

class BitacoraTest : public ::testing::Test {
 protected:
  BitacoraTest() { w.archivos.PonCarpeta("C:\\Calverin"); }
  ~BitacoraTest() override { OlvidaSecretosBitacora(); }
  fakes::FakePlataforma w;
};

// Each line: the local date and time, two blanks, the text on one line, in
// the ANSI code page, CR LF; appended after what the file held.
TEST_F(BitacoraTest, CadaLineaConSuFechaYHoraAlFinal) {
  struct Caso {
    const char* nombre;
    std::vector<std::wstring> textos;
    std::int64_t avanza;  // ms the clock moves on before each text
    std::string antes;     // the file before, when there is one
    std::string despues;
  };
  const Caso casos[] = {
      {"a new file", {L"Paso 0 (Respaldar base de datos): inicio"}, 0, "",
       kAhora + "Paso 0 (Respaldar base de datos): inicio\r\n"},
      {"appended to an earlier run's lines", {L"uno", L"dos"}, 0, "2026-12-15 18:00:00  anterior\r\n",
       "2026-12-15 18:00:00  anterior\r\n" + kAhora + "uno\r\n" + kAhora + "dos\r\n"},
      {"the clock moves on", {L"uno", L"dos"}, 61500, "",
       "2026-12-16 09:06:08  uno\r\n2026-12-16 09:07:10  dos\r\n"},
      {"accented text in the code page", {L"Restauraci\u00f3n: a\u00f1o \u00ab1\u00bb"}, 0, "",
       kAhora + "Restauraci\xF3n: a\xF1o \xAB" "1\xBB\r\n"},
      {"a character the code page lacks", {L"Zq\u03A9"}, 0, "", kAhora + "Zq?\r\n"},
      {"line ends of the text", {L"uno\r\ndos\ntres\rcuatro\r\n"}, 0, "",
       kAhora + "uno | dos | tres | cuatro | \r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    if (!c.antes.empty()) p.archivos.PonArchivo(kLog, c.antes);
    for (const auto& t : c.textos) {
      p.reloj.Avanza(c.avanza);
      AnotaBitacora(t);
    }
    EXPECT_EQ(p.archivos.Contenido(kLog), c.despues);
    EXPECT_EQ(p.archivos.ArchivosAbiertos(), 0);
  }
}

// The log goes beside the program, wherever that is.
TEST_F(BitacoraTest, EnLaCarpetaDelPrograma) {
  w.programa.carpeta = L"D:\\Actualizaci\u00f3n";
  w.archivos.AgregaUnidad("D:");
  w.archivos.PonCarpeta("D:\\Actualizaci\xF3n");
  AnotaBitacora(L"uno");
  EXPECT_EQ(w.archivos.Contenido("D:\\Actualizaci\xF3n\\Calverin.log"), kAhora + "uno\r\n");
  EXPECT_FALSE(w.archivos.Existe(kLog));
}

// Another program reading the log (a technician's editor) does not keep a
// line out; a program that holds it for itself alone does, and so do a full
// disk and a folder without rights: the line is dropped, nothing is raised
// or shown, no numbered file stays taken, the file is left as it was.
TEST_F(BitacoraTest, UnaLineaQueNoSePuedeEscribirSePierdeSinMas) {
  struct Caso {
    const char* nombre;
    std::function<void(fakes::FakePlataforma&)> prepara;
    bool escrita;
  };
  const Caso casos[] = {
      {"read by another program", [](fakes::FakePlataforma& p) {
         platform::Manejador h;
         ASSERT_EQ(p.archivos.CreateFileA(kLog, platform::kGENERIC_READ,
                                          platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE,
                                          platform::kOPEN_EXISTING, h), 0u);
       }, true},
      {"held by another program", [](fakes::FakePlataforma& p) { p.archivos.Bloquea(kLog); }, false},
      {"a read-only file", [](fakes::FakePlataforma& p) { p.archivos.PonAtributos(kLog, fakes::FakeArchivos::kSoloLectura); },
       false},
      {"no rights in the folder",
       [](fakes::FakePlataforma& p) { p.archivos.Falla(Op::Abrir, kLog, platform::kERROR_ACCESS_DENIED); }, false},
      {"a full disk", [](fakes::FakePlataforma& p) { p.archivos.PonEspacioLibre("C:", 10); }, false},
      {"a write that fails",
       [](fakes::FakePlataforma& p) { p.archivos.Falla(Op::Escribir, kLog, platform::kERROR_CRC); }, false},
      {"a folder that is not there", [](fakes::FakePlataforma& p) { p.programa.carpeta = L"C:\\Borrada"; }, false},
  };
  const std::string antes = "2026-12-15 18:00:00  anterior\r\n";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.archivos.PonCarpeta("C:\\Calverin");
    p.archivos.PonArchivo(kLog, antes);
    c.prepara(p);
    const int abiertos = p.archivos.ArchivosAbiertos();
    EXPECT_NO_THROW(AnotaBitacora(L"una l\u00ednea bastante larga para no caber en el disco"));
    EXPECT_EQ(p.archivos.Contenido(kLog).rfind(antes, 0), 0u) << "what was there stays";
    EXPECT_EQ(p.archivos.Contenido(kLog).size() > antes.size(), c.escrita);
    EXPECT_EQ(p.archivos.ArchivosAbiertos(), abiertos);
    EXPECT_EQ(Numerados().Abiertos(), 0);
    EXPECT_TRUE(p.ventana.mensajes.empty());
  }
}

// Without the ports it needs (a test that installs only some), nothing is
// written and nothing ends the program.
TEST(Bitacora, SinLosPuertosNoEscribeNada) {
  fakes::FakePlataforma w;
  w.archivos.PonCarpeta("C:\\Calverin");
  for (const char* quitado : {"programa", "reloj", "archivos", "paginaCodigos"}) {
    SCOPED_TRACE(quitado);
    platform::Plataforma p = platform::Sistema();
    const std::string q = quitado;
    if (q == "programa") p.programa = nullptr;
    if (q == "reloj") p.reloj = nullptr;
    if (q == "archivos") p.archivos = nullptr;
    if (q == "paginaCodigos") p.paginaCodigos = nullptr;
    {
      platform::GuardaPlataforma sin(p);
      EXPECT_NO_THROW(AnotaBitacora(L"uno"));
    }
    EXPECT_FALSE(w.archivos.Existe(kLog));
  }
  AnotaBitacora(L"uno");
  EXPECT_TRUE(w.archivos.Existe(kLog)) << "with every port, the line is written";
}

// A secret held is written as asterisks, as typed and as the SQL literal a
// server message quotes; once forgotten it is no longer looked for.
TEST_F(BitacoraTest, UnSecretoNoLlegaNuncaAlArchivo) {
  const std::wstring clave = L"s\u00e9'cr\\eto";
  struct Caso {
    const char* nombre;
    std::wstring texto;
    std::string linea;
  };
  const Caso casos[] = {
      {"as typed", L"Error 5, la clave s\u00e9'cr\\eto no vale", "Error 5, la clave ******** no vale"},
      {"as the server quotes the literal",
       L"Error 2013, Lost connection during 'GRANT ... IDENTIFIED BY 's\u00e9\\'cr\\\\eto''",
       "Error 2013, Lost connection during 'GRANT ... IDENTIFIED BY '********''"},
      {"twice, on a second line", L"s\u00e9'cr\\eto\r\ny s\u00e9'cr\\eto", "******** | y ********"},
      {"elsewhere", L"nada que ocultar", "nada que ocultar"},
  };
  OcultaEnBitacora(clave);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    w.archivos.PonArchivo(kLog, "");
    AnotaBitacora(c.texto);
    EXPECT_EQ(w.archivos.Contenido(kLog), kAhora + c.linea + "\r\n");
    EXPECT_FALSE(w.archivos.Guarda("cr\\eto"));
  }
  OlvidaSecretosBitacora();
  w.archivos.PonArchivo(kLog, "");
  AnotaBitacora(L"s\u00e9'cr\\eto");
  EXPECT_EQ(w.archivos.Contenido(kLog), kAhora + "s\xE9'cr\\eto\r\n") << "no longer held";
}

TEST(Bitacora, PrimeraLinea) {
  const std::pair<std::wstring, std::wstring> casos[] = {
      {L"una", L"una"}, {L"una\r\ndos", L"una"}, {L"una\ndos", L"una"}, {L"\r\ndos", L""}, {L"", L""}};
  for (const auto& [texto, primera] : casos) EXPECT_EQ(PrimeraLinea(texto), primera);
}

// The window with its boxes in the log: each box as it shows (its kind, title
// and first line) and its answer, which the caller gets as the window gave
// it; the password dialog's answer, never what was typed in it.
TEST_F(BitacoraTest, LasCajasDeLaVentanaYSusRespuestas) {
  VentanaConBitacora v(w.ventana);
  w.ventana.respuestas = {true, false};
  w.ventana.respuestasClave = {{true, L"Zq'9", L"Zq'9"}, {false, L"", L""}};
  v.MuestraMensaje(L"El archivo no est\u00e1.\r\nProceso detenido", platform::kMB_ICONERROR, L"Atenci\u00f3n");
  EXPECT_TRUE(v.Pregunta(L"\u00bfSeguir?", platform::kMB_ICONEXCLAMATION, L"Errores detectados"));
  EXPECT_FALSE(v.Pregunta(L"\u00bfBorrar?\r\nNo: nada", platform::kMB_ICONINFORMATION, L"Atenci\u00f3n"));
  v.MuestraMensaje(L"Proceso terminado", 0, L"Fin");
  std::wstring clave, confirmacion;
  EXPECT_TRUE(v.PideClave(clave, confirmacion));
  EXPECT_EQ(clave, L"Zq'9");
  EXPECT_EQ(confirmacion, L"Zq'9");
  EXPECT_FALSE(v.PideClave(clave, confirmacion));
  ASSERT_EQ(w.ventana.mensajes.size(), 4u) << "every box reached the window";
  EXPECT_EQ(w.ventana.mensajes[0].texto, L"El archivo no est\u00e1.\r\nProceso detenido");
  EXPECT_EQ(w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
  EXPECT_EQ(w.ventana.dialogosClave, 2);
  const std::string d = "Di\xE1logo \"Contrase\xF1" "a de root\": se pide la contrase\xF1" "a de root para los otros equipos";
  EXPECT_EQ(w.archivos.Contenido(kLog),
            kAhora + "Mensaje \"Atenci\xF3n\" (error): El archivo no est\xE1.\r\n" +
                kAhora + "Respuesta a \"Atenci\xF3n\": Aceptar\r\n" +
                kAhora + "Pregunta \"Errores detectados\" (advertencia): \xBFSeguir?\r\n" +
                kAhora + "Respuesta a \"Errores detectados\": S\xED\r\n" +
                kAhora + "Pregunta \"Atenci\xF3n\" (informaci\xF3n): \xBF" "Borrar?\r\n" +
                kAhora + "Respuesta a \"Atenci\xF3n\": No\r\n" +
                kAhora + "Mensaje \"Fin\" (sin icono): Proceso terminado\r\n" +
                kAhora + "Respuesta a \"Fin\": Aceptar\r\n" +
                kAhora + d + "\r\n" +
                kAhora + "Respuesta a \"Contrase\xF1" "a de root\": Aceptar (la contrase\xF1" "a no se anota)\r\n" +
                kAhora + d + "\r\n" +
                kAhora + "Respuesta a \"Contrase\xF1" "a de root\": Cancelar\r\n");
  EXPECT_FALSE(w.archivos.Guarda("Zq'9"));
}

// Everything else goes to the window underneath, unchanged both ways.
TEST_F(BitacoraTest, LoDemasPasaTalCualALaVentana) {
  VentanaConBitacora v(w.ventana);
  v.PonTexto(platform::Control::Label1, L"texto");
  v.PonEtiqueta(platform::Control::Label1, L"etiqueta");
  v.PonVisible(platform::Control::Label1, false);
  v.PonHabilitado(platform::chkUnistal(3), false);
  v.PonNegrita(platform::lblUnistal(2), true);
  v.PonTamanoLetra(platform::lblUnistal(2), 10.0);
  v.PonMarca(platform::chkUnistal(3), 1);
  v.PonTimer2Activo(true);
  v.PonCursorEspera(true);
  v.EnfocaVentana();
  v.CedeEventos();
  v.EsperaEventos();
  EXPECT_EQ(w.ventana.Texto(platform::Control::Label1), L"texto");
  EXPECT_EQ(v.Texto(platform::Control::Label1), L"texto");
  EXPECT_EQ(v.Etiqueta(platform::Control::Label1), L"etiqueta");
  EXPECT_FALSE(v.Visible(platform::Control::Label1));
  EXPECT_FALSE(v.Habilitado(platform::chkUnistal(3)));
  EXPECT_TRUE(v.Negrita(platform::lblUnistal(2)));
  EXPECT_EQ(v.TamanoLetra(platform::lblUnistal(2)), 10.0);
  EXPECT_EQ(v.Marca(platform::chkUnistal(3)), 1);
  EXPECT_TRUE(v.Timer2Activo());
  EXPECT_TRUE(w.ventana.cursorEspera);
  EXPECT_EQ(w.ventana.enfoques, 1);
  EXPECT_EQ(w.ventana.cesiones + w.ventana.esperas, 2);
  EXPECT_EQ(v.Handle(), w.ventana.Handle());
  EXPECT_FALSE(w.archivos.Existe(kLog)) << "nothing of this is noted";
  EXPECT_THROW(v.Descarga(), fakes::ProgramaTerminado);
  EXPECT_EQ(w.ventana.descargas, 1);
}

}  // namespace
}  // namespace calverin
