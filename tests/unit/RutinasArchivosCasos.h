// The cases of the file and folder routines that hold on every platform: the
// unit tests run them over the in-memory file system, the Wine tests over the
// real Windows functions; both through the same listing and numbered files
// (ListadoArchivos.h, ArchivosNumerados.h) over the files port. What a case expects is what Windows does; where the
// two runs disagree, the fake is wrong. Where Wine is known to answer
// otherwise than Windows, the case is marked as a Wine quirk and holds Wine's
// answer too: under Wine it expects that answer and says so, everywhere else
// Windows' answer.
//
// Each test program includes this header once and defines
// CreaEntornoArchivos(), which installs its platform (the ports for files, the
// code page and a window that records its message boxes) and gives the tests
// an empty folder of their own.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/ListadoArchivos.h"
#include "system/RutinasArchivos.h"

namespace calverin::pruebas {

// Windows' file attributes.
constexpr std::uint32_t kAtribOculto = 0x02;
constexpr std::uint32_t kAtribSistema = 0x04;

struct MensajeAnotado {
  std::wstring texto;
  int estilo;
  std::wstring titulo;
};

class EntornoArchivos {
 public:
  virtual ~EntornoArchivos() = default;
  // An existing, empty folder of the test's own, without a final backslash
  // (ANSI). Removed with everything in it at the end.
  virtual std::string Base() const = 0;
  // A drive letter with a colon that names no drive.
  virtual std::string UnidadAusente() const = 0;
  // True when the real functions are Wine's: the cases marked as Wine quirks
  // then expect Wine's answer.
  virtual bool BajoWine() const = 0;
  // A file with these bytes and attributes, its folder already there.
  virtual void PonArchivo(const std::string& ruta, const std::string& bytes, std::uint32_t atributos = 0) = 0;
  virtual void PonCarpeta(const std::string& ruta, std::uint32_t atributos = 0) = 0;
  virtual std::optional<std::string> Contenido(const std::string& ruta) = 0;
  virtual bool EsCarpeta(const std::string& ruta) = 0;
  // Every name in a folder, hidden and system ones too, "." and ".." not.
  virtual std::vector<std::string> Nombres(const std::string& carpeta) = 0;
  // Another program holds the file open and shares it with nobody, until
  // Suelta.
  virtual void Bloquea(const std::string& ruta) = 0;
  virtual void Suelta(const std::string& ruta) = 0;
  // The message boxes shown since the last call, which forgets them.
  virtual std::vector<MensajeAnotado> Mensajes() = 0;
};

std::unique_ptr<EntornoArchivos> CreaEntornoArchivos();

// Bytes that differ from one position to the next, so that a chunk out of
// place shows.
inline std::string BytesDePrueba(std::size_t n, unsigned semilla = 1) {
  std::string r(n, '\0');
  std::uint32_t x = semilla * 2654435761u;
  for (auto& c : r) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 23);
  }
  return r;
}

class CasosArchivos : public ::testing::Test {
 protected:
  CasosArchivos() : e(CreaEntornoArchivos()), base(e->Base()) {}

  std::wstring W(const std::string& ansi) const { return platform::Sistema().paginaCodigos->DeAnsi(ansi); }
  std::string En(const std::string& relativa) const { return base + "\\" + relativa; }
  std::wstring EnW(const std::string& relativa) const { return W(En(relativa)); }

  // A folder with something of every kind in it.
  void PreparaLista() {
    e->PonCarpeta(En("lista"));
    for (const char* carpeta : {"datos", "datos1", "datos12", "vacia"}) e->PonCarpeta(En("lista\\") + carpeta);
    e->PonCarpeta(En("lista\\escondida"), kAtribOculto);
    e->PonArchivo(En("lista\\datos2"), "sin extensión");
    e->PonArchivo(En("lista\\x.txt"), "x");
    e->PonArchivo(En("lista\\Y.TXT"), "y");
    e->PonArchivo(En("lista\\Instalaci\xF3n.htm"), "gu\xED" "a");
    e->PonArchivo(En("lista\\h.txt"), "oculto", kAtribOculto);
    e->PonArchivo(En("lista\\s.txt"), "sistema", kAtribSistema);
    e->PonCarpeta(En("ocultos"));
    e->PonArchivo(En("ocultos\\h.txt"), "oculto", kAtribOculto);
    e->PonCarpeta(En("solocarpetas\\d"));
  }

  std::unique_ptr<EntornoArchivos> e;
  const std::string base;
};

// --- The listing by pattern ------------------------------------------------------

// A case on which Wine answers otherwise than Windows: why, and Wine's answer.
struct RarezaWine {
  const char* porque;
  std::vector<std::string> nombres;
};

TEST_F(CasosArchivos, ListadoPorPatron) {
  PreparaLista();
  struct Caso {
    std::string patron;  // under the test's folder
    bool conCarpetas;
    std::vector<std::string> nombres;  // in any order, as Windows lists them
    std::optional<RarezaWine> wine = std::nullopt;
  };
  // Windows NT hands a '?' to the file system as a DOS_QM: a run of them that
  // meets the end of the name or a '.' matches fewer characters, down to none
  // (FsRtlIsNameInExpression; KB Q130860: "TEM?????.???" finds "TEMP.TXT").
  const char* const kQmWine = "Wine 8 takes every '?' for exactly one character";
  const Caso casos[] = {
      {"lista\\datos?", true, {"datos", "datos1", "datos2"}, RarezaWine{kQmWine, {"datos1", "datos2"}}},
      {"lista\\datos?", false, {"datos2"}},
      {"lista\\datos??", true, {"datos", "datos1", "datos12", "datos2"}, RarezaWine{kQmWine, {"datos12"}}},
      {"lista\\datos?2", true, {"datos12"}},  // inside a name, '?' is one character
      {"lista\\d?tos", true, {"datos"}},
      {"lista\\x?.txt", false, {"x.txt"}, RarezaWine{kQmWine, {}}},
      {"lista\\x.txt?", false, {"x.txt"}, RarezaWine{kQmWine, {}}},
      {"lista\\datos*", true, {"datos", "datos1", "datos12", "datos2"}},
      {"lista\\*.*", false, {"Instalaci\xF3n.htm", "datos2", "x.txt", "Y.TXT"}},
      {"lista\\*.*", true,
       {".", "..", "Instalaci\xF3n.htm", "datos", "datos1", "datos12", "datos2", "vacia", "x.txt", "Y.TXT"}},
      {"lista\\", true,
       {".", "..", "Instalaci\xF3n.htm", "datos", "datos1", "datos12", "datos2", "vacia", "x.txt", "Y.TXT"}},
      {"lista\\*.txt", false, {"x.txt", "Y.TXT"}},
      {"LISTA\\X.TXT", false, {"x.txt"}},
      {"lista\\?.txt", false, {"x.txt", "Y.TXT"}},
      {"lista\\vacia\\", true, {".", ".."}},
      {"lista\\vacia\\*.*", false, {}},
      {"lista\\h.txt", false, {}},
      {"lista\\escondida", true, {}},
      {"lista\\nada\\*.*", true, {}},
      {"nada", true, {}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> nombres;
    for (auto n = PrimerNombre(En(c.patron), c.conCarpetas); !n.empty(); n = SiguienteNombre()) {
      nombres.push_back(n);
    }
    const bool rareza = c.wine && e->BajoWine();
    std::vector<std::string> esperados = rareza ? c.wine->nombres : c.nombres;
    std::sort(nombres.begin(), nombres.end());
    std::sort(esperados.begin(), esperados.end());
    std::string nota;
    if (rareza) {
      nota = std::string(" (a Wine quirk: ") + c.wine->porque + "; Windows lists";
      for (const auto& n : c.nombres) nota += " " + n;
      nota += ")";
      std::cout << "[ quirk    ] " << c.patron << (c.conCarpetas ? " with folders" : "")
                << ": Wine's answer expected" << nota << "\n";
    }
    EXPECT_EQ(nombres, esperados) << c.patron << (c.conCarpetas ? " with folders" : "") << nota;
  }
}

TEST_F(CasosArchivos, ListadoConErrores) {
  PreparaLista();
  struct Caso {
    std::string patron;
    std::int32_t numero;
  };
  const Caso casos[] = {
      {En("lista\\x.txt\\*.*"), 52},       // a file taken for a folder
      {e->UnidadAusente() + "\\*.*", 68},  // a drive that is not there
      {"\\\\calverin-no-existe\\recurso\\*.*", 68},
  };
  for (const auto& c : casos) {
    try {
      PrimerNombre(c.patron, true);
      ADD_FAILURE() << c.patron << ": no error";
    } catch (const ErrorEjecucion& error) {
      EXPECT_EQ(error.Numero(), c.numero) << c.patron;
    }
  }
}

TEST_F(CasosArchivos, UnListadoNuevoTerminaElAnterior) {
  PreparaLista();
  EXPECT_FALSE(PrimerNombre(En("lista\\*.*"), true).empty());
  EXPECT_EQ(PrimerNombre(En("lista\\x.txt"), false), "x.txt");
  EXPECT_EQ(SiguienteNombre(), "");
  EXPECT_THROW(SiguienteNombre(), ErrorEjecucion);
}

// --- Text lines --------------------------------------------------------------------------

// A text file is read ahead in blocks of this many bytes; a line end split
// between two blocks is still one line end.
constexpr std::size_t kBloqueDeLectura = ArchivosNumerados::kBloqueLectura;
static_assert(kBloqueDeLectura == 65536);

TEST_F(CasosArchivos, LineasDeTextoAlBordeDeUnBloque) {
  const std::size_t b = kBloqueDeLectura;
  const std::string a(b - 1, 'a');  // a line that puts its end on the last byte of the first block
  struct Caso {
    const char* nombre;
    std::string bytes;
    std::vector<std::string> lineas;
  };
  const Caso casos[] = {
      {"CR last of the first block, LF first of the second", a + "\r\nb\r\n", {a, "b"}},
      {"CR LF split, then an empty line", a + "\r\n\r\nc", {a, "", "c"}},
      {"CR LF split, the file ends there", a + "\r\n", {a}},
      {"a lone CR at the end of the block", a + "\rd", {a, "d"}},
      {"a lone CR last of the file, at the end of the block", a + "\r", {a}},
      {"LF first of the second block", std::string(b, 'e') + "\nf", {std::string(b, 'e'), "f"}},
      {"CR LF split at the end of the second block", "uno\r\n" + std::string(2 * b - 6, 'y') + "\r\nfin",
       {"uno", std::string(2 * b - 6, 'y'), "fin"}},
      {"a line longer than a block, its CR LF split", std::string(2 * b - 1, 'z') + "\r\ng",
       {std::string(2 * b - 1, 'z'), "g"}},
  };
  auto& archivos = Numerados();
  int i = 0;
  for (const auto& c : casos) {
    const std::string ruta = En("lineas" + std::to_string(++i) + ".txt");
    e->PonArchivo(ruta, c.bytes);
    const std::int16_t n = archivos.ArchivoLibre();
    archivos.Abre(n, ruta, ModoArchivo::Entrada);
    std::vector<std::string> lineas;
    while (!archivos.FinArchivo(n) && lineas.size() <= c.lineas.size()) lineas.push_back(archivos.LeeLinea(n));
    EXPECT_THROW(archivos.LeeLinea(n), ErrorEjecucion) << c.nombre;
    archivos.Cierra(n);
    ASSERT_EQ(lineas.size(), c.lineas.size()) << c.nombre;
    for (std::size_t k = 0; k < lineas.size(); ++k) {
      // Compared by size and bytes: a failure does not print 64 KiB.
      EXPECT_EQ(lineas[k].size(), c.lineas[k].size()) << c.nombre << ", line " << k;
      EXPECT_TRUE(lineas[k] == c.lineas[k]) << c.nombre << ", line " << k;
    }

    // The quick reader gives the same lines, and says false at the end.
    archivos.Abre(n, ruta, ModoArchivo::Entrada);
    std::vector<std::string> rapidas;
    std::string linea = "resto";
    while (rapidas.size() <= c.lineas.size() && archivos.SiguienteLinea(n, linea)) rapidas.push_back(linea);
    EXPECT_FALSE(archivos.SiguienteLinea(n, linea)) << c.nombre;
    archivos.Cierra(n);
    EXPECT_TRUE(rapidas == c.lineas) << c.nombre << ": " << rapidas.size() << " quick lines";

    // Raw blocks give the file's bytes as they are, line ends and all.
    archivos.Abre(n, ruta, ModoArchivo::Entrada);
    std::string bytes;
    std::vector<char> bloque(50000);
    for (std::size_t leidos; (leidos = archivos.LeeBloque(n, bloque.data(), bloque.size())) > 0;) {
      bytes.append(bloque.data(), leidos);
    }
    EXPECT_TRUE(archivos.FinArchivo(n)) << c.nombre;
    archivos.Cierra(n);
    EXPECT_EQ(bytes.size(), c.bytes.size()) << c.nombre;
    EXPECT_TRUE(bytes == c.bytes) << c.nombre;
  }
}

// --- ExisteArchivo and ExisteCarpeta -----------------------------------------------------

TEST_F(CasosArchivos, ExisteArchivo) {
  PreparaLista();
  struct Caso {
    std::wstring ruta;
    bool existe;
  };
  const Caso casos[] = {
      {L"", false},
      {EnW("lista\\x.txt"), true},
      {EnW("LISTA\\X.TXT"), true},
      {EnW("lista\\Instalaci\xF3n.htm"), true},
      {EnW("lista\\datos2"), true},        // a file without extension
      {EnW("lista\\datos1"), false},       // a folder
      {EnW("lista\\datos1\\"), false},
      {EnW("lista\\*.*"), true},
      {EnW("lista\\?.txt"), true},
      {EnW("lista\\*.exe"), false},
      {EnW("lista\\vacia\\*.*"), false},
      {EnW("solocarpetas\\*.*"), false},  // folders only
      {EnW("ocultos\\*.*"), false},       // hidden files only
      {EnW("lista\\h.txt"), false},
      {EnW("lista\\s.txt"), false},
      {EnW("nada\\x.txt"), false},
      {W(e->UnidadAusente() + "\\x.txt"), false},
      {EnW("lista\\x.txt\\*.*"), false},
  };
  for (const auto& c : casos) EXPECT_EQ(ExisteArchivo(c.ruta), c.existe) << c.ruta;
}

TEST_F(CasosArchivos, ExisteCarpeta) {
  PreparaLista();
  struct Caso {
    std::wstring ruta;
    bool existe;
  };
  const Caso casos[] = {
      {EnW("lista\\datos1\\"), true},
      {EnW("LISTA\\DATOS1\\"), true},
      {EnW("lista\\datos1"), true},
      {EnW("lista\\vacia\\"), true},       // empty, but there
      {EnW("lista\\escondida\\"), true},   // hidden, but its parent is not
      {EnW("lista\\nada\\"), false},
      {EnW("lista\\x.txt\\"), false},      // a file is no folder
      {W(e->UnidadAusente() + "\\x\\"), false},
  };
  for (const auto& c : casos) EXPECT_EQ(ExisteCarpeta(c.ruta), c.existe) << c.ruta;
}

// --- ProtegeArchivo ----------------------------------------------------------------------

// The DACL read back through GetNamedSecurityInfoA is the one set, protected.
// Wine keeps no security descriptor of a file on these machines: the call
// succeeds (and changes the file's Unix mode), and the DACL read back is made
// from the mode: the system, the user, everyone reading; not protected.
inline void EsperaDacl(EntornoArchivos& e, const std::string& ruta,
                       const std::vector<platform::EntradaDacl>& esperada, const char* que) {
  using platform::Cuenta;
  using platform::EntradaDacl;
  const std::vector<EntradaDacl> kWine = {{Cuenta::Sistema, platform::kFILE_ALL_ACCESS, true, false},
                                          {Cuenta::Otra, platform::kFILE_ALL_ACCESS, true, false},
                                          {Cuenta::Otra, 0x001200A9, true, false}};
  platform::Dacl dacl;
  ASSERT_EQ(platform::Sistema().archivos->GetNamedSecurityInfoA(ruta, dacl), 0u) << que;
  if (e.BajoWine()) {
    std::cout << "[ quirk    ] " << que
              << ": Wine's answer expected (a Wine quirk: Wine 8 keeps no DACL of a file and answers from its Unix "
                 "mode; Windows gives back the protected DACL set)\n";
    EXPECT_FALSE(dacl.protegida) << que;
    EXPECT_EQ(dacl.entradas, kWine) << que;
  } else {
    EXPECT_TRUE(dacl.protegida) << que;
    EXPECT_EQ(dacl.entradas, esperada) << que;
  }
}

// What the program writes and runs gets a DACL of its own: full control for
// the administrators and the system, no entry for anyone else, protected from
// its folder's inheritable entries (SetNamedSecurityInfo with
// PROTECTED_DACL_SECURITY_INFORMATION: "the DACL cannot inherit ACEs",
// learn.microsoft.com/windows/win32/api/aclapi/nf-aclapi-setnamedsecurityinfoa
// and .../secauthz/security-information). It stays with the file when the
// file is written over or moved. Read back through GetNamedSecurityInfoA.
TEST_F(CasosArchivos, ProtegeArchivoDejaSoloAdministradoresYSistema) {
  using platform::Cuenta;
  using platform::EntradaDacl;
  e->PonCarpeta(En("dacl"));
  const std::vector<EntradaDacl> kDelPrograma = {{Cuenta::Administradores, platform::kFILE_ALL_ACCESS, true, false},
                                                 {Cuenta::Sistema, platform::kFILE_ALL_ACCESS, true, false}};
  struct Caso {
    const char* que;
    std::function<std::string()> prepara;  // leaves the file, gives its path
  };
  const Caso casos[] = {
      {"a file written by the program",
       [&] {
         EscribeLineas(EnW("dacl\\uno.txt"), {L"uno"});
         ProtegeArchivo(EnW("dacl\\uno.txt"));
         return En("dacl\\uno.txt");
       }},
      {"written over after it",
       [&] {
         EscribeLineas(EnW("dacl\\dos.txt"), {L"dos"});
         ProtegeArchivo(EnW("dacl\\dos.txt"));
         EscribeLineas(EnW("dacl\\dos.txt"), {L"otra vez"});
         return En("dacl\\dos.txt");
       }},
      {"moved after it",
       [&] {
         EscribeLineas(EnW("dacl\\tres.txt"), {L"tres"});
         ProtegeArchivo(EnW("dacl\\tres.txt"));
         RenombraArchivo(EnW("dacl\\tres.txt"), EnW("dacl\\Tres movido.txt"));
         return En("dacl\\Tres movido.txt");
       }},
  };
  for (const Caso& c : casos) EsperaDacl(*e, c.prepara(), kDelPrograma, c.que);
  // A file or folder that is not there: the file's error.
  for (const auto& [ruta, numero] : {std::pair{EnW("dacl\\nada.txt"), 53}, std::pair{EnW("nada\\x.txt"), 76}}) {
    try {
      ProtegeArchivo(ruta);
      ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& error) {
      EXPECT_EQ(error.Numero(), numero);
    }
  }
}

// A report that a box asks the user to read gets ProtegeArchivo's entries and
// one more: reading for the machine's users (BUILTIN\\Users, S-1-5-32-545),
// so that a user who is not elevated opens it from Explorer; still protected
// from the folder's entries, so that only the administrators and the system
// change it. A report that an earlier run left to the administrators alone
// becomes readable when it is written again.
TEST_F(CasosArchivos, ProtegeReporteDejaLeerALosUsuarios) {
  using platform::Cuenta;
  using platform::EntradaDacl;
  e->PonCarpeta(En("reporte"));
  const std::vector<EntradaDacl> kDeReporte = {{Cuenta::Administradores, platform::kFILE_ALL_ACCESS, true, false},
                                               {Cuenta::Sistema, platform::kFILE_ALL_ACCESS, true, false},
                                               {Cuenta::Usuarios, platform::kFILE_GENERIC_READ, true, false}};
  struct Caso {
    const char* que;
    std::function<std::string()> prepara;  // leaves the file, gives its path
  };
  const Caso casos[] = {
      {"a report written",
       [&] {
         EscribeLineas(EnW("reporte\\uno.txt"), {L"uno"});
         ProtegeReporte(EnW("reporte\\uno.txt"));
         return En("reporte\\uno.txt");
       }},
      {"a report left to the administrators, written again",
       [&] {
         EscribeLineas(EnW("reporte\\dos.txt"), {L"dos"});
         ProtegeArchivo(EnW("reporte\\dos.txt"));
         EscribeLineas(EnW("reporte\\dos.txt"), {L"otra vez"});
         ProtegeReporte(EnW("reporte\\dos.txt"));
         return En("reporte\\dos.txt");
       }},
  };
  for (const Caso& c : casos) EsperaDacl(*e, c.prepara(), kDeReporte, c.que);
  try {
    ProtegeReporte(EnW("reporte\\nada.txt"));
    ADD_FAILURE() << "no error";
  } catch (const ErrorEjecucion& error) {
    EXPECT_EQ(error.Numero(), 53);
  }
}

// --- TamanoArchivo -----------------------------------------------------------------------

// The size of a file as it is now, also while another program holds it open
// and shares it with nobody (the dump while its program writes it).
TEST_F(CasosArchivos, TamanoArchivo) {
  e->PonCarpeta(En("tam"));
  e->PonArchivo(En("tam\\cinco.txt"), "12345");
  e->PonArchivo(En("tam\\vacio.txt"), "");
  e->PonArchivo(En("tam\\grande.bin"), BytesDePrueba(70000));
  e->PonCarpeta(En("tam\\carpeta"));
  struct Caso {
    std::wstring ruta;
    std::int64_t tamano;
  };
  const Caso casos[] = {
      {EnW("tam\\cinco.txt"), 5},          {EnW("TAM\\CINCO.TXT"), 5},   {EnW("tam\\vacio.txt"), 0},
      {EnW("tam\\grande.bin"), 70000},     {EnW("tam\\carpeta"), -1},    {EnW("tam\\nada.txt"), -1},
      {W(e->UnidadAusente() + "\\x.txt"), -1}, {L"", -1},
  };
  for (const auto& c : casos) EXPECT_EQ(TamanoArchivo(c.ruta), c.tamano) << c.ruta;
  e->Bloquea(En("tam\\grande.bin"));
  EXPECT_EQ(TamanoArchivo(EnW("tam\\grande.bin")), 70000) << "held open by another program";
  e->Suelta(En("tam\\grande.bin"));
}

// --- AgregaLinea ------------------------------------------------------------------------

// A line appended at the file's end, whatever else has the file open: a
// reader sharing it, another program appending to it at the same time (each
// write goes to the end as it stands then; nothing is written over). A
// program that holds the file for itself alone keeps the line out (70).
TEST_F(CasosArchivos, AgregaLineaAlFinal) {
  e->PonCarpeta(En("log"));
  struct Caso {
    const char* que;
    std::string antes;  // the file before; none when empty
    std::wstring linea;
    std::string despues;
  };
  const Caso casos[] = {
      {"a new file", "", L"uno", "uno\r\n"},
      {"after what it held", "cero\r\n", L"uno", "cero\r\nuno\r\n"},
      {"after a last line without its end", "cero", L"uno", "cerouno\r\n"},
      {"accented text in the code page", "", L"Restauraci\u00f3n \u00ab1\u00bb", "Restauraci\xF3n \xAB" "1\xBB\r\n"},
      {"an empty line", "x\r\n", L"", "x\r\n\r\n"},
  };
  int n = 0;
  for (const auto& c : casos) {
    const std::string ruta = En("log\\c" + std::to_string(n++) + ".log");
    if (!c.antes.empty()) e->PonArchivo(ruta, c.antes);
    EXPECT_NO_THROW(AgregaLinea(W(ruta), c.linea)) << c.que;
    EXPECT_EQ(e->Contenido(ruta), c.despues) << c.que;
  }

  auto& fs = *platform::Sistema().archivos;
  const std::string ruta = En("log\\compartido.log");
  e->PonArchivo(ruta, "cero\r\n");
  platform::Manejador lector = platform::kSinManejador, otro = platform::kSinManejador;
  ASSERT_EQ(fs.CreateFileA(ruta, platform::kGENERIC_READ, platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE,
                           platform::kOPEN_EXISTING, lector),
            0u);
  ASSERT_EQ(fs.CreateFileA(ruta, platform::kFILE_APPEND_DATA, platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE,
                           platform::kOPEN_ALWAYS, otro),
            0u);
  std::uint32_t escritos = 0;
  EXPECT_EQ(fs.WriteFile(otro, "otro 1\r\n", 8, escritos), 0u);
  EXPECT_NO_THROW(AgregaLinea(W(ruta), L"uno"));
  EXPECT_EQ(fs.WriteFile(otro, "otro 2\r\n", 8, escritos), 0u);
  EXPECT_NO_THROW(AgregaLinea(W(ruta), L"dos"));
  fs.CloseHandle(otro);
  char leidos[64] = {};
  std::uint32_t n2 = 0;
  EXPECT_EQ(fs.ReadFile(lector, leidos, sizeof leidos, n2), 0u);
  fs.CloseHandle(lector);
  EXPECT_EQ(std::string(leidos, n2), "cero\r\notro 1\r\nuno\r\notro 2\r\ndos\r\n") << "what the reader sees";
  EXPECT_EQ(e->Contenido(ruta), "cero\r\notro 1\r\nuno\r\notro 2\r\ndos\r\n");

  e->Bloquea(ruta);
  std::int32_t numero = 0;
  try {
    AgregaLinea(W(ruta), L"tres");
  } catch (const ErrorEjecucion& err) {
    numero = err.Numero();
  }
  e->Suelta(ruta);
  EXPECT_EQ(numero, 70) << "held by another program for itself alone";
  EXPECT_EQ(e->Contenido(ruta), "cero\r\notro 1\r\nuno\r\notro 2\r\ndos\r\n");
  EXPECT_TRUE(e->Mensajes().empty());
  EXPECT_EQ(Numerados().Abiertos(), 0) << "no numbered file taken";
}

// --- CreaRuta ---------------------------------------------------------------------------

TEST_F(CasosArchivos, CreaRuta) {
  e->PonCarpeta(En("existe"));
  struct Caso {
    std::wstring ruta;
    bool resultado;
    std::string creada;  // a folder there afterwards
  };
  const Caso casos[] = {
      {EnW("uno\\dos"), true, En("uno\\dos")},
      {L"  " + EnW("tres\\") + L"  ", true, En("tres")},
      {EnW("existe\\"), true, En("existe")},
      {EnW("existe\\cuatro\\cinco\\seis"), true, En("existe\\cuatro\\cinco\\seis")},
      {EnW("existe\\\\\\siete"), true, En("existe\\siete")},
      {W(e->UnidadAusente() + "\\uno\\dos"), false, ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CreaRuta(c.ruta), c.resultado) << c.ruta;
    if (!c.creada.empty()) {
      EXPECT_TRUE(e->EsCarpeta(c.creada)) << c.ruta;
    }
  }
  EXPECT_TRUE(e->Mensajes().empty());
}

TEST_F(CasosArchivos, CreaRutaEnBlancoAvisa) {
  EXPECT_FALSE(CreaRuta(L"   "));
  const auto mensajes = e->Mensajes();
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, L"No se indicó ninguna ruta para crear-comprobar");
  EXPECT_EQ(mensajes[0].titulo, L"ERROR");
  EXPECT_EQ(mensajes[0].estilo, 16);
}

// --- CopiaArchivo ---------------------------------------------------------------------------

class CasosCopia : public CasosArchivos {
 protected:
  CasosCopia() {
    e->PonCarpeta(En("origen"));
    e->PonCarpeta(En("destino"));
  }
  std::wstring Mensaje(const std::wstring& origen, const std::wstring& destino, std::int32_t numero) {
    return L"Error al copiar " + origen + L"\ren " + destino + L"\rNo. de error " + std::to_wstring(numero) +
           L", " + DescripcionError(numero);
  }
  // Nothing of the copy's own is left beside the destination.
  void SoloEsta(const std::string& carpeta, const std::vector<std::string>& nombres) {
    EXPECT_EQ(e->Nombres(carpeta), nombres);
  }
};

TEST_F(CasosCopia, CopiaLosBytesTalCual) {
  struct Caso {
    std::size_t tamano;
    std::size_t anterior;  // bytes the destination held before (0: no destination)
  };
  // The last ones are larger than what a copy writes between two flushes
  // from its thread of its own.
  const Caso casos[] = {{0, 0},       {0, 100},   {1, 0},          {30000, 0}, {30001, 0},
                        {65000, 0},   {30001, 50000}, {3 * 1024 * 1024 + 7, 0}, {40 * 1024 * 1024 + 7, 0},
                        {40 * 1024 * 1024 + 7, 70000}};
  for (const auto& c : casos) {
    const std::string nombre = "c" + std::to_string(c.tamano) + "-" + std::to_string(c.anterior) + ".bin";
    e->PonArchivo(En("origen\\" + nombre), BytesDePrueba(c.tamano));
    if (c.anterior) e->PonArchivo(En("destino\\" + nombre), BytesDePrueba(c.anterior, 5));

    CopiaArchivo(EnW("origen\\" + nombre), EnW("destino\\" + nombre));

    const auto copia = e->Contenido(En("destino\\" + nombre));
    ASSERT_TRUE(copia.has_value()) << nombre;
    EXPECT_EQ(copia->size(), c.tamano) << nombre;
    EXPECT_TRUE(*copia == BytesDePrueba(c.tamano)) << nombre;
    EXPECT_TRUE(e->Mensajes().empty()) << nombre;
  }
  // Only the copies are there: nothing of the copies' own making.
  EXPECT_EQ(e->Nombres(En("destino")).size(), std::size(casos));
}

TEST_F(CasosCopia, OrigenYDestinoQueSonElMismoArchivo) {
  const std::string contenido = BytesDePrueba(65000);
  e->PonArchivo(En("origen\\a.bin"), contenido);
  for (const auto& destino : {EnW("origen\\a.bin"), EnW("ORIGEN\\.\\A.BIN"), EnW("destino\\..\\origen\\a.bin")}) {
    CopiaArchivo(EnW("origen\\a.bin"), destino);
    EXPECT_TRUE(e->Contenido(En("origen\\a.bin")) == contenido) << destino;
  }
  EXPECT_TRUE(e->Mensajes().empty());
  SoloEsta(En("origen"), {"a.bin"});
}

TEST_F(CasosCopia, UnOrigenQueFaltaDejaElDestinoComoEstaba) {
  const std::string anterior = BytesDePrueba(1000, 3);
  e->PonArchivo(En("destino\\a.bin"), anterior);

  CopiaArchivo(EnW("origen\\a.bin"), EnW("destino\\a.bin"));

  const auto mensajes = e->Mensajes();
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, Mensaje(EnW("origen\\a.bin"), EnW("destino\\a.bin"), 53));
  EXPECT_EQ(mensajes[0].titulo, L"ERROR");
  EXPECT_EQ(mensajes[0].estilo, 16);
  EXPECT_TRUE(e->Contenido(En("destino\\a.bin")) == anterior);
  SoloEsta(En("destino"), {"a.bin"});
  SoloEsta(En("origen"), {});
}

TEST_F(CasosCopia, ArchivosEnUsoPorOtroPrograma) {
  const std::string anterior = BytesDePrueba(1000, 3);
  struct Caso {
    const char* nombre;
    bool origen;            // the source is in use (else the destination)
    std::int32_t numero;
  };
  const Caso casos[] = {{"source in use", true, 70}, {"destination in use", false, 75}};
  for (const auto& c : casos) {
    const std::string o = En("origen\\a.bin"), d = En("destino\\a.bin");
    e->PonArchivo(o, BytesDePrueba(65000));
    e->PonArchivo(d, anterior);
    e->Bloquea(c.origen ? o : d);

    CopiaArchivo(W(o), W(d));

    e->Suelta(c.origen ? o : d);
    const auto mensajes = e->Mensajes();
    ASSERT_EQ(mensajes.size(), 1u) << c.nombre;
    EXPECT_EQ(mensajes[0].texto, Mensaje(W(o), W(d), c.numero)) << c.nombre;
    EXPECT_TRUE(e->Contenido(d) == anterior) << c.nombre;
    SoloEsta(En("destino"), {"a.bin"});
  }
}

TEST_F(CasosCopia, UnaCarpetaDeDestinoQueNoExiste) {
  // The new file cannot be made beside the destination: one message, and the
  // copy stops there (no message for every chunk it would have written).
  // Nothing is made.
  e->PonArchivo(En("origen\\a.bin"), BytesDePrueba(65000));
  const std::wstring o = EnW("origen\\a.bin"), d = EnW("nada\\a.bin");

  CopiaArchivo(o, d);

  const auto mensajes = e->Mensajes();
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, Mensaje(o, d, 76));
  EXPECT_FALSE(e->EsCarpeta(En("nada")));
}

}  // namespace calverin::pruebas
