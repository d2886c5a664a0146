// The restart of Windows: the flags, the privilege on the NT family, and the
// failures, which raise nothing and are returned.
#include <gtest/gtest.h>

#include "fakes/FakeReinicio.h"
#include "platform/Plataforma.h"
#include "system/RutinasReinicio.h"

namespace calverin {
namespace {

struct ConReinicio {
  ConReinicio() : anterior(platform::Sistema()) {
    platform::Plataforma p = anterior;
    p.reinicio = &win;
    platform::InstalaPlataforma(p);
  }
  ~ConReinicio() { platform::InstalaPlataforma(anterior); }
  fakes::FakeReinicio win;
  platform::Plataforma anterior;
};

using Llamadas = std::vector<std::string>;

const Llamadas kHabilitaYReinicia(const char* flags) {
  return {"GetVersionExA size=148",
          "OpenProcessToken access=40 own",
          "LookupPrivilegeValueA system='' SeShutdownPrivilege",
          "AdjustTokenPrivileges disableAll=0 count=1 luid=19 attributes=2 length=16",
          "CloseHandle token",
          std::string("ExitWindowsEx flags=") + flags + " reserved=0"};
}

TEST(ReiniciaWindows, PideElReinicioConLosPermisosYLasOpcionesDeCadaSistema) {
  struct Caso {
    const char* nombre;
    std::uint32_t plataforma;
    bool forzado;
    Llamadas llamadas;
  };
  const Caso casos[] = {
      {"NT forced", platform::kVER_PLATFORM_WIN32_NT, true, kHabilitaYReinicia("6")},
      {"NT not forced", platform::kVER_PLATFORM_WIN32_NT, false, kHabilitaYReinicia("2")},
      {"9x forced", 1, true, {"GetVersionExA size=148", "ExitWindowsEx flags=6 reserved=0"}},
      {"9x not forced", 1, false, {"GetVersionExA size=148", "ExitWindowsEx flags=2 reserved=0"}},
  };
  for (const auto& c : casos) {
    ConReinicio r;
    r.win.idPlataforma = c.plataforma;
    EXPECT_TRUE(ReiniciaWindows(c.forzado)) << c.nombre;
    EXPECT_EQ(r.win.llamadas, c.llamadas) << c.nombre;
    EXPECT_EQ(r.win.reinicios, 1) << c.nombre;
    EXPECT_EQ(r.win.tokensAbiertos, 0) << c.nombre << ": the token is closed";
  }
}

TEST(ReiniciaWindows, ElPrivilegioSeHabilitaAunqueYaLoEste) {
  ConReinicio r;
  r.win.privilegioHabilitado = true;
  ReiniciaWindows(true);
  EXPECT_EQ(r.win.llamadas, kHabilitaYReinicia("6"));
}

TEST(ReiniciaWindows, LosFallosNoSeNotificanYLaLlamadaVuelve) {
  struct Caso {
    const char* nombre;
    bool fallaVersion, fallaToken, fallaPrivilegio, fallaSalida;
    bool pideAdministrador;  // the privilege is asked for
  };
  const Caso casos[] = {
      {"version unknown: taken as 9x", true, false, false, false, false},
      {"token refused", false, true, false, false, true},
      {"privilege unknown", false, false, true, false, true},
      {"restart refused", false, false, false, true, true},
  };
  for (const auto& c : casos) {
    ConReinicio r;
    r.win.fallaVersion = c.fallaVersion;
    r.win.fallaToken = c.fallaToken;
    r.win.fallaPrivilegio = c.fallaPrivilegio;
    r.win.fallaSalida = c.fallaSalida;
    EXPECT_FALSE(ReiniciaWindows(true)) << c.nombre << ": the caller must know that no restart comes";
    EXPECT_EQ(r.win.llamadas.back(), "ExitWindowsEx flags=6 reserved=0") << c.nombre;
    bool pidio = false;
    for (const auto& l : r.win.llamadas) pidio = pidio || l.rfind("LookupPrivilegeValueA", 0) == 0;
    EXPECT_EQ(pidio, c.pideAdministrador) << c.nombre;
    EXPECT_EQ(r.win.reinicios, 0) << c.nombre;
    EXPECT_EQ(r.win.tokensAbiertos, 0) << c.nombre;
    for (const auto& l : r.win.llamadas) EXPECT_NE(l, "CloseHandle other") << c.nombre;
  }
}

TEST(EsWindowsNT, SoloLaFamiliaNT) {
  for (std::uint32_t id : {0u, 1u, 2u, 3u}) {
    ConReinicio r;
    r.win.idPlataforma = id;
    EXPECT_EQ(EsWindowsNT(), id == 2) << id;
  }
}

}  // namespace
}  // namespace calverin
