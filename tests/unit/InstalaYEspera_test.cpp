// The installer watch: a package is opened, and the wizard waits, tick by tick
// of Timer2, for the installer's windows to come up and close again.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakeArchivos.h"
#include "fakes/FakePlataforma.h"
#include "fakes/FakeProcesos.h"
#include "fakes/FakeReloj.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using fakes::FakeProcesos;

const std::wstring kPaquete = L"mysql-essential-5.1.48-win32.msi";
const std::wstring kTitulo1 = L"MySQL Server 5.1 - Setup Wizard";
const std::wstring kTitulo2 = L"MySQL Server Instance Configuration Wizard";
const std::string kTitulo1A = "MySQL Server 5.1 - Setup Wizard";
const std::string kTitulo2A = "MySQL Server Instance Configuration Wizard";

class InstalaTest : public ::testing::Test {
 protected:
  InstalaTest() { Prepara(w, form); }

  // A machine with the package in the program's folder, the clock driving
  // the window's yields and Timer2.
  static void Prepara(fakes::FakePlataforma& p, frmCalverin& f) {
    p.ventana.eventos = &f;
    p.programa.carpeta = L"C:\\Calverin";
    p.archivos.carpetaActual = "C:\\Calverin";
    p.archivos.PonArchivo("C:\\Calverin\\mysql-essential-5.1.48-win32.msi", "paquete");
    p.reloj.Conecta(p.ventana, f);
  }

  fakes::FakePlataforma w;
  frmCalverin form;
  fakes::FakeArchivos& fs = w.archivos;
  fakes::FakeReloj& reloj = w.reloj;
  FakeProcesos& procesos = w.procesos;
};

TEST_F(InstalaTest, SinPaqueteLoDiceYNoSigue) {
  fs.DeleteFileA("C:\\Calverin\\mysql-essential-5.1.48-win32.msi");
  form.TituloVentana = L"anterior";
  form.VentanaEncontrada = true;
  w.ventana.PonTimer2Activo(true);

  EXPECT_FALSE(form.InstalaYEspera(kPaquete, kTitulo1, kTitulo2));

  EXPECT_TRUE(procesos.aperturas.empty());
  EXPECT_EQ(procesos.busquedas, 0);
  EXPECT_EQ(w.ventana.cesiones + w.ventana.esperas, 0);
  ASSERT_EQ(w.ventana.mensajes.size(), 1u);
  EXPECT_EQ(w.ventana.mensajes[0].texto,
            L"No se encuentra el instalador 'mysql-essential-5.1.48-win32.msi' en la carpeta del programa.\r\n"
            L"Proceso detenido");
  EXPECT_EQ(form.TituloVentana, L"anterior");
}

TEST_F(InstalaTest, AbreElPaqueteMaximizadoDesdeLaCarpetaDelPrograma) {
  procesos.AgregaVentana(kTitulo1A, 1000, 2000);
  form.InstalaYEspera(kPaquete, kTitulo1, L"");
  ASSERT_EQ(procesos.aperturas.size(), 1u);
  EXPECT_EQ(procesos.aperturas[0].propietaria, w.ventana.Handle());
  EXPECT_EQ(procesos.aperturas[0].archivo, "mysql-essential-5.1.48-win32.msi");
  EXPECT_EQ(procesos.aperturas[0].carpeta, "C:\\Calverin");
  EXPECT_EQ(procesos.aperturas[0].mostrar, platform::kSW_SHOWMAXIMIZED);
}

TEST_F(InstalaTest, Vigilancia) {
  struct Ventana {
    std::string titulo;
    std::int64_t desde, hasta;
  };
  struct Caso {
    const char* nombre;
    std::vector<Ventana> ventanas;
    std::wstring titulo2;
    std::size_t ticks;       // ticks of the whole watch
    float segundos;          // counted by the last wait
    std::wstring titulo;     // the caption watched last
    bool sigue = true;       // false: the first window never came, the watch says so
  };
  // Ticks fall at 500, 1000, 1500 ... ms; a window is there from its first
  // time up to, not including, its second.
  const Caso casos[] = {
      {"never comes up", {}, L"", 90, 45.0f, kTitulo1, false},
      {"comes up and closes between two ticks", {{kTitulo1A, 1100, 1400}}, L"", 90, 45.0f, kTitulo1, false},
      {"comes up at the 4th tick and closes before the 13th", {{kTitulo1A, 2000, 6200}}, L"", 13, 6.5f,
       kTitulo1},
      {"closes and comes up again with the same caption",
       {{kTitulo1A, 1000, 3000}, {kTitulo1A, 3200, 8000}}, L"", 6, 3.0f, kTitulo1},
      {"another window's caption is not looked at",
       {{kTitulo2A, 500, 2000}, {kTitulo1A, 3000, 4000}}, L"", 8, 4.0f, kTitulo1},
      {"a second caption after the first",
       {{kTitulo1A, 1000, 2000}, {kTitulo2A, 4000, 7000}}, kTitulo2, 14, 5.0f, kTitulo2},
      {"a second caption that never comes up", {{kTitulo1A, 1000, 2000}}, kTitulo2, 94, 45.0f, kTitulo2},
      {"the first never comes up, the second is not waited for",
       {{kTitulo2A, 46000, 47000}}, kTitulo2, 90, 45.0f, kTitulo1, false},
  };
  for (const auto& c : casos) {
    fakes::FakePlataforma p;
    frmCalverin f;
    Prepara(p, f);
    auto& r = p.reloj;
    auto& procs = p.procesos;
    for (const auto& v : c.ventanas) procs.AgregaVentana(v.titulo, v.desde, v.hasta);
    // The focus must not come back while the watch still ticks.
    std::vector<int> enfoquesAlTick;
    auto tick = r.alCumplirTimer;
    r.alCumplirTimer = [&, tick] {
      enfoquesAlTick.push_back(p.ventana.enfoques);
      tick();
    };

    EXPECT_EQ(f.InstalaYEspera(kPaquete, kTitulo1, c.titulo2), c.sigue) << c.nombre;

    EXPECT_EQ(r.ticks.size(), c.ticks) << c.nombre;
    EXPECT_FLOAT_EQ(f.Segundos, c.segundos) << c.nombre;
    EXPECT_EQ(f.TituloVentana, c.titulo) << c.nombre;
    EXPECT_FALSE(f.VentanaEncontrada) << c.nombre;
    EXPECT_FALSE(p.ventana.Timer2Activo()) << c.nombre;
    EXPECT_EQ(p.ventana.enfoques, 1) << c.nombre;
    for (int e : enfoquesAlTick) EXPECT_EQ(e, 0) << c.nombre;
    EXPECT_EQ(procs.aperturas.size(), 1u) << c.nombre;
    EXPECT_EQ(procs.busquedas, static_cast<int>(c.ticks)) << c.nombre;
    EXPECT_EQ(p.ventana.mensajes.size(), c.sigue ? 0u : 1u) << c.nombre;
    // The loops wait for the next event; only the first turn of each wait for
    // the closing handles the pending events without waiting.
    const int vigilancias = !c.sigue ? 0 : c.titulo2.empty() ? 1 : 2;
    EXPECT_EQ(p.ventana.cesiones, vigilancias) << c.nombre;
  }
}

TEST_F(InstalaTest, UnaVentanaQueNoSeCierraMantieneLaEspera) {
  // Closing the wizard's window is the only other way out; here the test
  // gives up after ten minutes of the clock.
  procesos.AgregaVentana(kTitulo1A, 1000);
  struct Abandono {};
  w.ventana.alCeder = [this] {
    reloj.Cede();
    if (reloj.Ahora() >= 600000) throw Abandono{};
  };
  EXPECT_THROW(form.InstalaYEspera(kPaquete, kTitulo1, L""), Abandono);
  EXPECT_TRUE(form.VentanaEncontrada);
  EXPECT_TRUE(w.ventana.Timer2Activo());
  EXPECT_EQ(reloj.ticks.size(), 1200u);
}

TEST_F(InstalaTest, VigilaVentanaCuentaMedioSegundoYBuscaElTituloEnAnsi) {
  procesos.AgregaVentana("Configuraci\xF3n del servidor", 0);
  form.TituloVentana = L"Configuración del servidor";
  form.Segundos = 2.0f;
  form.VigilaVentana();
  EXPECT_FLOAT_EQ(form.Segundos, 2.5f);
  EXPECT_TRUE(form.VentanaEncontrada);
  form.TituloVentana = L"Otra ventana";
  form.VigilaVentana();
  EXPECT_FLOAT_EQ(form.Segundos, 3.0f);
  EXPECT_FALSE(form.VentanaEncontrada);
}

// A slow installer: its first window comes after the 45 seconds. While its
// process still runs, the stop says it is still starting, and the next press
// waits for that same installer's window instead of opening the package a
// second time; its process is let go once its windows have come and gone.
// One that has ended without a window is opened again by the next press.
TEST_F(InstalaTest, UnInstaladorLentoSeEsperaYNuncaSeAbreDosVeces) {
  procesos.duracionApertura["mysql-essential-5.1.48-win32.msi"] = 90000;
  procesos.AgregaVentana(kTitulo1A, 60000, 62000);
  EXPECT_FALSE(form.InstalaYEspera(kPaquete, kTitulo1, L""));
  ASSERT_EQ(w.ventana.mensajes.size(), 1u);
  EXPECT_EQ(w.ventana.mensajes[0].texto,
            L"El instalador 'mysql-essential-5.1.48-win32.msi' todav\u00eda se est\u00e1 iniciando: no mostr\u00f3 su "
            L"ventana \"MySQL Server 5.1 - Setup Wizard\" en 45 segundos. Cuando se vea su ventana, pulse Iniciar "
            L"para seguir con este paso (el instalador no se abrir\u00e1 otra vez).\r\nProceso detenido");
  EXPECT_EQ(w.ventana.mensajes[0].estilo, platform::kMB_ICONEXCLAMATION);
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 1) << "kept for the next press";

  reloj.Avanza(5000);  // the user reads the box, presses again
  EXPECT_TRUE(form.InstalaYEspera(kPaquete, kTitulo1, L""));
  EXPECT_EQ(procesos.aperturas.size(), 1u) << "never opened twice";
  EXPECT_EQ(w.ventana.mensajes.size(), 1u);
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
}

TEST_F(InstalaTest, UnInstaladorQueTerminoSinVentanaSeAbreDeNuevo) {
  procesos.duracionApertura["mysql-essential-5.1.48-win32.msi"] = 3000;  // fails and ends
  EXPECT_FALSE(form.InstalaYEspera(kPaquete, kTitulo1, L""));
  ASSERT_EQ(w.ventana.mensajes.size(), 1u);
  EXPECT_EQ(w.ventana.mensajes[0].texto.rfind(L"El instalador 'mysql-essential-5.1.48-win32.msi' no mostr\u00f3", 0),
            0u);
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
  procesos.AgregaVentana(kTitulo1A, reloj.Ahora() + 1000, reloj.Ahora() + 2000);
  EXPECT_TRUE(form.InstalaYEspera(kPaquete, kTitulo1, L""));
  EXPECT_EQ(procesos.aperturas.size(), 2u);
  EXPECT_EQ(procesos.ManejadoresAbiertos(), 0);
}

}  // namespace
}  // namespace calverin

namespace calverin {
namespace {

// Without its box: each way a package fails to install is still false, and
// shows nothing (the step that goes on without it says so itself).
struct CasoSinAviso {
  const char* nombre;
  std::function<void(fakes::FakePlataforma&)> prepara;
  friend void PrintTo(const CasoSinAviso& c, std::ostream* os) { *os << c.nombre; }
};

class InstalaSinAvisoTest : public InstalaTest, public ::testing::WithParamInterface<CasoSinAviso> {};

TEST_P(InstalaSinAvisoTest, DevuelveFalsoSinCaja) {
  GetParam().prepara(w);
  EXPECT_FALSE(form.InstalaYEspera(kPaquete, kTitulo1, L"", false));
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_FALSE(w.ventana.Timer2Activo());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, InstalaSinAvisoTest,
    ::testing::Values(
        CasoSinAviso{"SinPaquete",
                     [](fakes::FakePlataforma& p) {
                       p.archivos.DeleteFileA("C:\\Calverin\\mysql-essential-5.1.48-win32.msi");
                     }},
        CasoSinAviso{"TodaviaIniciandose",
                     [](fakes::FakePlataforma& p) {
                       p.procesos.duracionApertura["mysql-essential-5.1.48-win32.msi"] = 90000;
                     }},
        CasoSinAviso{"TerminoSinVentana",
                     [](fakes::FakePlataforma& p) {
                       p.procesos.duracionApertura["mysql-essential-5.1.48-win32.msi"] = 3000;
                     }}),
    [](const auto& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace calverin
