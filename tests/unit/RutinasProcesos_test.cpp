// Running a command line and waiting for it; opening a document.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "fakes/FakeProcesos.h"
#include "fakes/FakeReloj.h"
#include "system/Rutinas.h"

namespace calverin {
namespace {

using fakes::FakeProcesos;
using platform::kINFINITE;

class ProcesosTest : public ::testing::Test {
 protected:
  ProcesosTest() {
    w.ventana.alCeder = [this] {
      procesos.sucesos.push_back("yield");
      reloj.Cede();
    };
  }

  fakes::FakePlataforma w;
  fakes::FakeReloj& reloj = w.reloj;
  FakeProcesos& procesos = w.procesos;
};

const std::string kScript = "C:\\Archivos de programa\\Calverin\\respalda.bat";
const std::wstring kLinea = L"\"C:\\Archivos de programa\\Calverin\\respalda.bat\"";

TEST_F(ProcesosTest, EjecutaYEspera) {
  struct Caso {
    const char* nombre;
    std::int64_t duracion;      // of the process, from its start
    std::uint32_t limite;       // what the caller passes
    bool resultado;
    std::uint32_t espera;       // what the wait returned
    std::int64_t reloj;         // the clock when it returns
  };
  // The clock starts at 0; the one yield before the wait takes 100 ms.
  const Caso casos[] = {
      {"ends after 3 s, no limit", 3000, kINFINITE, true, platform::kWAIT_OBJECT_0, 3000},
      {"ends at once", 0, kINFINITE, true, platform::kWAIT_OBJECT_0, 100},
      {"ends before its limit", 3000, 5000, true, platform::kWAIT_OBJECT_0, 3000},
      {"outlives its limit", 10000, 2000, true, platform::kWAIT_TIMEOUT, 2100},
  };
  for (const auto& c : casos) {
    fakes::FakePlataforma plataforma;
    auto& r = plataforma.reloj;
    auto& p = plataforma.procesos;
    plataforma.ventana.alCeder = [&] { r.Cede(); };
    p.AgregaPrograma(kScript, c.duracion);

    EXPECT_EQ(EjecutaYEspera(kLinea, c.limite), c.resultado) << c.nombre;

    ASSERT_EQ(p.procesos.size(), 1u) << c.nombre;
    EXPECT_EQ(p.procesos[0].lineaComandos, "\"C:\\Archivos de programa\\Calverin\\respalda.bat\"") << c.nombre;
    EXPECT_EQ(p.procesos[0].mostrar, platform::kSW_SHOWNORMAL) << c.nombre;
    ASSERT_EQ(p.esperas.size(), 1u) << c.nombre;
    EXPECT_EQ(p.esperas[0].milisegundos, c.limite) << c.nombre;
    EXPECT_EQ(p.esperas[0].resultado, c.espera) << c.nombre;
    EXPECT_EQ(r.Ahora(), c.reloj) << c.nombre;
    EXPECT_EQ(p.ManejadoresAbiertos(), 0) << c.nombre;
    EXPECT_TRUE(plataforma.ventana.mensajes.empty()) << c.nombre;
  }
}

TEST_F(ProcesosTest, ArrancaCedeUnaVezEsperaYCierra) {
  procesos.AgregaPrograma(kScript, 1000);
  EXPECT_TRUE(EjecutaYEspera(kLinea, kINFINITE));
  EXPECT_EQ(procesos.sucesos,
            (std::vector<std::string>{"CreateProcessA", "yield", "WaitForSingleObject", "GetExitCodeProcess",
                                      "CloseHandle"}));
}

TEST_F(ProcesosTest, UnProgramaQueNoExisteDaFalsoEnSeguida) {
  EXPECT_FALSE(EjecutaYEspera(L"\"C:\\no\\existe.exe\" /x", kINFINITE));
  EXPECT_EQ(procesos.sucesos, std::vector<std::string>{"CreateProcessA"});
  EXPECT_TRUE(procesos.esperas.empty());
  EXPECT_EQ(w.ventana.cesiones, 0);
  EXPECT_EQ(reloj.Ahora(), 0);
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

TEST_F(ProcesosTest, UnaEsperaQueFallaDaFalsoYCierraElManejador) {
  procesos.AgregaPrograma(kScript, 1000);
  procesos.fallaProximaEspera = true;
  EXPECT_FALSE(EjecutaYEspera(kLinea, kINFINITE));
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
}

TEST_F(ProcesosTest, SinLimiteEsperaHastaQueElProcesoTermina) {
  // A process with no end of its own, ended from outside while it is waited for.
  procesos.AgregaPrograma("C:\\desinstalar.exe", FakeProcesos::kNunca);
  procesos.alEsperar = [this](platform::Manejador) {
    reloj.AvanzaBloqueado(60000);
    procesos.Termina(0);
  };
  EXPECT_TRUE(EjecutaYEspera(L"C:\\desinstalar.exe /S", kINFINITE));
  EXPECT_EQ(procesos.esperas[0].resultado, platform::kWAIT_OBJECT_0);
  EXPECT_EQ(reloj.Ahora(), 60100);
}

TEST_F(ProcesosTest, LaLineaDeComandosVaEnAnsi) {
  procesos.AgregaPrograma("C:\\Instalaci\xF3n\\desinstala.exe", 10);
  EXPECT_TRUE(EjecutaYEspera(L"C:\\Instalación\\desinstala /quitar «todo»", kINFINITE));
  ASSERT_EQ(procesos.procesos.size(), 1u);
  EXPECT_EQ(procesos.procesos[0].lineaComandos, "C:\\Instalaci\xF3n\\desinstala /quitar \xABtodo\xBB");
}

// The runner's wait: asleep until the process ends, a message comes or it is
// time to tell; each message goes to the window's events, the telling comes
// once a stretch, and the wait ends exactly when the process does.
TEST_F(ProcesosTest, EjecutaAtendiendoAtiendeLaVentanaHastaQueTermina) {
  procesos.AgregaPrograma(kScript, 2500);
  auto anota = [this](const char* que) { procesos.sucesos.push_back(que + std::to_string(reloj.Ahora())); };
  reloj.LlegaMensaje(300, [&] { anota("click "); });
  reloj.LlegaMensaje(1200, [&] { anota("click "); });
  // The clock: 0 the start, 100 after the first yield (the stretch begins),
  // each yield 100 ms.
  EXPECT_TRUE(EjecutaAtendiendo(kLinea, 1000, [&] { anota("tell "); }));
  const std::string kEspera = "MsgWaitForMultipleObjects";
  EXPECT_EQ(procesos.sucesos,
            (std::vector<std::string>{"CreateProcessA", "yield", kEspera, "yield", "click 300", kEspera, "tell 1100",
                                      kEspera, "yield", "click 1200", kEspera, "tell 2100", kEspera,
                                      "GetExitCodeProcess", "CloseHandle"}));
  std::vector<std::uint32_t> limites, resultados;
  for (const auto& e : procesos.esperas) {
    limites.push_back(e.milisegundos);
    resultados.push_back(e.resultado);
  }
  EXPECT_EQ(limites, (std::vector<std::uint32_t>{1000, 700, 1000, 800, 1000})) << "each wait up to the next telling";
  EXPECT_EQ(resultados, (std::vector<std::uint32_t>{platform::kWAIT_MENSAJE, platform::kWAIT_TIMEOUT,
                                                    platform::kWAIT_MENSAJE, platform::kWAIT_TIMEOUT,
                                                    platform::kWAIT_OBJECT_0}));
  EXPECT_EQ(procesos.esperas.back().hasta, 2500) << "it returns when the process ends";
  EXPECT_EQ(reloj.Ahora(), 2500);
  EXPECT_EQ(reloj.mensajesAtendidos, 2);
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
}

// However many messages come, no time passing means no telling.
TEST_F(ProcesosTest, EjecutaAtendiendoSinTiempoNoAvisa) {
  reloj.paso = 0;  // yields take no time
  procesos.AgregaPrograma(kScript, 900);
  int atendidos = 0;
  for (int i = 0; i < 5; ++i) reloj.LlegaMensaje(0, [&] { ++atendidos; });
  int avisos = 0;
  EXPECT_TRUE(EjecutaAtendiendo(kLinea, 1000, [&] { ++avisos; }));
  EXPECT_EQ(atendidos, 5);
  EXPECT_EQ(avisos, 0);
  EXPECT_EQ(reloj.Ahora(), 900);
}

// Telling is optional; a process that outlives many stretches is told about
// at each of them and still waited for to its end, with no limit.
TEST_F(ProcesosTest, EjecutaAtendiendoSinLimite) {
  procesos.AgregaPrograma(kScript, 3600 * 1000 + 50);
  EXPECT_TRUE(EjecutaAtendiendo(kLinea, 1000, {}));
  EXPECT_EQ(reloj.Ahora(), 3600 * 1000 + 50);
  int avisos = 0;
  procesos.AgregaPrograma("C:\\otro.exe", 5050);
  EXPECT_TRUE(EjecutaAtendiendo(L"C:\\otro.exe", 1000, [&] { ++avisos; }));
  EXPECT_EQ(avisos, 4) << "at 1100, 2100, 3100 and 4100 ms after the first yield";
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
}

TEST_F(ProcesosTest, EjecutaAtendiendoQueNoArrancaOFallaDaFalso) {
  int avisos = 0;
  EXPECT_FALSE(EjecutaAtendiendo(L"\"C:\\no\\existe.exe\" /x", 1000, [&] { ++avisos; }));
  EXPECT_EQ(w.ventana.cesiones, 0);
  procesos.AgregaPrograma(kScript, 5000);
  procesos.fallaProximaEspera = true;
  EXPECT_FALSE(EjecutaAtendiendo(kLinea, 1000, [&] { ++avisos; }));
  EXPECT_EQ(avisos, 0);
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
}

// Every command line in the run's log as it starts, and how it ended: its
// exit code, still running when a limited wait ran out, not started, or a
// wait that failed. Both waits alike.
TEST_F(ProcesosTest, CadaLineaDeComandosYSuCodigoEnLaBitacora) {
  const std::string kLog = "C:\\Archivos de programa\\Calverin\\Calverin.log";
  const std::string kInicio = "2026-12-16 09:05:07  Se ejecuta: \"C:\\Archivos de programa\\Calverin\\respalda.bat\"\r\n";
  struct Caso {
    const char* nombre;
    bool atendiendo;        // EjecutaAtendiendo, else EjecutaYEspera
    std::int64_t duracion;  // of the process
    std::uint32_t codigo;   // it ends with
    std::uint32_t limite;   // of EjecutaYEspera
    bool existe, fallaEspera;
    std::string bitacora;
  };
  const std::string kFin = ": \"C:\\Archivos de programa\\Calverin\\respalda.bat\"\r\n";
  const Caso casos[] = {
      {"ends with 0", false, 1000, 0, kINFINITE, true, false,
       kInicio + "2026-12-16 09:05:08  Termin\xF3 con el c\xF3" "digo de salida 0" + kFin},
      {"ends with 1603, attended", true, 61000, 1603, kINFINITE, true, false,
       kInicio + "2026-12-16 09:06:08  Termin\xF3 con el c\xF3" "digo de salida 1603" + kFin},
      {"outlives its limit", false, 10000, 0, 2000, true, false,
       kInicio + "2026-12-16 09:05:09  Sigue en marcha al dejar de esperarlo" + kFin},
      {"not there", false, 0, 0, kINFINITE, false, false,
       "2026-12-16 09:05:07  No se pudo ejecutar: \"C:\\Archivos de programa\\Calverin\\respalda.bat\"\r\n"},
      {"the wait fails", false, 1000, 0, kINFINITE, true, true,
       kInicio + "2026-12-16 09:05:07  No se pudo esperar a que terminara" + kFin},
      {"the wait fails, attended", true, 1000, 0, kINFINITE, true, true,
       kInicio + "2026-12-16 09:05:07  No se pudo esperar a que terminara" + kFin},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma p;
    p.ventana.alCeder = [&] { p.reloj.Cede(); };
    p.programa.carpeta = L"C:\\Archivos de programa\\Calverin";
    p.archivos.PonCarpeta("C:\\Archivos de programa\\Calverin");
    if (c.existe) p.procesos.AgregaPrograma(kScript, c.duracion, c.codigo);
    p.procesos.fallaProximaEspera = c.fallaEspera;
    if (c.atendiendo) {
      EjecutaAtendiendo(kLinea, 1000, {});
    } else {
      EjecutaYEspera(kLinea, c.limite);
    }
    EXPECT_EQ(p.archivos.Contenido(kLog), c.bitacora);
    EXPECT_EQ(p.procesos.ManejadoresAbiertos(), 0);
  }
}

TEST_F(ProcesosTest, AbreDocumento) {
  for (const std::intptr_t devuelto : {42, 2, 31}) {
    procesos.aperturas.clear();
    procesos.resultadoShellExecute = devuelto;
    w.programa.carpeta = L"C:\\Archivos de programa\\Calverin Ñ";

    EXPECT_EQ(AbreDocumento(L"Instalacion.htm", 0x4567), devuelto);

    ASSERT_EQ(procesos.aperturas.size(), 1u);
    EXPECT_EQ(procesos.aperturas[0].propietaria, 0x4567u);
    EXPECT_EQ(procesos.aperturas[0].archivo, "Instalacion.htm");
    EXPECT_EQ(procesos.aperturas[0].carpeta, "C:\\Archivos de programa\\Calverin \xD1");
    EXPECT_EQ(procesos.aperturas[0].mostrar, platform::kSW_SHOWMAXIMIZED);
  }
  EXPECT_TRUE(w.ventana.mensajes.empty());
}

}  // namespace
}  // namespace calverin
