// The settings-file and registry routines over the real Windows functions
// (Wine): the cases shared with the unit tests, and the registry view.
//
// Each test gets a folder of its own in the temporary folder and a key of its
// own under HKEY_LOCAL_MACHINE\Software\CalverinPruebas (32-bit view); both
// are removed when it ends.
#undef _WIN32_WINNT
// Has to stand before windows.h, whose headers declare RegDeleteTreeA only from this version on.
// The #undef avoids a conflicting redefinition when the build already sets another value.
#define _WIN32_WINNT 0x0600  // RegDeleteTreeA, for cleaning up
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Plataforma.h"
#include "system/RutinasIni.h"
#include "unit/RutinasIniCasos.h"
#include "wine/Fixtures.h"
#include "win32/PaginaCodigosWin32.h"
#include "win32/PerfilWin32.h"
#include "win32/RegistroWin32.h"

namespace calverin::pruebas {

namespace {

constexpr const char* kClavePruebas = "Software\\CalverinPruebas";

// Converts through the installed platform, so it works only while an EntornoWin32 has its code
// page adapter in place.
std::string Ansi(const std::wstring& s) { return platform::Sistema().paginaCodigos->AAnsi(s); }

// Deletes a key and everything under it, in one view of the registry, and
// the tests' common key when nothing else is left in it.
void BorraClave(const std::string& relativa, REGSAM vista) {
  HKEY padre = nullptr;
  // If the common key is missing in this view there is nothing to delete. The view flag must go
  // with each open and delete, since otherwise the process's own bitness would choose the view.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kClavePruebas, 0, KEY_ALL_ACCESS | vista, &padre) != ERROR_SUCCESS) return;
  // Removes relativa itself as well as what hangs from it. Its result is ignored because the key
  // is usually absent when the constructor calls this.
  RegDeleteTreeA(padre, relativa.c_str());
  RegCloseKey(padre);
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kClavePruebas, vista, 0);  // fails while other tests' keys are there
}

// The real registry, with a count of the handles that the routines open and
// close, so that a handle left open or closed twice shows.
class RegistroContado : public platform::Registro {
 public:
  long RegOpenKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) override {
    const long r = real_.RegOpenKeyA(raiz, subclave, clave);
    return Anota(r, raiz, clave);
  }
  long RegCreateKeyA(std::uint32_t raiz, const std::string& subclave, platform::ClaveRegistro& clave) override {
    const long r = real_.RegCreateKeyA(raiz, subclave, clave);
    return Anota(r, raiz, clave);
  }
  long RegQueryValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t* tipo,
                        std::uint8_t* datos, std::uint32_t* tamano) override {
    return real_.RegQueryValueExA(clave, nombre, tipo, datos, tamano);
  }
  long RegSetValueExA(platform::ClaveRegistro clave, const std::string& nombre, std::uint32_t tipo,
                      const std::uint8_t* datos, std::uint32_t tamano) override {
    return real_.RegSetValueExA(clave, nombre, tipo, datos, tamano);
  }
  long RegDeleteValueA(platform::ClaveRegistro clave, const std::string& nombre) override {
    return real_.RegDeleteValueA(clave, nombre);
  }
  long RegCloseKey(platform::ClaveRegistro clave) override {
    // A close takes the handle out of the set, so closing it again finds nothing and is counted,
    // unless the same value has been opened anew meanwhile. The call is passed on in both cases.
    if (abiertas_.erase(clave) == 0) ++cierresInvalidos;
    return real_.RegCloseKey(clave);
  }

  std::size_t Abiertas() const { return abiertas_.size(); }
  int cierresInvalidos = 0;

 private:
  long Anota(long r, std::uint32_t raiz, platform::ClaveRegistro clave) {
    // Failed calls yield no handle to track. Opening a root with an empty subkey gives back the
    // root itself, which is predefined and need not be closed, so it is left out and does not look
    // like a leak.
    if (r == ERROR_SUCCESS && clave != raiz) abiertas_.insert(clave);
    return r;
  }
  win32::RegistroWin32 real_;
  std::set<platform::ClaveRegistro> abiertas_;
};

// The routines under test reach Windows through perfil_ and the counting registro_, while these
// methods prepare and read files and keys with direct calls in the 32-bit view. As members are
// built in order, the adapters come before plataforma_, which points to them, and temporal_ before
// carpeta_, which copies its path.
class EntornoWin32 : public EntornoRutinasIni {
 public:
  EntornoWin32() {
    // The process number keeps test programs running at once apart, and the counter separates the
    // environments of one process: the second one in process 1234 uses "RutinasIni1234-2".
    relativa_ = "RutinasIni" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++contador_);
    // Process numbers are reused, so a run that was cut short may have left a key with this same
    // name.
    BorraClave(relativa_, KEY_WOW64_32KEY);
  }
  ~EntornoWin32() override {
    // The locked files must be closed before temporal_ is destroyed, because Windows does not
    // delete a file held open without sharing.
    for (auto& [ruta, h] : bloqueos_) CloseHandle(h);
    BorraClave(relativa_, KEY_WOW64_32KEY);
    // The 64-bit view is cleared as well, in case a routine created the key there by mistake,
    // which is what the RutinasIniVista32 tests look for.
    BorraClave(relativa_, KEY_WOW64_64KEY);
  }

  std::wstring Carpeta() const override { return paginaCodigos_.DeAnsi(carpeta_); }

  void EscribeArchivo(const std::wstring& ruta, const std::string& bytes) override {
    const std::string r = Ansi(ruta);
    // Every folder on the way, below the test's own.
    for (auto barra = r.find('\\', carpeta_.size() + 1); barra != std::string::npos; barra = r.find('\\', barra + 1)) {
      // With the test's folder "C:\T" and the path "C:\T\a\b.ini", the search starts at 5, finds
      // the backslash at 6 and creates "C:\T\a"; no other follows, so the file name is never made
      // a folder. An existing folder just makes the call fail, which does no harm.
      CreateDirectoryA(r.substr(0, barra).c_str(), nullptr);
    }
    HANDLE h = CreateFileA(r.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << r;
    DWORD escritos = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
    // Closed before the check, since a failing ASSERT returns at once and would leave the handle
    // open.
    CloseHandle(h);
    ASSERT_TRUE(ok && escritos == bytes.size()) << r;
  }

  std::optional<std::string> LeeArchivo(const std::wstring& ruta) override {
    HANDLE h = CreateFileA(Ansi(ruta).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // nullopt covers a missing file and one locked by BloqueaArchivo; an empty file gives an empty
    // string.
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD leidos = 0;
    while (ReadFile(h, buffer, sizeof buffer, &leidos, nullptr) && leidos > 0) bytes.append(buffer, leidos);
    CloseHandle(h);
    return bytes;
  }

  void BloqueaArchivo(const std::wstring& ruta) override {
    // OPEN_ALWAYS creates the file when it is not there, so a path can be locked before anything
    // is written to it. The share mode of 0 then shuts out other readers and writers.
    HANDLE h = CreateFileA(Ansi(ruta).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    bloqueos_[ruta] = h;
  }
  void DesbloqueaArchivo(const std::wstring& ruta) override {
    // The map is searched by the path as it was written, so it must be spelled as in
    // BloqueaArchivo; an unknown one is ignored.
    const auto it = bloqueos_.find(ruta);
    if (it == bloqueos_.end()) return;
    CloseHandle(it->second);
    bloqueos_.erase(it);
  }

  std::wstring ClaveBase() const override {
    // The path carries no root: the methods below and the tests supply HKEY_LOCAL_MACHINE
    // separately.
    return paginaCodigos_.DeAnsi(std::string(kClavePruebas) + "\\" + relativa_);
  }

  void PonValor(const std::wstring& subclave, const std::wstring& nombre, std::uint32_t tipo,
                const std::vector<std::uint8_t>& datos) override {
    HKEY h = nullptr;
    // Creates the missing keys along the path too, and opens the key if it already exists.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, Ansi(subclave).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // A byte other than NUL after the data, so that Windows adds no NUL to a
    // text that lacks one: the value holds exactly these bytes.
    std::vector<std::uint8_t> conCentinela = datos;
    conCentinela.push_back('X');
    // The size passed leaves the sentinel out: for the bytes "ab" the buffer is "abX" and the size
    // 2. The extra byte also gives empty data a valid pointer.
    const LONG r = RegSetValueExA(h, Ansi(nombre).c_str(), 0, tipo, conCentinela.data(),
                                  static_cast<DWORD>(datos.size()));
    RegCloseKey(h);
    ASSERT_EQ(r, ERROR_SUCCESS);
  }

  std::optional<ValorCrudo> LeeValor(const std::wstring& subclave, const std::wstring& nombre) override {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Ansi(subclave).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &h) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    const std::string n = Ansi(nombre);
    DWORD tipo = 0;
    DWORD tamano = 0;
    std::optional<ValorCrudo> v;
    if (RegQueryValueExA(h, n.c_str(), nullptr, &tipo, nullptr, &tamano) == ERROR_SUCCESS) {
      // The first query only asks for the size. The spare byte keeps the pointer non-null for an
      // empty value, as a null one would make the second query return just the size again.
      std::vector<std::uint8_t> datos(tamano + 1);
      if (RegQueryValueExA(h, n.c_str(), nullptr, &tipo, datos.data(), &tamano) == ERROR_SUCCESS) {
        // Cut to the size the second query reports, which drops the spare byte. A value with no
        // data therefore comes back as an empty vector, unlike a missing value or key, which gives
        // nullopt.
        datos.resize(tamano);
        v = ValorCrudo{tipo, datos};
      }
    }
    RegCloseKey(h);
    return v;
  }

  bool ExisteClave(const std::wstring& subclave) override {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Ansi(subclave).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &h) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(h);
    return true;
  }

  std::size_t NumeroValores(const std::wstring& subclave) override {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, Ansi(subclave).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &h) !=
        ERROR_SUCCESS) {
      // A missing key and a key without values both give 0; ExisteClave tells them apart.
      return 0;
    }
    DWORD valores = 0;
    RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &valores, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(h);
    return valores;
  }

  void CompruebaClaves() override {
    // Counts just the handles that went through registro_; the keys this class opens directly are
    // outside the count and are closed by each method.
    EXPECT_EQ(registro_.Abiertas(), 0u) << "claves sin cerrar";
    EXPECT_EQ(registro_.cierresInvalidos, 0) << "cierres de claves que no estaban abiertas";
  }

  const std::string& Relativa() const { return relativa_; }

 private:
  win32::PaginaCodigosWin32 paginaCodigos_;
  win32::PerfilWin32 perfil_;
  RegistroContado registro_;
  GuardaPlataforma plataforma_{[this](platform::Plataforma& p) {
    p.paginaCodigos = &paginaCodigos_;
    p.perfil = &perfil_;
    p.registro = &registro_;
  }};
  CarpetaTemporal temporal_{"CalverinIni"};
  std::string carpeta_ = temporal_.Ruta();
  std::string relativa_;
  std::map<std::wstring, HANDLE> bloqueos_;
  // Shared by all environments of the process, so two of them alive or created in succession get
  // different keys.
  static inline int contador_ = 0;
};

}  // namespace

std::unique_ptr<EntornoRutinasIni> CreaEntornoRutinasIni() { return std::make_unique<EntornoWin32>(); }

namespace {

#if defined(_WIN64)
// A 64-bit process sees the 32-bit view under Software\Wow6432Node; the
// routines must read and write there, where the 32-bit installers put their
// entries.
class RutinasIniVista32 : public ::testing::Test {
 protected:
  RutinasIniVista32() : entorno(new EntornoWin32) {}

  // Opens through the 64-bit view, where the 32-bit one is visible under its real path. On success
  // the caller must close h.
  static LONG Abre64(const std::string& subclave, HKEY& h) {
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, subclave.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &h);
  }

  // Declared before the two paths, whose initialisers call entorno->Relativa().
  std::unique_ptr<EntornoWin32> entorno;
  const std::string enWow = std::string("Software\\Wow6432Node\\CalverinPruebas\\") + entorno->Relativa();
  const std::string en64 = std::string(kClavePruebas) + "\\" + entorno->Relativa();
};

TEST_F(RutinasIniVista32, GrabaRegistroEscribeEnWow6432Node) {
  GrabaRegistro(entorno->ClaveBase() + L"\\Run", L"Calverin", L"C:\\Calverin\\Calverin.exe",
                platform::kHKEY_LOCAL_MACHINE);

  HKEY h = nullptr;
  ASSERT_EQ(Abre64(enWow + "\\Run", h), ERROR_SUCCESS);
  // Filled with zeros, so the text ends in NUL for EXPECT_STREQ whether or not the stored value
  // includes one; the expected path takes 24 of the 64 bytes.
  char datos[64] = {};
  DWORD tamano = sizeof datos;
  DWORD tipo = 0;
  EXPECT_EQ(RegQueryValueExA(h, "Calverin", nullptr, &tipo, reinterpret_cast<BYTE*>(datos), &tamano), ERROR_SUCCESS);
  EXPECT_EQ(tipo, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(datos, "C:\\Calverin\\Calverin.exe");
  RegCloseKey(h);

  // Asks for the test's parent key rather than "Run", so that not even an empty level may have
  // been created in the 64-bit view.
  EXPECT_EQ(Abre64(en64, h), ERROR_FILE_NOT_FOUND) << "la clave no debe estar en la vista de 64 bits";
}

TEST_F(RutinasIniVista32, LeeYBorraLoQueUnInstaladorDe32BitsDejo) {
  HKEY h = nullptr;
  // Written by its real path in the 64-bit view, which is where a 32-bit installer's entry ends
  // up; the routines must find it through the plain path from ClaveBase.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (enWow + "\\Uninstall").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const char texto[] = "C:\\mysql\\uninst.exe";
  // sizeof counts the final NUL, 20 bytes for 19 characters; LeeRegistro must return the text
  // without it.
  RegSetValueExA(h, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(texto), sizeof texto);
  RegCloseKey(h);

  const std::wstring subclave = entorno->ClaveBase() + L"\\Uninstall";
  EXPECT_EQ(LeeRegistro(subclave, L"UninstallString", platform::kHKEY_LOCAL_MACHINE), L"C:\\mysql\\uninst.exe");
  BorraRegistro(subclave, L"UninstallString", platform::kHKEY_LOCAL_MACHINE);

  // The key must still open after BorraRegistro: only the value is to disappear, as the query
  // below confirms.
  ASSERT_EQ(Abre64(enWow + "\\Uninstall", h), ERROR_SUCCESS);
  DWORD tamano = 0;
  EXPECT_EQ(RegQueryValueExA(h, "UninstallString", nullptr, nullptr, nullptr, &tamano), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
  EXPECT_EQ(Abre64(en64, h), ERROR_FILE_NOT_FOUND) << "BorraRegistro no debe crear la clave en la vista de 64 bits";
}
#endif

}  // namespace
}  // namespace calverin::pruebas
