// The counts file beside the dump: what is written is read back the same,
// names with blanks, accents and digits included; a file that is not one
// (a line without its counts, counts that are not numbers) is refused.
#include <gtest/gtest.h>

#include "fakes/FakePlataforma.h"
#include "migration/FilasRespaldo.h"
#include "platform/Error.h"

namespace calverin {
namespace {

const std::string kRuta = "C:\\Calverin\\Filas del respaldo.txt";
const std::wstring kRutaAncha = L"C:\\Calverin\\Filas del respaldo.txt";

class FilasRespaldoTest : public ::testing::Test {
 protected:
  FilasRespaldoTest() { w.archivos.PonCarpeta("C:\\Calverin"); }
  fakes::FakePlataforma w;
};

TEST_F(FilasRespaldoTest, WhatIsWrittenIsReadBack) {
  const std::vector<FilasTabla> filas = {
      {L"datos1", L"clientes", 1500, 1500}, {L"año 2009", L"tabla con blancos", 0, 0}, {L"x", L"9", 12345678901LL, 7}};
  EscribeFilas(kRutaAncha, filas);
  EXPECT_EQ(w.archivos.Contenido(kRuta),
            "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\n"
            "datos1\tclientes\t1500\t1500\r\na\xf1o 2009\ttabla con blancos\t0\t0\r\nx\t9\t12345678901\t7\r\n");
  EXPECT_EQ(LeeFilas(kRutaAncha), filas);
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
}

TEST_F(FilasRespaldoTest, AFileThatIsNotOneIsRefused) {
  struct Caso {
    const char* contenido;
    int error;
  };
  for (const Caso& c : {Caso{"datos1\tclientes\t15\r\n", 62}, Caso{"datos1\tclientes\t15\tx\r\n", 62},
                        Caso{"datos1\tclientes\t-1\t2\r\n", 62}, Caso{"\tclientes\t1\t2\r\n", 62},
                        Caso{"datos1\t\t1\t2\r\n", 62}, Caso{"datos1 clientes 1 2\r\n", 62}}) {
    w.archivos.PonArchivo(kRuta, c.contenido);
    try {
      LeeFilas(kRutaAncha);
      ADD_FAILURE() << c.contenido << " was read";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), c.error) << c.contenido;
    }
    EXPECT_EQ(w.archivos.ArchivosAbiertos(), 0);
  }
  w.archivos.PonArchivo(kRuta, "datos1\tclientes\t1\t2\r\n");  // without the titles
  EXPECT_EQ(LeeFilas(kRutaAncha), (std::vector<FilasTabla>{{L"datos1", L"clientes", 1, 2}}));
}

TEST_F(FilasRespaldoTest, NoFileIsError53) {
  try {
    LeeFilas(kRutaAncha);
    ADD_FAILURE() << "read";
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.Numero(), 53);
  }
}

}  // namespace
}  // namespace calverin
