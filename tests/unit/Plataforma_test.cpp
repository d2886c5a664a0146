// The set of ports: a guard installs one for its life and puts back the one
// before; a port used while none is installed ends the program, naming it.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "platform/Plataforma.h"

namespace calverin {
namespace {

TEST(Plataforma, ElGuardaDevuelveElConjuntoAnterior) {
  fakes::FakePlataforma w;
  {
    platform::Plataforma solo;
    solo.perfil = &w.perfil;
    platform::GuardaPlataforma g(solo);
    EXPECT_EQ(platform::Sistema().perfil.Instalado(), &w.perfil);
    EXPECT_EQ(platform::Sistema().archivos.Instalado(), nullptr);
  }
  EXPECT_EQ(platform::Sistema().archivos.Instalado(), &w.archivos);
  EXPECT_EQ(platform::Sistema().ventana.Instalado(), &w.ventana);
}

using PlataformaDeathTest = ::testing::Test;

TEST_F(PlataformaDeathTest, UnPuertoNoInstaladoTerminaNombrandolo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::GuardaPlataforma vacia{platform::Plataforma{}};
  EXPECT_DEATH((void)platform::Sistema().ventana->Handle(), "'ventana' is used but was never installed");
  EXPECT_DEATH((void)&*platform::Sistema().archivos, "'archivos'");
}

}  // namespace
}  // namespace calverin
