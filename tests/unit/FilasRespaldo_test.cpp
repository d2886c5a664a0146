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

TEST_F(FilasRespaldoTest, TheDigestIsAColumnOfItsOwnAndAnOlderFileHasNone) {
  FilasTabla conocida{L"datos1", L"clientes", 2, 2};
  conocida.valores = FilasTabla::Valores::Conocido;
  conocida.digesto.a = 0x0123456789abcdefULL;
  conocida.digesto.b = 0x00000000000000ffULL;
  conocida.formas = {FormaNormal::Entero, FormaNormal::Bytes, FormaNormal::MarcaTiempo};
  conocida.conColumnas = true;
  conocida.digestosColumnas.resize(3);
  conocida.digestosColumnas[0].a = 1;
  conocida.digestosColumnas[2].b = 0xfedcba9876543210ULL;
  FilasTabla desconocida{L"x y", L"t 1", 5, 5};
  desconocida.valores = FilasTabla::Valores::Desconocido;
  FilasTabla sinColumnas{L"temporalita1", L"tmp", 1, 1};  // counted, never read on the server
  sinColumnas.valores = FilasTabla::Valores::Conocido;
  sinColumnas.digesto.a = 7;
  sinColumnas.formas = {FormaNormal::Decimal, FormaNormal::Flotante, FormaNormal::Doble, FormaNormal::Temporal};
  const FilasTabla sin{L"datos1", L"vacia", 0, 0};
  EscribeFilas(kRutaAncha, {conocida, desconocida, sinColumnas, sin});
  EXPECT_EQ(w.archivos.Contenido(kRuta),
            "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el respaldo\t"
            "Formas de las columnas\tValores de cada columna\r\n"
            "datos1\tclientes\t2\t2\t0123456789abcdef00000000000000ff\tEBM\t"
            "00000000000000010000000000000000,00000000000000000000000000000000,"
            "0000000000000000fedcba9876543210\r\n"
            "x y\tt 1\t5\t5\tdesconocido\t-\t-\r\n"
            "temporalita1\ttmp\t1\t1\t00000000000000070000000000000000\tDFOT\t-\r\n"
            "datos1\tvacia\t0\t0\r\n");
  EXPECT_EQ(LeeFilas(kRutaAncha), (std::vector<FilasTabla>{conocida, desconocida, sinColumnas, sin}));
  // The file as the digests' first form wrote it (no columns' fields).
  EscribeFilas(kRutaAncha, {});
  w.archivos.PonArchivo(kRuta,
                        "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\tValores en el respaldo\r\n"
                        "datos1\tclientes\t2\t2\t0123456789abcdef00000000000000ff\r\n"
                        "x y\tt 1\t5\t5\tdesconocido\r\ndatos1\tvacia\t0\t0\r\n");
  conocida.formas.clear();
  conocida.conColumnas = false;
  conocida.digestosColumnas.clear();
  const std::vector<FilasTabla> leidas = LeeFilas(kRutaAncha);
  EXPECT_EQ(leidas, (std::vector<FilasTabla>{conocida, desconocida, sin}));
  EXPECT_EQ(leidas[0].digesto.filas, 2);

  struct Caso {
    const char* contenido;
    std::vector<FilasTabla> filas;
  };
  FilasTabla mayusculas = conocida;
  const std::vector<Caso> casos = {
      // A file written before the digests: four fields, read as before.
      {"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\ndatos1\tclientes\t2\t2\r\n",
       {{L"datos1", L"clientes", 2, 2}}},
      {"datos1\tclientes\t2\t2\r\n", {{L"datos1", L"clientes", 2, 2}}},
      // The digest's digits in either case.
      {"datos1\tclientes\t2\t2\t0123456789ABCDEF00000000000000FF\r\n", {mayusculas}},
      // A table whose name is a count is still a table, and the counts the last two fields before the digest.
      {"datos1\t15\t2\t2\tdesconocido\r\n", {[] {
         FilasTabla t{L"datos1", L"15", 2, 2};
         t.valores = FilasTabla::Valores::Desconocido;
         return t;
       }()}},
  };
  for (const Caso& c : casos) {
    w.archivos.PonArchivo(kRuta, c.contenido);
    EXPECT_EQ(LeeFilas(kRutaAncha), c.filas) << c.contenido;
  }
  // A digest field that is neither is a count too many or not a number.
  for (const char* malo : {"datos1\tclientes\t2\t2\tdesconocida\r\n",
                           "datos1\tclientes\t2\t2\t0123456789abcdef00000000000000ff\tEX\t-\r\n",
                           "datos1\tclientes\t2\t2\t0123456789abcdef00000000000000ff\tE\t12\r\n",
                           "datos1\tclientes\t2\t2\tE\t-\r\n",
                           "datos1\tclientes\t2\t0123456789abcdef00000000000000ff\r\n"}) {
    w.archivos.PonArchivo(kRuta, malo);
    try {
      LeeFilas(kRutaAncha);
      ADD_FAILURE() << malo << " was read";
    } catch (const ErrorEjecucion& e) {
      EXPECT_EQ(e.Numero(), 62) << malo;
    }
  }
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
