// The file and folder routines over the real Windows functions (Wine): the
// cases shared with the unit tests, in a folder of the test's own in the
// temporary folder of the prefix, removed when the test ends.
#include <windows.h>

#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "platform/Plataforma.h"
#include "system/ArchivosNumerados.h"
#include "system/RutinasArchivos.h"
#include "unit/RutinasArchivosCasos.h"
#include "wine/Fixtures.h"
#include "wine/VentanaAnotadora.h"
#include "win32/ArchivosWin32.h"
#include "win32/PaginaCodigosWin32.h"

namespace calverin::pruebas {

namespace {

// Prepares and inspects files with direct Windows calls rather than through the port under test,
// so a fault in the adapter cannot hide itself. Member order matters: plataforma_ points the
// platform at the three objects declared before it, and being destroyed in reverse order it goes
// before they do; base_ is initialised from carpeta_, so it must come after it.
class EntornoWin32 : public EntornoArchivos {
 public:
  EntornoWin32() : base_(carpeta_.Ruta()) {}
  ~EntornoWin32() override {
    // Handles still locked are closed here, before the members are destroyed: they were opened
    // without sharing, and Windows would refuse to delete those files while carpeta_ removes the
    // folder.
    for (auto& [ruta, h] : bloqueos_) CloseHandle(h);
  }

  std::string Base() const override { return base_; }
  // Wine's ntdll exports wine_get_version; Windows' does not.
  bool BajoWine() const override {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }
  std::string UnidadAusente() const override {
    for (char letra = 'Q'; letra <= 'Y'; ++letra) {
      const std::string raiz = std::string(1, letra) + ":\\";
      // GetDriveTypeA wants the root with its final backslash ("Q:\"), while the cases receive the
      // bare drive ("Q:"). If no letter is free the test is marked as failed, and the value
      // returned afterwards only satisfies the signature.
      if (GetDriveTypeA(raiz.c_str()) == DRIVE_NO_ROOT_DIR) return std::string(1, letra) + ":";
    }
    ADD_FAILURE() << "every drive letter from Q to Y is taken";
    return "Q:";
  }
  void PonArchivo(const std::string& ruta, const std::string& bytes, std::uint32_t atributos) override {
    // CREATE_ALWAYS empties a file that is already there. A failed ASSERT leaves this helper only;
    // the calling test goes on with the failure recorded.
    const HANDLE h = CreateFileA(ruta.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << ruta;
    DWORD escritos = 0;
    // With no bytes the write is skipped and escritos stays 0, which still equals bytes.size() in
    // the check below.
    if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
    CloseHandle(h);
    ASSERT_EQ(escritos, bytes.size()) << ruta;
    // Attributes come last, once the content is written and the handle closed. A file left
    // read-only here cannot be rewritten by a second call, because CREATE_ALWAYS is refused on it.
    if (atributos) SetFileAttributesA(ruta.c_str(), atributos);
  }
  void PonCarpeta(const std::string& ruta, std::uint32_t atributos) override {
    // Every missing level above it, as the in-memory file system does.
    for (std::size_t i = base_.size() + 1; i <= ruta.size(); ++i) {
      // With base_ "C:\T" and ruta "C:\T\a\b", i starts at 5; the backslash at 6 creates "C:\T\a"
      // and the end at 8 creates "C:\T\a\b". The result is ignored because a level that already
      // exists is reported as an error. A ruta equal to base_ creates nothing.
      if (i == ruta.size() || ruta[i] == '\\') CreateDirectoryA(ruta.substr(0, i).c_str(), nullptr);
    }
    if (atributos) SetFileAttributesA(ruta.c_str(), atributos | FILE_ATTRIBUTE_DIRECTORY);
  }
  std::optional<std::string> Contenido(const std::string& ruta) override {
    // Sharing both ways lets a file be read while a routine still holds it open for writing,
    // provided that routine shares it too. nullopt means it could not be opened, whether absent or
    // locked by Bloquea; an empty file gives an empty string.
    const HANDLE h = CreateFileA(ruta.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string r;
    char bloque[65536];
    DWORD n = 0;
    while (ReadFile(h, bloque, sizeof bloque, &n, nullptr) && n > 0) r.append(bloque, n);
    CloseHandle(h);
    return r;
  }
  bool EsCarpeta(const std::string& ruta) override {
    const DWORD a = GetFileAttributesA(ruta.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so without the first comparison a missing path
    // would pass for a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::vector<std::string> Nombres(const std::string& carpeta) override {
    std::vector<std::string> r;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((carpeta + "\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return r;
    do {
      // The first entry already arrives with FindFirstFileA, hence a loop that tests at the end.
      const std::string nombre = d.cFileName;
      if (nombre != "." && nombre != "..") r.push_back(nombre);
    } while (FindNextFileA(h, &d));
    FindClose(h);
    // The order of enumeration depends on the file system; sorting lets tests compare against a
    // fixed list.
    std::sort(r.begin(), r.end());
    return r;
  }
  void Bloquea(const std::string& ruta) override {
    // A share mode of 0 makes other opens for reading or writing fail until Suelta closes the
    // handle. The file must exist. Locking the same path twice fails the ASSERT, so the handle
    // kept in the map is not overwritten and lost.
    const HANDLE h = CreateFileA(ruta.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << ruta;
    bloqueos_[ruta] = h;
  }
  void Suelta(const std::string& ruta) override {
    auto it = bloqueos_.find(ruta);
    if (it == bloqueos_.end()) return;
    CloseHandle(it->second);
    bloqueos_.erase(it);
  }
  std::vector<MensajeAnotado> Mensajes() override {
    std::vector<MensajeAnotado> r;
    // Each call hands over what has been shown since the previous one and empties the record, so a
    // case can check its messages step by step.
    for (const auto& m : ventana_.mensajes) r.push_back({m.texto, m.estilo, m.titulo});
    ventana_.mensajes.clear();
    return r;
  }

 private:
  win32::PaginaCodigosWin32 paginaCodigos_;
  win32::ArchivosWin32 archivos_;
  VentanaAnotadora ventana_;
  GuardaPlataforma plataforma_{[this](platform::Plataforma& p) {
    p.paginaCodigos = &paginaCodigos_;
    p.archivos = &archivos_;
    p.ventana = &ventana_;
  }};
  CarpetaTemporal carpeta_{"CalverinArchivos"};
  std::string base_;
  std::map<std::string, HANDLE> bloqueos_;
};

}  // namespace

// Defined outside the unnamed namespace so that it has external linkage and code in other
// translation units can obtain this environment without knowing its class.
std::unique_ptr<EntornoArchivos> CreaEntornoArchivos() { return std::make_unique<EntornoWin32>(); }

namespace {

// What only the real functions can show.
class ArchivosReales : public CasosArchivos {};

TEST_F(ArchivosReales, LineasDeTextoConSusTresFinales) {
  auto& archivos = Numerados();
  const std::string ruta = En("lineas.txt");
  // Mixes the three endings: CR LF, LF alone and CR alone. The doubled CR LF after "cuatro" must
  // give one empty line, the 70000 characters exceed a 64 KB buffer, and "fin" has no ending at
  // all: seven lines in total.
  e->PonArchivo(ruta, "uno\r\ndos\nInstalaci\xF3n\rcuatro\r\n\r\n" + std::string(70000, 'x') + "\r\nfin");
  const std::int16_t n = archivos.ArchivoLibre();
  archivos.Abre(n, ruta, ModoArchivo::Entrada);
  std::vector<std::string> lineas;
  while (!archivos.FinArchivo(n)) lineas.push_back(archivos.LeeLinea(n));
  // At the end of the file a further read must raise an error rather than return an empty line,
  // which could not be told from a real one.
  EXPECT_THROW(archivos.LeeLinea(n), ErrorEjecucion);
  archivos.Cierra(n);
  EXPECT_EQ(lineas, (std::vector<std::string>{"uno", "dos", "Instalaci\xF3n", "cuatro", "", std::string(70000, 'x'),
                                              "fin"}));

  // The same number is opened again after Cierra, now on a file with content; the exact comparison
  // below shows that opening for output discards the old text and that each line ends in CR LF.
  archivos.Abre(n, ruta, ModoArchivo::Salida);
  archivos.EscribeLinea(n, "uno");
  archivos.EscribeLinea(n, "");
  archivos.Cierra(n);
  EXPECT_EQ(e->Contenido(ruta), std::string("uno\r\n\r\n"));
}

TEST_F(ArchivosReales, UnNumeroEnUsoOFueraDeLimites) {
  auto& archivos = Numerados();
  e->PonArchivo(En("a.txt"), "a");
  const std::int16_t n = archivos.ArchivoLibre();
  archivos.Abre(n, En("a.txt"), ModoArchivo::BinarioLectura);
  EXPECT_NE(archivos.ArchivoLibre(), n);
  // Turns the error raised by f into its number, and no error into 0, so an operation that wrongly
  // succeeds fails the comparison instead of going unnoticed.
  auto numero = [&](auto&& f) {
    try {
      f();
    } catch (const ErrorEjecucion& error) {
      return error.Numero();
    }
    return 0;
  };
  EXPECT_EQ(numero([&] { archivos.Abre(n, En("a.txt"), ModoArchivo::Entrada); }), 55);
  EXPECT_EQ(numero([&] { archivos.Abre(256, En("a.txt"), ModoArchivo::Entrada); }), 52);
  std::uint8_t dos[2];
  // The file holds one byte and two are asked for, so a partial read counts as an error. The write
  // that follows fails because the file was opened for reading, and the last read because its
  // number has been closed.
  EXPECT_EQ(numero([&] { archivos.LeeBytes(n, dos, 2); }), 62);
  EXPECT_EQ(numero([&] { archivos.EscribeBytes(n, dos, 1); }), 75);
  archivos.Cierra(n);
  EXPECT_EQ(numero([&] { archivos.LeeBytes(n, dos, 1); }), 52);
}

TEST_F(ArchivosReales, ElNuevoArchivoOcupaElLugarDelDestinoDeUnaVez) {
  auto& puerto = *platform::Sistema().archivos;
  e->PonArchivo(En("destino.bin"), "viejo");
  std::string temporal;
  // The temporary file is made in the destination's own folder, so the move stays on one volume
  // and can be a rename instead of a copy.
  ASSERT_EQ(puerto.GetTempFileNameA(base, "cal", temporal), platform::kERROR_SUCCESS);
  // rfind with position 0 only matches at the start, so this checks that the returned path begins
  // with the folder.
  EXPECT_EQ(temporal.rfind(base + "\\", 0), 0u) << temporal;
  e->PonArchivo(temporal, "nuevo");
  EXPECT_EQ(puerto.MoveFileExA(temporal, En("destino.bin"),
                               platform::kMOVEFILE_REPLACE_EXISTING | platform::kMOVEFILE_WRITE_THROUGH),
            platform::kERROR_SUCCESS);
  EXPECT_EQ(e->Contenido(En("destino.bin")), std::string("nuevo"));
  // The temporary name must be gone: the move leaves one file, under the destination's name.
  EXPECT_EQ(e->Nombres(base), std::vector<std::string>{"destino.bin"});
  EXPECT_TRUE(MismoArchivo(EnW("destino.bin"), EnW("DESTINO.BIN")));
  EXPECT_FALSE(MismoArchivo(EnW("destino.bin"), EnW("otro.bin")));
}

// A file that another program writes through a redirection (shared for
// reading and writing, as the command interpreter opens it) or reads is in
// use; once closed, or when it is not there, it is not.
TEST_F(ArchivosReales, UnArchivoAbiertoPorOtroEstaEnUso) {
  e->PonArchivo(En("RespaldoQMV.sql"), "-- MySQL dump 9.10\r\n");
  for (const DWORD acceso : {DWORD{GENERIC_WRITE}, DWORD{GENERIC_READ}}) {
    const HANDLE h = CreateFileA(En("RespaldoQMV.sql").c_str(), acceso, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The handle shares reading and writing, so an ordinary shared open would succeed;
    // ArchivoEnUso must detect it all the same. The second pass can open the file again only if
    // the check kept no handle that refuses sharing.
    EXPECT_TRUE(ArchivoEnUso(EnW("RespaldoQMV.sql"))) << acceso;
    CloseHandle(h);
    EXPECT_FALSE(ArchivoEnUso(EnW("RespaldoQMV.sql"))) << acceso;
  }
  EXPECT_FALSE(ArchivoEnUso(EnW("no-existe.sql")));
  EXPECT_EQ(e->Contenido(En("RespaldoQMV.sql")), std::string("-- MySQL dump 9.10\r\n"));
}

// The DACL that the adapter builds for each kind of protection (Wine keeps
// none of a file's, see ProtegeArchivoDejaSoloAdministradoresYSistema: the
// DACL itself is read here, entry by entry, through the ACL functions). A
// report lets the machine's users (BUILTIN\\Users) read it and nothing more;
// the dump lets them nothing; only the administrators and the system write
// either. Every entry is the file's own: none is inheritable.
TEST(DaclDelAdaptador, UnReporteLoLeenLosUsuariosYSoloLosAdministradoresLoEscriben) {
  // The rights are listed one by one because FILE_GENERIC_WRITE also contains READ_CONTROL and
  // SYNCHRONIZE, which a reader holds too; using it would make the "users write" check fail for a
  // report.
  constexpr DWORD kEscritura =
      FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER;
  constexpr DWORD kLectura = FILE_READ_DATA | FILE_READ_ATTRIBUTES | FILE_READ_EA | READ_CONTROL;
  struct Caso {
    const char* que;
    std::vector<platform::EntradaDacl> entradas;  // as the routine gives them to the port
    DWORD usuarios;                               // what Users get
  };
  const Caso casos[] = {
      {"report (ProtegeReporte)", DaclDeReporte(), kLectura | SYNCHRONIZE},
      {"dump, counts, scripts (ProtegeArchivo)", DaclDelPrograma(), 0},
  };
  // The access each account gets from the allowing entries that name it.
  const auto acceso = [](const ACL* acl, WELL_KNOWN_SID_TYPE tipo) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD n = sizeof sid;
    EXPECT_TRUE(CreateWellKnownSid(tipo, nullptr, sid, &n));
    DWORD mascara = 0;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      void* ace = nullptr;
      if (!GetAce(const_cast<ACL*>(acl), i, &ace)) continue;
      const auto* permitida = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      // SidStart is the first DWORD of the SID stored inside the entry, so its address serves as
      // the SID. Masks of several entries for one account are joined. Group membership is not
      // followed: only entries naming this very SID count.
      if (permitida->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
          EqualSid(const_cast<DWORD*>(&permitida->SidStart), sid)) {
        mascara |= permitida->Mask;
      }
    }
    return mascara;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    std::vector<BYTE> memoria;
    ASSERT_EQ(win32::ConstruyeDacl(c.entradas, memoria), 0u);
    // acl points into memoria, which must stay alive and unchanged until the event has been
    // created from it.
    const auto* acl = reinterpret_cast<const ACL*>(memoria.data());
    ASSERT_TRUE(IsValidAcl(const_cast<ACL*>(acl)));
    EXPECT_EQ(acl->AceCount, c.entradas.size());
    for (DWORD i = 0; i < acl->AceCount; ++i) {
      void* ace = nullptr;
      ASSERT_TRUE(GetAce(const_cast<ACL*>(acl), i, &ace));
      EXPECT_EQ(static_cast<ACE_HEADER*>(ace)->AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
      EXPECT_EQ(static_cast<ACE_HEADER*>(ace)->AceFlags, 0) << "entry " << i << " is inheritable or inherited";
    }
    for (const WELL_KNOWN_SID_TYPE duenos : {WinBuiltinAdministratorsSid, WinLocalSystemSid}) {
      EXPECT_EQ(acceso(acl, duenos), static_cast<DWORD>(FILE_ALL_ACCESS)) << duenos;
    }
    const DWORD usuarios = acceso(acl, WinBuiltinUsersSid);
    EXPECT_EQ(usuarios, c.usuarios);
    EXPECT_EQ(usuarios & kEscritura, 0u) << "users write";
    // Users also belong to these wide groups, so access granted to one of them would reach users
    // without showing in the mask computed for BUILTIN\Users.
    for (const WELL_KNOWN_SID_TYPE otros : {WinWorldSid, WinAuthenticatedUserSid, WinCreatorOwnerSid}) {
      EXPECT_EQ(acceso(acl, otros), 0u) << otros;
    }
    // Given to an object that keeps its security descriptor (an event: Wine
    // keeps none of a file's) and read back from it as the port reads a
    // file's DACL: the same entries.
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    // The descriptor keeps the pointer to the ACL, not a copy; CreateEventA is what copies it into
    // the new object.
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, const_cast<ACL*>(acl), FALSE));
    SECURITY_ATTRIBUTES atributos{sizeof atributos, &descriptor, FALSE};
    const HANDLE evento = CreateEventA(&atributos, TRUE, FALSE, nullptr);
    ASSERT_NE(evento, nullptr);
    PACL vuelta = nullptr;
    PSECURITY_DESCRIPTOR descriptorVuelta = nullptr;
    ASSERT_EQ(GetSecurityInfo(evento, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &vuelta, nullptr,
                              &descriptorVuelta),
              static_cast<DWORD>(ERROR_SUCCESS));
    platform::Dacl leida;
    // vuelta points inside descriptorVuelta, so the entries must be read before LocalFree releases
    // it.
    win32::LeeDacl(vuelta, leida);
    LocalFree(descriptorVuelta);
    CloseHandle(evento);
    std::vector<platform::EntradaDacl> esperadas;
    // Account and access must come back as given; the last two fields are expected as true and
    // false whatever the routine had put in them.
    for (platform::EntradaDacl x : c.entradas) esperadas.push_back({x.cuenta, x.acceso, true, false});
    EXPECT_EQ(leida.entradas, esperadas);
  }
}

}  // namespace
}  // namespace calverin::pruebas
