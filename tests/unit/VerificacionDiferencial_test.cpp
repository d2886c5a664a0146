// The whole verification, read once against read literally: for servers and
// dumps made at random, both give the same report byte for byte, the same
// result and alerts, the same settings, the same boxes and the same Lineas
// for every database.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "fakes/FakePlataforma.h"
#include "migration/Verificacion.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
const std::string kReporte = "C:\\Calverin\\Errores del respaldo.txt";
const std::string kIni = "C:\\Calverin\\Calverin.ini";

struct Mundo {
  std::vector<std::pair<std::string, std::vector<std::string>>> servidor;
  std::string dump;
  std::map<std::string, std::int64_t> filas;  // the server's rows of "base.tabla"
};

struct Resultado {
  bool ok;
  bool alertas;
  std::string reporte;
  std::string ini;
  std::vector<std::int32_t> lineas;
  std::vector<std::wstring> cajas;
  bool operator==(const Resultado& o) const {
    return ok == o.ok && alertas == o.alertas && reporte == o.reporte && ini == o.ini && lineas == o.lineas &&
           cajas == o.cajas;
  }
};

std::ostream& operator<<(std::ostream& os, const Resultado& r) {
  os << "ok=" << r.ok << " alertas=" << r.alertas << " reporte=[" << r.reporte << "] lineas=";
  for (auto l : r.lineas) os << l << ",";
  return os << " cajas=" << r.cajas.size();
}

Resultado Corre(const Mundo& m, LecturaRespaldo lectura) {
  fakes::FakePlataforma w;
  w.archivos.PonCarpeta("C:\\Calverin");
  w.perfil.PonContenido(kIni, "[Programa]\r\nProceso actual=1\r\nProceso autom\xe1tico=S\r\n");
  for (const auto& [base, tablas] : m.servidor) w.baseDatos.PonBase(base, tablas);
  w.baseDatos.filas = m.filas;
  w.archivos.PonArchivo(kDump, m.dump);
  frmCalverin f;
  f.ArchivoIni = L"C:\\Calverin\\Calverin.ini";
  Resultado r;
  r.ok = VerificaRespaldo(f.ArchivoIni, f.verificacion, f, lectura);
  r.alertas = f.verificacion.HayAlertas;
  r.reporte = w.archivos.Contenido(kReporte);
  r.ini = w.perfil.Contenido(kIni).value_or("");
  r.lineas = f.verificacion.LineasPorBase;
  for (const auto& c : w.ventana.mensajes) r.cajas.push_back(c.texto);
  return r;
}

Mundo AlAzar(std::mt19937& g, bool grande) {
  auto azar = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const std::vector<std::string> bases = {"datos1", "misdatos1", "ventas", "PreVentas", "Contabilidad\xC1",
                                          "temporalita2", "x"};
  const std::vector<std::string> tablas = {"clientes", "subclientes", "Pagos", "facturas", "\xD1" "andu", "t"};
  Mundo m;
  for (const auto& b : bases) {
    if (azar(3) == 0) continue;
    std::vector<std::string> ts;
    for (const auto& t : tablas) {
      if (azar(2) == 0) ts.push_back(t);
    }
    std::shuffle(ts.begin(), ts.end(), g);
    m.servidor.push_back({b, ts});
  }
  std::shuffle(m.servidor.begin(), m.servidor.end(), g);
  const char* const fines[] = {"\r\n", "\n", "\r"};
  const std::string fin = fines[azar(3)];
  auto mayus = [&](std::string s) {
    for (char& c : s) {
      if (azar(2) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (azar(2) == 0 && c == '\xF1') c = '\xD1';
    }
    return s;
  };
  std::string& d = m.dump;
  d = "-- MySQL dump 9.10" + fin;
  // Some filler first: the 500-line marks fall in different places.
  for (int i = azar(1200); i > 0; --i) d += "INSERT INTO relleno VALUES (" + std::to_string(i) + ");" + fin;
  auto dumpBases = m.servidor;
  std::shuffle(dumpBases.begin(), dumpBases.end(), g);
  for (const auto& [b, ts] : dumpBases) {
    if (azar(8) == 0) continue;  // a database left out
    d += mayus("CREATE DATABASE /*!32312 IF NOT EXISTS*/ ") + mayus(b) + ";" + fin + "USE " + b + ";" + fin;
    auto orden = ts;
    if (azar(4) == 0) std::shuffle(orden.begin(), orden.end(), g);  // tables out of order
    for (const auto& t : orden) {
      if (azar(8) == 0) continue;  // a table left out
      d += mayus("CREATE TABLE ") + mayus(t) + " (" + fin + "  id int(11) NOT NULL" + fin + ") TYPE=MyISAM;" + fin;
      const int filas = azar(30);
      // The server's rows: those of the dump, or one more or one fewer.
      m.filas[b + "." + t] = filas + (azar(10) == 0 ? azar(3) - 1 : 0);
      for (int i = 0; i < filas; ++i) {
        d += "INSERT INTO " + t + " VALUES (" + std::to_string(i) + ",'" +
             (azar(20) == 0 ? mayus("create table ") + tablas[azar(6)] + " (" : std::string("x")) + "');" + fin;
      }
      if (grande && azar(3) == 0) {
        // An extended INSERT line of a few MB.
        d += "INSERT INTO " + t + " VALUES " + std::string(static_cast<std::size_t>(1 + azar(3)) << 20, 'v') + ";" + fin;
      }
    }
  }
  return m;
}

TEST(VerificacionDiferencial, UnaLecturaYLaLecturaLiteralDanLoMismo) {
  std::mt19937 g(161226);
  for (int vuelta = 0; vuelta < 150; ++vuelta) {
    const Mundo m = AlAzar(g, vuelta % 25 == 0);
    const Resultado una = Corre(m, LecturaRespaldo::UnaVez);
    const Resultado literal = Corre(m, LecturaRespaldo::Literal);
    ASSERT_EQ(una, literal) << "vuelta " << vuelta;
  }
}

// A CR LF split between two blocks of the one reading (1 MB), and between
// two of the line reading's read-ahead blocks (64 KiB).
TEST(VerificacionDiferencial, UnCrLfEnElBordeDeUnBloque) {
  for (std::size_t borde : {std::size_t{1} << 20, std::size_t{65536}, std::size_t{2} << 20}) {
    for (int corrimiento : {-1, 0, 1}) {
      Mundo m;
      m.servidor = {{"datos1", {"clientes", "pagos"}}, {"ventas", {"t"}}};
      std::string d = "CREATE DATABASE datos1;\r\nCREATE TABLE clientes (\r\n";
      const std::size_t hasta = borde + static_cast<std::size_t>(static_cast<long>(corrimiento)) - 1;
      while (d.size() + 40 < hasta) d += "INSERT INTO clientes VALUES (1,'abc');\r\n";
      d += std::string(hasta - d.size(), 'x');
      d += "\r\nCREATE TABLE pagos (\r\nCREATE DATABASE ventas;\r\nCREATE TABLE t (\r\n";
      m.dump = d;
      std::size_t filas = 0;
      for (std::size_t i = d.find("INSERT INTO"); i != std::string::npos; i = d.find("INSERT INTO", i + 1)) ++filas;
      m.filas["datos1.clientes"] = static_cast<std::int64_t>(filas);
      const Resultado una = Corre(m, LecturaRespaldo::UnaVez);
      ASSERT_EQ(una, Corre(m, LecturaRespaldo::Literal)) << borde << " " << corrimiento;
      EXPECT_TRUE(una.ok);
      EXPECT_FALSE(una.alertas);
    }
  }
}

}  // namespace
}  // namespace calverin
