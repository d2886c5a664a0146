// The run-time's numbered files and its listing over the in-memory file
// system: the rules of the numbers and the modes, Windows' errors as the
// run-time numbers them, the line ends, the raw blocks for a quick scan, and
// the table that each installation of ports starts afresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakePlataforma.h"
#include "platform/Error.h"
#include "system/ArchivosNumerados.h"
#include "system/ErroresArchivos.h"
#include "system/ListadoArchivos.h"

namespace calverin {
namespace {

using fakes::FakeArchivos;
using Op = FakeArchivos::Operacion;

// The run-time's number of the error that f raises; 0 when it raises none.
std::int32_t NumeroDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const ErrorEjecucion& e) {
    return e.Numero();
  }
  return 0;
}

class NumeradosTest : public ::testing::Test {
 protected:
  NumeradosTest() {
    fs.PonArchivo("C:\\d\\texto.txt", "uno\r\ndos\r\n");
    fs.PonArchivo("C:\\d\\bytes.bin", "0123456789");
  }
  fakes::FakePlataforma w;
  FakeArchivos& fs = w.archivos;
  ArchivosNumerados tabla{fs};
};

TEST_F(NumeradosTest, ReglasDeLosNumerosYLosModos) {
  struct Caso {
    const char* nombre;
    std::function<void(ArchivosNumerados&)> haz;  // numbers 1 (texto.txt, Entrada) and 2 (bytes.bin, BinarioLectura) open
    std::int32_t numero;
  };
  std::uint8_t b[20];
  const Caso casos[] = {
      {"number 0", [](auto& t) { t.Abre(0, "C:\\d\\texto.txt", ModoArchivo::Entrada); }, 52},
      {"number 256", [](auto& t) { t.Abre(256, "C:\\d\\texto.txt", ModoArchivo::Entrada); }, 52},
      {"a number in use", [](auto& t) { t.Abre(1, "C:\\d\\bytes.bin", ModoArchivo::Entrada); }, 55},
      {"a number not open, read", [](auto& t) { t.LeeLinea(3); }, 52},
      {"a number not open, LOF", [](auto& t) { t.Longitud(3); }, 52},
      {"a number not open, EOF", [](auto& t) { t.FinArchivo(3); }, 52},
      {"a line of a byte file", [](auto& t) { t.LeeLinea(2); }, 54},
      {"a block of a byte file", [&](auto& t) { t.LeeBloque(2, reinterpret_cast<char*>(b), 5); }, 54},
      {"bytes of a text file", [&](auto& t) { t.LeeBytes(1, b, 1); }, 54},
      {"bytes into a text input", [&](auto& t) { t.EscribeBytes(1, b, 1); }, 54},
      {"a line into a text input", [](auto& t) { t.EscribeLinea(1, "x"); }, 54},
      {"a line into a byte file", [](auto& t) { t.EscribeLinea(2, "x"); }, 54},
      {"bytes into a read-only byte file", [&](auto& t) { t.EscribeBytes(2, b, 1); }, 75},
      {"bytes past the end", [&](auto& t) { t.LeeBytes(2, b, 11); }, 62},
      {"a line past the end", [](auto& t) { t.LeeLinea(1), t.LeeLinea(1), t.LeeLinea(1); }, 62},
      {"the whole file", [&](auto& t) { t.LeeBytes(2, b, 10); }, 0},
      {"closing a number not open", [](auto& t) { t.Cierra(77); }, 0},
  };
  for (const auto& c : casos) {
    ArchivosNumerados t(fs);
    t.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Entrada);
    t.Abre(2, "C:\\d\\bytes.bin", ModoArchivo::BinarioLectura);
    EXPECT_EQ(NumeroDe([&] { c.haz(t); }), c.numero) << c.nombre;
    t.Cierra(1);
    t.Cierra(2);
    EXPECT_EQ(fs.ArchivosAbiertos(), 0) << c.nombre;
  }
}

TEST_F(NumeradosTest, LosNumerosLibresVanDelMasBajoAlUltimo) {
  EXPECT_EQ(tabla.ArchivoLibre(), 1);
  tabla.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Entrada);
  tabla.Abre(3, "C:\\d\\texto.txt", ModoArchivo::Entrada);
  EXPECT_EQ(tabla.ArchivoLibre(), 2);
  for (std::int16_t n = 2; n <= 255; ++n) {
    if (n != 3) tabla.Abre(n, "C:\\d\\texto.txt", ModoArchivo::Entrada);
  }
  EXPECT_EQ(tabla.Abiertos(), 255);
  EXPECT_EQ(NumeroDe([&] { tabla.ArchivoLibre(); }), 67);
  tabla.Cierra(200);
  EXPECT_EQ(tabla.ArchivoLibre(), 200);
  for (std::int16_t n = 1; n <= 255; ++n) tabla.Cierra(n);
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
}

TEST_F(NumeradosTest, LosErroresDeWindowsConElNumeroDelRunTime) {
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
    std::function<void(ArchivosNumerados&)> haz;
    std::int32_t numero;
  };
  std::uint8_t b[4] = {1, 2, 3, 4};
  const Caso casos[] = {
      {"a file that is not there", [] {}, [](auto& t) { t.Abre(1, "C:\\d\\nada.txt", ModoArchivo::Entrada); }, 53},
      {"a folder that is not there", [] {},
       [](auto& t) { t.Abre(1, "C:\\nada\\x.txt", ModoArchivo::Salida); }, 76},
      {"a bad name", [] {}, [](auto& t) { t.Abre(1, "C:\\d\\a|b.txt", ModoArchivo::Salida); }, 52},
      {"a folder opened as a file", [] {}, [](auto& t) { t.Abre(1, "C:\\d", ModoArchivo::Entrada); }, 75},
      {"in use by another program", [&] { fs.Bloquea("C:\\d\\texto.txt"); },
       [](auto& t) { t.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Entrada); }, 70},
      {"read-only, emptied", [&] { fs.PonAtributos("C:\\d\\texto.txt", FakeArchivos::kSoloLectura); },
       [](auto& t) { t.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Salida); }, 75},
      {"a drive not ready", [&] { fs.Falla(Op::Abrir, "C:\\d\\texto.txt", platform::kERROR_NOT_READY); },
       [](auto& t) { t.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Entrada); }, 71},
      {"an unknown refusal to open", [&] { fs.Falla(Op::Abrir, "C:\\d\\texto.txt", 1117); },
       [](auto& t) { t.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Entrada); }, 75},
      {"a line that cannot be read", [&] { fs.Falla(Op::Leer, "C:\\d\\texto.txt", platform::kERROR_CRC); },
       [](auto& t) {
         t.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Entrada);
         t.LeeLinea(1);
       },
       57},
      {"bytes that cannot be read", [&] { fs.Falla(Op::Leer, "C:\\d\\bytes.bin", platform::kERROR_CRC, 5); },
       [&](auto& t) {
         t.Abre(1, "C:\\d\\bytes.bin", ModoArchivo::BinarioLectura);
         t.LeeBytes(1, b, 4);
         t.LeeBytes(1, b, 4);
       },
       57},
      {"a full disk", [&] { fs.PonEspacioLibre("C:", 3); },
       [&](auto& t) {
         t.Abre(1, "C:\\d\\nuevo.bin", ModoArchivo::BinarioEscritura);
         t.EscribeBytes(1, b, 4);
       },
       61},
      {"a full disk, a line", [&] { fs.PonEspacioLibre("C:", 4); },
       [&](auto& t) {
         t.Abre(1, "C:\\d\\nuevo.txt", ModoArchivo::Salida);
         t.EscribeLinea(1, "abc");
       },
       61},
      {"a flush that fails", [&] { fs.Falla(Op::Vaciar, "C:\\d", platform::kERROR_CRC); },
       [&](auto& t) {
         t.Abre(1, "C:\\d\\nuevo.bin", ModoArchivo::BinarioEscritura);
         t.EscribeBytes(1, b, 4);
         t.Vacia(1);
       },
       57},
      {"a flush of a full disk", [&] { fs.Falla(Op::Vaciar, "C:\\d", platform::kERROR_DISK_FULL); },
       [&](auto& t) {
         t.Abre(1, "C:\\d\\nuevo.bin", ModoArchivo::BinarioEscritura);
         t.Vacia(1);
       },
       61},
      {"a flush of a number not in use", [] {}, [](auto& t) { t.Vacia(1); }, 52},
      {"a length of 2 GiB", [&] { fs.PonTamano("C:\\d\\bytes.bin", std::int64_t{1} << 31); },
       [](auto& t) {
         t.Abre(1, "C:\\d\\bytes.bin", ModoArchivo::BinarioLectura);
         t.Longitud(1);
       },
       6},
      {"a length just under 2 GiB", [&] { fs.PonTamano("C:\\d\\bytes.bin", (std::int64_t{1} << 31) - 1); },
       [](auto& t) {
         t.Abre(1, "C:\\d\\bytes.bin", ModoArchivo::BinarioLectura);
         if (t.Longitud(1) != 0x7FFFFFFF) LanzaError(5);
       },
       0},
      {"a 64-bit length past 4 GiB", [&] { fs.PonTamano("C:\\d\\bytes.bin", (std::int64_t{5} << 30) + 3); },
       [](auto& t) {
         t.Abre(1, "C:\\d\\bytes.bin", ModoArchivo::BinarioLectura);
         if (t.LongitudLarga(1) != (std::int64_t{5} << 30) + 3) LanzaError(5);
       },
       0},
      {"a 64-bit length of a number not in use", [] {}, [](auto& t) { t.LongitudLarga(1); }, 52},
  };
  for (const auto& c : casos) {
    fs = FakeArchivos();
    fs.PonArchivo("C:\\d\\texto.txt", "uno\r\ndos\r\n");
    fs.PonArchivo("C:\\d\\bytes.bin", "0123456789");
    c.prepara();
    ArchivosNumerados t(fs);
    EXPECT_EQ(NumeroDe([&] { c.haz(t); }), c.numero) << c.nombre;
    t.Cierra(1);
    EXPECT_EQ(fs.ArchivosAbiertos(), 0) << c.nombre;
  }
}

TEST(ErroresArchivos, CadaCodigoDeWindowsConSuNumero) {
  using namespace platform;
  struct Caso {
    std::uint32_t codigo;
    std::int32_t alAbrir;
    std::int32_t alUsar;
  };
  const Caso casos[] = {
      {kERROR_FILE_NOT_FOUND, 53, 53},      {kERROR_PATH_NOT_FOUND, 76, 76},
      {kERROR_DIRECTORY, 76, 76},           {kERROR_TOO_MANY_OPEN_FILES, 67, 67},
      {kERROR_ACCESS_DENIED, 75, 75},       {kERROR_FILE_EXISTS, 75, 75},
      {kERROR_ALREADY_EXISTS, 75, 75},      {kERROR_NOT_SAME_DEVICE, 75, 75},
      {kERROR_SHARING_VIOLATION, 70, 70},   {kERROR_LOCK_VIOLATION, 70, 70},
      {kERROR_INVALID_DRIVE, 68, 68},       {kERROR_BAD_NETPATH, 68, 68},
      {kERROR_BAD_NET_NAME, 68, 68},        {kERROR_DEV_NOT_EXIST, 68, 68},
      {kERROR_NOT_READY, 71, 71},           {kERROR_HANDLE_DISK_FULL, 61, 61},
      {kERROR_DISK_FULL, 61, 61},           {kERROR_HANDLE_EOF, 62, 62},
      {kERROR_INVALID_NAME, 52, 52},        {kERROR_BAD_PATHNAME, 52, 52},
      {kERROR_FILENAME_EXCED_RANGE, 52, 52}, {kERROR_CRC, 75, 57},
      {1117, 75, 57},  // ERROR_IO_DEVICE: any other code
  };
  for (const auto& c : casos) {
    EXPECT_EQ(NumeroDeErrorDeArchivo(c.codigo, true), c.alAbrir) << c.codigo;
    EXPECT_EQ(NumeroDeErrorDeArchivo(c.codigo, false), c.alUsar) << c.codigo;
  }
}

TEST_F(NumeradosTest, FinalesDeLinea) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR", "a\rb\r", {"a", "b"}},
      {"no end on the last line", "a\r\nb", {"a", "b"}},
      {"empty lines", "\r\n\n\r\r\n", {"", "", "", ""}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"an empty file", "", {}},
      {"ANSI bytes unchanged", "Instalaci\xF3n\t\x01\r\n", {"Instalaci\xF3n\t\x01"}},
  };
  for (const auto& c : casos) {
    fs.PonArchivo("C:\\d\\l.txt", c.bytes);
    tabla.Abre(1, "C:\\d\\l.txt", ModoArchivo::Entrada);
    std::vector<std::string> lineas;
    while (!tabla.FinArchivo(1) && lineas.size() <= c.lineas.size()) lineas.push_back(tabla.LeeLinea(1));
    EXPECT_EQ(lineas, c.lineas) << c.nombre;
    EXPECT_EQ(NumeroDe([&] { tabla.LeeLinea(1); }), 62) << c.nombre;
    tabla.Cierra(1);
  }
}

TEST_F(NumeradosTest, LineasYBloquesSeAlternan) {
  // A line, then raw bytes, then lines again: each goes on where the other
  // stopped.
  fs.PonArchivo("C:\\d\\l.txt", "uno\r\ndos\r\ntres\ncuatro");
  tabla.Abre(1, "C:\\d\\l.txt", ModoArchivo::Entrada);
  EXPECT_EQ(tabla.LeeLinea(1), "uno");
  char b[7];
  ASSERT_EQ(tabla.LeeBloque(1, b, 7), 7u);
  EXPECT_EQ(std::string(b, 7), "dos\r\ntr");
  EXPECT_EQ(tabla.LeeLinea(1), "es");
  std::string linea;
  EXPECT_TRUE(tabla.SiguienteLinea(1, linea));
  EXPECT_EQ(linea, "cuatro");
  EXPECT_TRUE(tabla.FinArchivo(1));
  EXPECT_FALSE(tabla.SiguienteLinea(1, linea));
  EXPECT_EQ(tabla.LeeBloque(1, b, 7), 0u);
  tabla.Cierra(1);
}

TEST_F(NumeradosTest, LosBloquesGrandesSeLeenDeUnaVez) {
  // Once what the lines read ahead is used up, a block comes straight from
  // the file in one read of the size asked for.
  const std::size_t kGrande = 1 << 20;
  const std::string bytes = "primera\r\n" + std::string(3 * kGrande, 'x');
  fs.PonArchivo("C:\\d\\grande.sql", bytes);
  tabla.Abre(1, "C:\\d\\grande.sql", ModoArchivo::Entrada);
  EXPECT_EQ(tabla.LeeLinea(1), "primera");
  std::vector<char> bloque(kGrande);
  std::string leido;
  fs.lecturas.clear();
  for (std::size_t n; (n = tabla.LeeBloque(1, bloque.data(), bloque.size())) > 0;) leido.append(bloque.data(), n);
  EXPECT_TRUE(leido == bytes.substr(9));
  std::vector<std::uint32_t> lecturas;
  for (const auto& l : fs.lecturas) lecturas.push_back(l.tamano);
  EXPECT_EQ(lecturas, (std::vector<std::uint32_t>{kGrande, kGrande, kGrande - (ArchivosNumerados::kBloqueLectura - 9)}));
  tabla.Cierra(1);
}

TEST_F(NumeradosTest, LasLineasSeLeenEnBloquesDe64KiB) {
  fs.PonArchivo("C:\\d\\l.txt", std::string(100000, 'a') + "\r\nb");
  tabla.Abre(1, "C:\\d\\l.txt", ModoArchivo::Entrada);
  EXPECT_EQ(tabla.LeeLinea(1).size(), 100000u);
  EXPECT_EQ(tabla.LeeLinea(1), "b");
  std::vector<std::uint32_t> lecturas;
  for (const auto& l : fs.lecturas) lecturas.push_back(l.tamano);
  EXPECT_EQ(lecturas, (std::vector<std::uint32_t>{65536, 100003 - 65536}));
  tabla.Cierra(1);
}

// Reading bytes asks for the file's size once, not at every chunk; a file
// that another program makes longer meanwhile is read to its new end, and
// reading past the end is still 62.
TEST_F(NumeradosTest, LosBytesSeLeenSinPreguntarElTamanoACadaTrozo) {
  tabla.Abre(1, "C:\\d\\bytes.bin", ModoArchivo::BinarioLectura);
  tabla.Abre(2, "C:\\d\\bytes.bin", ModoArchivo::BinarioEscritura);
  std::uint8_t b[4];
  tabla.LeeBytes(1, b, 4);
  tabla.LeeBytes(1, b, 4);
  EXPECT_EQ(std::string(b, b + 4), "4567");
  try {
    tabla.LeeBytes(1, b, 4);
    ADD_FAILURE() << "read past the end";
  } catch (const ErrorEjecucion& e) {
    EXPECT_EQ(e.Numero(), 62);
  }
  // Made longer through the other number: the next read sees it.
  const std::uint8_t mas[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
  tabla.EscribeBytes(2, mas, 12);
  tabla.LeeBytes(1, b, 4);
  EXPECT_EQ(std::string(b, b + 4), "ijkl");  // bytes 8 to 11 of "abcdefghijkl"
  tabla.Cierra(1);
  tabla.Cierra(2);
}

TEST_F(NumeradosTest, EscribeLineasConCRLFYBytesTalCual) {
  tabla.Abre(1, "C:\\d\\texto.txt", ModoArchivo::Salida);  // emptied
  tabla.EscribeLinea(1, "uno");
  tabla.EscribeLinea(1, "");
  EXPECT_TRUE(tabla.FinArchivo(1));
  tabla.Cierra(1);
  EXPECT_EQ(fs.Contenido("C:\\d\\texto.txt"), "uno\r\n\r\n");

  // A byte file opened for writing is kept, and written over from its start.
  tabla.Abre(2, "C:\\d\\bytes.bin", ModoArchivo::BinarioEscritura);
  const std::uint8_t ab[] = {'a', 'b'};
  tabla.EscribeBytes(2, ab, 2);
  EXPECT_FALSE(tabla.FinArchivo(2));
  EXPECT_EQ(tabla.Longitud(2), 10);
  std::uint8_t tres[3];
  tabla.LeeBytes(2, tres, 3);
  EXPECT_EQ(std::string(tres, tres + 3), "234");
  tabla.Cierra(2);
  EXPECT_EQ(fs.Contenido("C:\\d\\bytes.bin"), "ab23456789");
  EXPECT_EQ(fs.ArchivosAbiertos(), 0);
}

TEST(NumeradosDelPrograma, CadaInstalacionEmpiezaUnaTablaNueva) {
  fakes::FakePlataforma w;
  w.archivos.PonArchivo("C:\\a.txt", "a");
  Numerados().Abre(1, "C:\\a.txt", ModoArchivo::Entrada);
  EXPECT_EQ(Numerados().ArchivoLibre(), 2);
  {
    fakes::FakePlataforma otra;
    otra.archivos.PonArchivo("C:\\a.txt", "otra");
    EXPECT_EQ(Numerados().ArchivoLibre(), 1);
    Numerados().Abre(1, "C:\\a.txt", ModoArchivo::Entrada);
    EXPECT_EQ(Numerados().LeeLinea(1), "otra");
    EXPECT_EQ(otra.archivos.ArchivosAbiertos(), 1);
    Numerados().Cierra(1);
  }
  EXPECT_EQ(w.archivos.ArchivosAbiertos(), 1);  // left to its run, as a process ending leaves it
}

TEST(Listado, UnListadoALaVezSobreElPuerto) {
  fakes::FakePlataforma w;
  w.archivos.PonArchivo("C:\\d\\a.txt", "a");
  w.archivos.PonArchivo("C:\\d\\b.txt", "b");
  EXPECT_EQ(NumeroDe([] { SiguienteNombre(); }), 5);
  EXPECT_EQ(PrimerNombre("C:\\d\\*.txt", false), "a.txt");
  EXPECT_EQ(PrimerNombre("C:\\d\\b.txt", false), "b.txt");  // the first listing ends
  EXPECT_EQ(SiguienteNombre(), "");
  EXPECT_EQ(NumeroDe([] { SiguienteNombre(); }), 5);
  // A folder's name with a final backslash lists what is in it.
  EXPECT_EQ(PrimerNombre("C:\\d\\", true), ".");
  EXPECT_EQ(w.archivos.listados.back(), "C:\\d\\*");
}

}  // namespace
}  // namespace calverin
