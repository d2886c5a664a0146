// Long loops yield by the time passed: at most one yield per stretch, across
// the wrap of the system's clock.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "system/Intervalo.h"

namespace calverin {
namespace {

TEST(Intervalo, UnaCesionPorTramoAunqueElRelojDeLaVuelta) {
  fakes::FakePlataforma w;
  w.reloj.arranque = 0xFFFFFFFFu - 120;  // the clock wraps within the loop
  w.reloj.porLectura = 7;                // each turn of the loop takes 7 ms
  Cesion cesion;
  int cesiones = 0;
  for (int vuelta = 0; vuelta < 1000; ++vuelta) {
    if (cesion.Cede()) ++cesiones;
  }
  // 7000 ms of work: one yield every 8 turns (56 ms), none more.
  EXPECT_EQ(w.ventana.cesiones, cesiones);
  EXPECT_EQ(cesiones, 1000 / 8);
}

TEST(Intervalo, SinTiempoNoHayCesion) {
  fakes::FakePlataforma w;
  Cesion cesion;
  for (int vuelta = 0; vuelta < 100; ++vuelta) EXPECT_FALSE(cesion.Cede());
  EXPECT_EQ(w.ventana.cesiones, 0);
}

TEST(Intervalo, LoQueFaltaAunqueElRelojDeLaVuelta) {
  fakes::FakePlataforma w;
  w.reloj.arranque = 0xFFFFFFFFu - 300;  // the clock wraps within the stretch
  Intervalo intervalo(1000);
  EXPECT_EQ(intervalo.Falta(), 1000u);
  w.reloj.Avanza(700);
  EXPECT_EQ(intervalo.Falta(), 300u);
  w.reloj.Avanza(400);
  EXPECT_EQ(intervalo.Falta(), 0u);
  EXPECT_TRUE(intervalo.Cumplido());
  EXPECT_EQ(intervalo.Falta(), 1000u) << "a new stretch from the moment it was done";
}

}  // namespace
}  // namespace calverin
