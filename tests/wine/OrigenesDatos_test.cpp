// The two ODBC data sources through the real ODBC installer of Wine (odbccp32)
// and a driver setup of the tests' own (setupodbc.dll, beside the stand-ins),
// registered as the setup of "MySQL ODBC 3.51 Driver". The setup records what
// the installer hands it and keeps the user data sources in the registry.
//
// Wine's installer looks the driver up under HKEY_LOCAL_MACHINE
// "Software\ODBC\ODBCINST.INI\<driver>" in the process's own view: for this
// 64-bit program the 64-bit one, so the driver is registered there (a 32-bit
// program, as users run, reads "Software\Wow6432Node\ODBC\ODBCINST.INI",
// where the 32-bit driver's installer writes).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "migration/OrigenesDatos.h"
#include "platform/Plataforma.h"
#include "wine/Fixtures.h"
#include "win32/InstaladorOdbcWin32.h"
#include "win32/PaginaCodigosWin32.h"

namespace calverin::pruebas {

namespace {

using namespace std::string_literals;
using Valores = std::map<std::string, std::string>;

const char kControlador[] = "MySQL ODBC 3.51 Driver";
const char kClaveControlador[] = "Software\\ODBC\\ODBCINST.INI\\MySQL ODBC 3.51 Driver";
const char kOdbcIni[] = "Software\\ODBC\\ODBC.INI";
const char kLista[] = "Software\\ODBC\\ODBC.INI\\ODBC Data Sources";
const char kListaControladores[] = "Software\\ODBC\\ODBCINST.INI\\ODBC Drivers";
const char* const kNombres[] = {"myodbc3-test", "Zorbeta Reportes"};

struct Llamada {
  std::uint16_t pedido;
  bool padreNulo;
  std::string controlador;
  std::string atributos;
};

const std::vector<Llamada> kLlamadas = {
    {3, true, kControlador, "DSN=myodbc3-test\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0\0"s},
    {1, true, kControlador,
     "DSN=myodbc3-test\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0Database=datos1\0User=root\0"
     "Port=3306\0Password=\0Trusted_Connection=True\0\0"s},
    {3, true, kControlador, "DSN=Zorbeta Reportes\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0\0"s},
    {1, true, kControlador,
     "DSN=Zorbeta Reportes\0Server=localhost\0Description=MySQL ODBC 3.51 TEST DSN\0Database=zorbetareportes\0"
     "User=root\0Port=3306\0Password=\0Trusted_Connection=True\0\0"s},
};

Valores Esperados(const std::string& baseDatos) {
  return {{"Server", "localhost"}, {"Description", "MySQL ODBC 3.51 TEST DSN"},
          {"Database", baseDatos}, {"User", "root"},
          {"Port", "3306"},         {"Password", ""},
          {"Trusted_Connection", "True"}};
}

std::string Visible(const std::string& bloque) {
  std::string r;
  for (char c : bloque) r += c == '\0' ? std::string("\\0") : std::string(1, c);
  return r;
}

std::string CarpetaPrograma() {
  char ruta[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, ruta, MAX_PATH);
  const std::string r(ruta);
  return r.substr(0, r.find_last_of('\\'));
}

// The text values of a key; nothing when the key does not exist.
std::optional<Valores> ValoresDe(HKEY raiz, const std::string& ruta, REGSAM vista = 0) {
  HKEY clave;
  if (RegOpenKeyExA(raiz, ruta.c_str(), 0, KEY_READ | vista, &clave) != ERROR_SUCCESS) return std::nullopt;
  Valores r;
  for (DWORD i = 0;; ++i) {
    char nombre[256];
    DWORD largoNombre = sizeof nombre;
    BYTE datos[1024];
    DWORD largoDatos = sizeof datos;
    DWORD tipo = 0;
    if (RegEnumValueA(clave, i, nombre, &largoNombre, nullptr, &tipo, datos, &largoDatos) != ERROR_SUCCESS) break;
    std::string valor(reinterpret_cast<char*>(datos), largoDatos);
    while (!valor.empty() && valor.back() == '\0') valor.pop_back();
    r[std::string(nombre, largoNombre)] = tipo == REG_SZ ? valor : "(not text)";
  }
  RegCloseKey(clave);
  return r;
}

void PonValores(HKEY raiz, const std::string& ruta, const Valores& valores, REGSAM vista = 0) {
  HKEY clave;
  ASSERT_EQ(RegCreateKeyExA(raiz, ruta.c_str(), 0, nullptr, 0, KEY_SET_VALUE | vista, nullptr, &clave, nullptr),
            ERROR_SUCCESS);
  for (const auto& [nombre, valor] : valores) {
    RegSetValueExA(clave, nombre.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                   static_cast<DWORD>(valor.size() + 1));
  }
  RegCloseKey(clave);
}

void QuitaClave(HKEY raiz, const std::string& ruta, REGSAM vista = 0) {
  RegDeleteKeyExA(raiz, ruta.c_str(), vista, 0);
}

void QuitaValor(HKEY raiz, const std::string& ruta, const std::string& nombre) {
  HKEY clave;
  if (RegOpenKeyExA(raiz, ruta.c_str(), 0, KEY_SET_VALUE, &clave) != ERROR_SUCCESS) return;
  RegDeleteValueA(clave, nombre.c_str());
  RegCloseKey(clave);
}

class OrigenesDatosWine : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = CarpetaPrograma() + "\\standins\\setupodbc.dll";
    ASSERT_NE(GetFileAttributesA(setup_.c_str()), INVALID_FILE_ATTRIBUTES) << setup_;
    registro_ = CarpetaTemporalDelPrefijo() + "calverin-setupodbc.bin";
    Limpia();
    SetEnvironmentVariableA("CALVERIN_SETUP_ODBC_REGISTRO", registro_.c_str());
  }

  void TearDown() override {
    Limpia();
    SetEnvironmentVariableA("CALVERIN_SETUP_ODBC_REGISTRO", nullptr);
  }

  // Nothing of ours left: the driver in both views, the two data sources,
  // the record.
  void Limpia() {
    QuitaClave(HKEY_LOCAL_MACHINE, kClaveControlador, KEY_WOW64_64KEY);
    QuitaClave(HKEY_LOCAL_MACHINE, kClaveControlador, KEY_WOW64_32KEY);
    QuitaValor(HKEY_LOCAL_MACHINE, kListaControladores, kControlador);
    for (const char* nombre : kNombres) {
      QuitaClave(HKEY_CURRENT_USER, std::string(kOdbcIni) + "\\" + nombre);
      QuitaValor(HKEY_CURRENT_USER, kLista, nombre);
    }
    DeleteFileA(registro_.c_str());
  }

  void RegistraControlador(REGSAM vista) {
    PonValores(HKEY_LOCAL_MACHINE, kClaveControlador, {{"Driver", setup_}, {"Setup", setup_}}, vista);
  }

  // The calls that the setup received, in order.
  std::vector<Llamada> Recibidas() const {
    std::ifstream f(registro_, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string b = ss.str();
    std::vector<Llamada> r;
    std::size_t i = 0;
    auto lee = [&](void* destino, std::size_t n) {
      if (i + n > b.size()) return false;
      b.copy(static_cast<char*>(destino), n, i);
      i += n;
      return true;
    };
    while (i < b.size()) {
      Llamada l{};
      std::uint8_t nulo = 0;
      std::uint32_t n = 0;
      if (!lee(&l.pedido, 2) || !lee(&nulo, 1) || !lee(&n, 4) || i + n > b.size()) break;
      l.padreNulo = nulo == 1;
      l.controlador = b.substr(i, n);
      i += n;
      if (!lee(&n, 4) || i + n > b.size()) break;
      l.atributos = b.substr(i, n);
      i += n;
      r.push_back(l);
    }
    EXPECT_EQ(i, b.size()) << "the record ends inside a call";
    return r;
  }

  void EsperaLlamadas(const std::vector<Llamada>& esperadas) {
    const auto recibidas = Recibidas();
    ASSERT_EQ(recibidas.size(), esperadas.size());
    for (std::size_t i = 0; i < esperadas.size(); ++i) {
      SCOPED_TRACE("call " + std::to_string(i + 1));
      EXPECT_EQ(recibidas[i].pedido, esperadas[i].pedido);
      EXPECT_TRUE(recibidas[i].padreNulo);
      EXPECT_EQ(recibidas[i].controlador, esperadas[i].controlador);
      EXPECT_EQ(Visible(recibidas[i].atributos), Visible(esperadas[i].atributos));
    }
  }

  void EsperaLasDos() {
    EXPECT_EQ(ValoresDe(HKEY_CURRENT_USER, std::string(kOdbcIni) + "\\myodbc3-test"), Esperados("datos1"));
    EXPECT_EQ(ValoresDe(HKEY_CURRENT_USER, std::string(kOdbcIni) + "\\Zorbeta Reportes"),
              Esperados("zorbetareportes"));
    const auto lista = ValoresDe(HKEY_CURRENT_USER, kLista);
    ASSERT_TRUE(lista.has_value());
    for (const char* nombre : kNombres) {
      ASSERT_EQ(lista->count(nombre), 1u) << nombre;
      EXPECT_EQ(lista->at(nombre), kControlador);
    }
  }

  win32::PaginaCodigosWin32 paginaCodigos_;
  win32::InstaladorOdbcWin32 instalador_;
  GuardaPlataforma plataforma_{[this](platform::Plataforma& p) {
    p.paginaCodigos = &paginaCodigos_;
    p.instaladorOdbc = &instalador_;
  }};
  std::string setup_;
  std::string registro_;
};

}  // namespace

TEST_F(OrigenesDatosWine, NingunaExisteYQuedanLasDos) {
  RegistraControlador(KEY_WOW64_64KEY);

  ConfiguraDSN();

  EsperaLlamadas(kLlamadas);
  ASSERT_EQ(Recibidas().size(), 4u);
  EXPECT_EQ(Recibidas()[0].atributos.size(), 72u);
  EXPECT_EQ(Recibidas()[1].atributos.size(), 142u);
  EsperaLasDos();
}

TEST_F(OrigenesDatosWine, UnaConOtrosAjustesSeHaceDeNuevo) {
  RegistraControlador(KEY_WOW64_64KEY);
  PonValores(HKEY_CURRENT_USER, std::string(kOdbcIni) + "\\Zorbeta Reportes",
             {{"Server", "viejo"}, {"Database", "otra"}, {"Option", "3"}, {"Port", "3307"}});
  PonValores(HKEY_CURRENT_USER, kLista, {{"Zorbeta Reportes", kControlador}});

  ConfiguraDSN();

  EsperaLlamadas(kLlamadas);
  EsperaLasDos();  // "Option" is gone: the removal came first
}

TEST_F(OrigenesDatosWine, DosVecesDejanLasMismasDos) {
  RegistraControlador(KEY_WOW64_64KEY);

  ConfiguraDSN();
  ConfiguraDSN();

  std::vector<Llamada> dosVeces = kLlamadas;
  dosVeces.insert(dosVeces.end(), kLlamadas.begin(), kLlamadas.end());
  EsperaLlamadas(dosVeces);
  EsperaLasDos();
}

// Without the driver where the installer looks for it, the setup is never
// reached: nothing is recorded, nothing is made, and nothing is raised.
struct CasoSinControlador {
  const char* nombre;
  bool en32;  // registered in the 32-bit view only
  friend void PrintTo(const CasoSinControlador& c, std::ostream* os) { *os << c.nombre; }
};

class OrigenesDatosWineSinControlador : public OrigenesDatosWine,
                                        public ::testing::WithParamInterface<CasoSinControlador> {};

TEST_P(OrigenesDatosWineSinControlador, NadaSeRecibeNiSeCrea) {
  if (GetParam().en32) {
    RegistraControlador(KEY_WOW64_32KEY);
    ASSERT_TRUE(ValoresDe(HKEY_LOCAL_MACHINE, kClaveControlador, KEY_WOW64_32KEY).has_value());
    ASSERT_FALSE(ValoresDe(HKEY_LOCAL_MACHINE, kClaveControlador, KEY_WOW64_64KEY).has_value());
  }

  EXPECT_NO_THROW(ConfiguraDSN());

  EXPECT_TRUE(Recibidas().empty());
  for (const char* nombre : kNombres) {
    EXPECT_FALSE(ValoresDe(HKEY_CURRENT_USER, std::string(kOdbcIni) + "\\" + nombre).has_value()) << nombre;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, OrigenesDatosWineSinControlador,
                         ::testing::Values(CasoSinControlador{"NoRegistrado", false},
                                           CasoSinControlador{"SoloEnLaVista32", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// What ConfiguraDSN reports through the real installer: the driver is
// installed when the installer lists it (SQLGetInstalledDrivers reads the
// values of "ODBC Drivers", which the driver's installer writes beside its
// key; every Windows lists "SQL Server" there); without its key the installer
// refuses each data source with its own error record,
// ODBC_ERROR_COMPONENT_NOT_FOUND (6). With no "ODBC Drivers" at all (never on
// Windows) the list cannot be read: no answer either way.
TEST_F(OrigenesDatosWine, ElResultadoDiceSiEstaElControladorYQueNoSeCreo) {
  enum Lista { SinLista, SoloOtro, ConElNuestro };
  struct Caso {
    const char* nombre;
    bool clave;
    Lista lista;
    std::optional<bool> instalado;
    bool creados;
  };
  const Caso casos[] = {
      {"installed as its installer leaves it", true, ConElNuestro, true, true},
      {"its key without its entry in the list", true, SoloOtro, false, true},
      {"only listed, no key: nothing made", false, ConElNuestro, true, false},
      {"not there at all", false, SoloOtro, false, false},
      {"no list of drivers: no answer", true, SinLista, std::nullopt, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Limpia();
    QuitaClave(HKEY_LOCAL_MACHINE, kListaControladores);
    if (c.clave) RegistraControlador(KEY_WOW64_64KEY);
    if (c.lista != SinLista) PonValores(HKEY_LOCAL_MACHINE, kListaControladores, {{"SQL Server", "Installed"}});
    if (c.lista == ConElNuestro) PonValores(HKEY_LOCAL_MACHINE, kListaControladores, {{kControlador, "Installed"}});

    const ResultadoDSN r = ConfiguraDSN();

    EXPECT_EQ(r.controladorInstalado, c.instalado);
    if (c.creados) {
      EXPECT_TRUE(r.fallidos.empty());
      EsperaLasDos();
      continue;
    }
    ASSERT_EQ(r.fallidos.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const std::wstring& f = r.fallidos[i];
      const std::string nombre = kNombres[i];
      EXPECT_EQ(f.rfind(std::wstring(nombre.begin(), nombre.end()) + L": ", 0), 0u);
      EXPECT_EQ(f.size() >= 4 ? f.substr(f.size() - 4) : f, L" (6)") << std::string(f.begin(), f.end());
    }
  }
  QuitaValor(HKEY_LOCAL_MACHINE, kListaControladores, "SQL Server");
}

}  // namespace calverin::pruebas
