// Administrator rights at start-up: go on when the program has them (or the
// system has no elevation), start again elevated when it has not, and tell
// the user when that start fails; in both last cases the program ends before
// its load writes anything.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "system/Rutinas.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using platform::kHKEY_LOCAL_MACHINE;

const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kIni = "C:\\Calverin\\Calverin.ini";
const std::string kIniAntes = "[Programa]\r\nProceso actual=5\r\n";
const std::wstring kArranqueAntes = L"\"C:\\Anterior\\Calverin.exe\"";
const std::string kTextoSinPermisos =
    "Para actualizar a MySQL 5.0 este programa necesita permisos de administrador. "
    "Vuelva a iniciarlo y acepte la solicitud de permisos.";

// A machine after the restart step: its settings file and an auto-start value
// left by an earlier run; the program started with arguments from a folder
// of its own choosing.
struct Maquina {
  Maquina() {
    w.ventana.eventos = &form;
    w.perfil.PonContenido(kIni, kIniAntes);
    GrabaRegistro(kRun, L"Calverin", kArranqueAntes, kHKEY_LOCAL_MACHINE);
    w.programa.lineaComandos = L"XEVO \"C:\\Instalación nueva\"";
    w.programa.CambiaCarpeta(L"C:\\Datos");
  }
  // What WinMain does: the rights first, the window's load only when they are there.
  bool Arranca() {
    const bool sigue = AseguraAdministrador();
    if (sigue) form.AlCargar();
    return sigue;
  }
  fakes::FakePlataforma w;
  frmCalverin form;
};

TEST(AseguraAdministrador, SigueOReiniciaElevadoOAvisaSinTocarNada) {
  struct Caso {
    const char* nombre;
    std::uint32_t versionMayor;
    bool elevado;
    bool fallaToken;
    std::uint32_t errorRelanzado;
    bool sigue;
    int relanzados;
    int mensajes;
  };
  const Caso casos[] = {
      {"elevated", 6, true, false, 0, true, 0, 0},
      {"no UAC (XP): every process has the rights there", 5, false, false, 0, true, 0, 0},
      {"elevation unreadable: no relaunch that could repeat itself", 6, false, true, 0, true, 0, 0},
      {"not elevated: started again elevated", 6, false, false, 0, false, 1, 0},
      {"not elevated, the user declines (ERROR_CANCELLED)", 6, false, false, platform::kERROR_CANCELLED, false, 0, 1},
      {"not elevated, the start fails otherwise", 6, false, false, platform::kERROR_FILE_NOT_FOUND, false, 0, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m;
    m.w.elevacion.versionMayor = c.versionMayor;
    m.w.elevacion.elevado = c.elevado;
    m.w.elevacion.fallaToken = c.fallaToken;
    m.w.elevacion.errorRelanzado = c.errorRelanzado;

    EXPECT_EQ(m.Arranca(), c.sigue);

    ASSERT_EQ(m.w.elevacion.relanzados.size(), static_cast<std::size_t>(c.relanzados));
    for (const auto& r : m.w.elevacion.relanzados) {
      EXPECT_EQ(r.verbo, "runas");
      EXPECT_EQ(r.archivo, "C:\\Calverin\\Calverin.exe");
      EXPECT_EQ(r.parametros, "XEVO \"C:\\Instalaci\xF3n nueva\"");
      EXPECT_EQ(r.carpeta, "C:\\Datos");
      EXPECT_EQ(r.mostrar, platform::kSW_SHOWNORMAL);
    }
    ASSERT_EQ(m.w.elevacion.mensajes.size(), static_cast<std::size_t>(c.mensajes));
    for (const auto& msg : m.w.elevacion.mensajes) {
      EXPECT_EQ(msg.texto, kTextoSinPermisos);
      EXPECT_EQ(msg.titulo, "Atenci\xF3n");
      EXPECT_EQ(msg.estilo, static_cast<std::uint32_t>(platform::kMB_ICONERROR));
    }
    EXPECT_EQ(m.w.elevacion.tokensAbiertos, 0) << "the token is closed";

    // Going on, the load writes the settings and the auto-start value; ending,
    // both stay as they were, so the next start or logon asks again.
    const auto ini = m.w.perfil.Contenido(kIni);
    ASSERT_TRUE(ini.has_value());
    const std::wstring arranque = LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE);
    if (c.sigue) {
      EXPECT_NE(*ini, kIniAntes);
      EXPECT_EQ(arranque, L"\"C:\\Calverin\\Calverin.exe\"");
    } else {
      EXPECT_EQ(*ini, kIniAntes);
      EXPECT_EQ(arranque, kArranqueAntes);
      EXPECT_EQ(m.w.programa.cambios, std::vector<std::wstring>{L"dir:C:\\Datos"}) << "no working folder changed";
    }
  }
}

TEST(EsAdministrador, PreguntaPorLaElevacionDelTokenPropioSoloDondeHayUac) {
  using Llamadas = std::vector<std::string>;
  const Llamadas conUac = {"GetVersionExA size=148", "OpenProcessToken access=8 own",
                           "GetTokenInformation class=20 length=4", "CloseHandle token"};
  struct Caso {
    const char* nombre;
    std::uint32_t versionMayor;
    bool elevado;
    bool respuesta;
    Llamadas llamadas;
  };
  const Caso casos[] = {
      {"Windows 7, elevated", 6, true, true, conUac},
      {"Windows 7, limited token", 6, false, false, conUac},
      {"Windows 10, limited token", 10, false, false, conUac},
      {"XP: no elevation", 5, false, true, {"GetVersionExA size=148"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma w;
    w.elevacion.versionMayor = c.versionMayor;
    w.elevacion.elevado = c.elevado;
    EXPECT_EQ(EsAdministrador(), c.respuesta);
    EXPECT_EQ(w.elevacion.llamadas, c.llamadas);
    EXPECT_EQ(w.elevacion.tokensAbiertos, 0);
  }
}

}  // namespace
}  // namespace calverin
