// Opening root to the other machines: the server's hash of ordinary and
// hostile passwords, the statements sent with it, byte for byte, and never the
// password; the one error handler; and that the hash never shows in a box.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakePlataforma.h"
#include "migration/RootRemoto.h"
#include "platform/Error.h"
#include "system/RutinasOdbc.h"
#include "system/Texto.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using Llamada = FakeBaseDatos::Llamada;

const std::string kIni = "C:\\Calverin\\Calverin.ini";

// The statements with the hash as it is sent (the hash has nothing to escape).
std::string Inserta(const std::string& hash) {
  return "INSERT INTO user (Host, User, Password, ssl_cipher, x509_issuer, x509_subject) VALUES ('%', 'root', '" +
         hash + "', '', '', '')";
}
std::string Concede(const std::string& hash) {
  return "GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' IDENTIFIED BY PASSWORD '" + hash + "' WITH GRANT OPTION";
}

std::string Bytes(const std::wstring& t) {
  std::string r;
  for (wchar_t c : t) r += static_cast<char>(c);
  return r;
}

struct CasoClave {
  const char* nombre;
  std::wstring clave;
  std::string enviada;  // the password's bytes in code page 1252
  std::string hash;     // the server's PASSWORD() of those bytes
};

class Sentencias : public ::testing::TestWithParam<CasoClave> {
 protected:
  fakes::FakePlataforma w;
};

TEST_P(Sentencias, CarryTheServersHashAndNeverThePassword) {
  const CasoClave& c = GetParam();
  const std::wstring hash = HashClaveServidor(c.clave);
  EXPECT_EQ(Bytes(hash), c.hash);
  w.baseDatos.otrasSentencias = {Inserta(c.hash), Concede(c.hash), "Flush privileges"};
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", hash);

  ASSERT_EQ(w.baseDatos.ejecutadas.size(), 4u);
  EXPECT_EQ(w.baseDatos.ejecutadas[0].sentencia, Inserta(c.hash));
  EXPECT_EQ(w.baseDatos.ejecutadas[1].sentencia, Concede(c.hash));
  for (const auto& e : w.baseDatos.ejecutadas) {
    EXPECT_EQ(e.sentencia.find(c.enviada), std::string::npos) << e.sentencia;
    EXPECT_EQ(e.sentencia.find("PASSWORD("), std::string::npos) << e.sentencia;
  }
  EXPECT_EQ(w.baseDatos.ejecutadas[2].sentencia, "Flush privileges");
  EXPECT_EQ(w.baseDatos.ejecutadas[3].sentencia, "SHOW GRANTS FOR 'root'@'%'");
  for (const auto& e : w.baseDatos.ejecutadas) EXPECT_EQ(e.base, "mysql");
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

// The hashes are what MariaDB 10.11 (this machine's, the test servers') gave
// for SELECT PASSWORD(_binary X'<the bytes>'): the same function as the 5.1
// server's (MySQL 5.1 manual, "Password Hashing in MySQL": "*" and 40
// hexadecimal digits).
INSTANTIATE_TEST_SUITE_P(
    Claves, Sentencias,
    ::testing::Values(
        CasoClave{"ordinary", L"Secreto2026", "Secreto2026", "*594C5136E8A83D018E4BFBCAEB5D731941380A68"},
        CasoClave{"single_quote", L"o'brien", "o'brien", "*F43F9C8F339E525928E32C9299C4D1B92A91938C"},
        CasoClave{"double_quote", L"di\"jo", "di\"jo", "*F8D593E27438AA7996D74ED42855C05BC9070663"},
        CasoClave{"backslash_at_end", L"c:\\", "c:\\", "*3698F677BC2BB668F7833C4D399A26F14187B33F"},
        CasoClave{"injection", L"'; DROP DATABASE x; --", "'; DROP DATABASE x; --",
                  "*84AFFE809B9AAAAB527D9C2B08DFECF8D4F04994"},
        CasoClave{"nul", std::wstring(L"a\0b", 3), std::string("a\0b", 3), "*6BB015E22050110DE9A78834473B5AF14EB86C5A"},
        CasoClave{"cr_lf", L"uno\r\ndos", "uno\r\ndos", "*DE89A68959309E4344C5B69D26DCBD9D5E58F39D"},
        CasoClave{"ctrl_z", L"z\x1Az", "z\x1Az", "*D3579248BF2B6CC511D32F763D30F6A3D22D0A2A"},
        CasoClave{"accented", L"Contraseña€Á", "Contrase\xF1" "a\x80\xC1", "*400417855B6E9FA6DA7F808B4FC3BA2EBC16CA0E"},
        CasoClave{"quote_backslash_accent", L"s\u00e9'cr\\eto", "s\xE9'cr\\eto",
                  "*34EE5C0756A920B41F444A82F50C93066DF88091"},
        CasoClave{"escaped_quote", L"\\'", "\\'", "*40AFAC7550A49E85BDE937FEBA21BBB310170A94"}),
    [](const auto& i) { return std::string(i.param.nombre); });

// --- The handler ---------------------------------------------------------------------------------

struct CasoFallo {
  const char* nombre;
  std::function<void(fakes::FakePlataforma&)> prepara;
  std::vector<std::string> cajas;  // texts of the boxes, in order (all titled "ERROR")
  std::size_t sentencias;          // statements that reached the server
};

class Manejador : public ::testing::TestWithParam<CasoFallo> {};

std::string Ascii(const std::wstring& t) {
  std::string r;
  for (wchar_t c : t) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

// Stands in the cases for the box on root left closed.
const std::string kRootCerrada = "(root cerrada)";

// MariaDB's PASSWORD('clave').
const std::string kHashClave = "*5A4A4326ED9ADAAB56BA8A67ADABED5631F075AE";

TEST_P(Manejador, ReportsEachFailingOperationAndGoesOn) {
  fakes::FakePlataforma w;
  w.baseDatos.otrasSentencias = {Inserta(kHashClave), Concede(kHashClave), "Flush privileges"};
  GetParam().prepara(w);
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", HashClaveServidor(L"clave"));

  // The box on root left closed, whose text names the settings file.
  const std::wstring cerrada = MensajeRootCerrada(L"C:\\Calverin\\Calverin.ini");
  std::vector<std::string> cajas;
  for (const auto& m : w.ventana.mensajes) {
    cajas.push_back(m.texto == cerrada ? kRootCerrada : Ascii(m.texto));
    if (m.texto == cerrada) continue;
    EXPECT_EQ(m.titulo, L"ERROR");
    EXPECT_EQ(m.estilo, platform::kMB_ICONERROR);
  }
  if (!cajas.empty() && cajas.back() == kRootCerrada) {
    EXPECT_EQ(w.ventana.mensajes.back().titulo, L"Atenci\u00f3n");
    EXPECT_EQ(w.ventana.mensajes.back().estilo, platform::kMB_ICONEXCLAMATION);
  }
  EXPECT_EQ(cajas, GetParam().cajas);
  EXPECT_EQ(w.baseDatos.ejecutadas.size(), GetParam().sentencias);
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);  // CierraBdD ran in every case
}

const std::string kPrefijo = "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]";

INSTANTIATE_TEST_SUITE_P(
    Casos, Manejador,
    ::testing::Values(
        CasoFallo{"all_well", [](fakes::FakePlataforma&) {}, {}, 4},
        // The row of root at "%" exists already: the server refuses the
        // insertion (errors in the command), silently; grant and reload run.
        CasoFallo{"insertion_refused_silently",
                  [](fakes::FakePlataforma& w) {
                    w.baseDatos.Falla(Llamada::ExecDirect, {"23000", 1062, "Duplicate entry '%-root' for key 1"},
                                      "mysql", "INSERT INTO user");
                  },
                  {},
                  3},
        // Every statement refused in silence (an account without the grant
        // option, a syntax the server does not take): root is not open, and
        // the one box says so.
        CasoFallo{"every_statement_refused_silently",
                  [](fakes::FakePlataforma& w) { w.baseDatos.otrasSentencias.clear(); }, {kRootCerrada},
                  4},
        CasoFallo{"grant_refused_as_access_denied",
                  [](fakes::FakePlataforma& w) {
                    w.baseDatos.Falla(Llamada::ExecDirect,
                                      {"42000", 1044, "Access denied for user 'root'@'localhost' to database 'mysql'"},
                                      "mysql", "GRANT ALL");
                  },
                  {kRootCerrada},
                  3},
        // A link lost on the grant is not a refusal: it is boxed, and the
        // reload is still tried.
        CasoFallo{"grant_lost_with_the_connection",
                  [](fakes::FakePlataforma& w) {
                    w.baseDatos.Falla(Llamada::ExecDirect, FakeBaseDatos::ConexionPerdida(), "mysql", "GRANT", -1, 1);
                  },
                  {"Error -2147467259, " + kPrefijo + "Lost connection to MySQL server during query",
                   kRootCerrada},
                  3},
        // No connection: the three statements fail, each with its box, and
        // the connection variable is still closed.
        CasoFallo{"no_connection",
                  [](fakes::FakePlataforma& w) { w.baseDatos.enMarcha = false; },
                  {"Error -2147467259, [MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '127.0.0.1' (10061)",
                   "Error -2147467259, [MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '127.0.0.1' (10061)",
                   "Error -2147467259, [MySQL][ODBC 3.51 Driver]Can't connect to MySQL server on '127.0.0.1' (10061)",
                   kRootCerrada},
                  0},
        // No component: its creation, the opening, the three statements and
        // the closing each fail for want of an object.
        CasoFallo{"component_not_created",
                  [](fakes::FakePlataforma& w) {
                    w.baseDatos.Falla(Llamada::AllocHandle, {"HY001", 0, "Memory allocation error"});
                  },
                  {"Error 429, El componente ActiveX no puede crear el objeto",
                   "Error 91, Variable de tipo Object o la variable de bloque With no est? establecida",
                   "Error 91, Variable de tipo Object o la variable de bloque With no est? establecida",
                   "Error 91, Variable de tipo Object o la variable de bloque With no est? establecida",
                   "Error 91, Variable de tipo Object o la variable de bloque With no est? establecida",
                   "Error 91, Variable de tipo Object o la variable de bloque With no est? establecida",
                   kRootCerrada},
                  0}),
    [](const auto& i) { return std::string(i.param.nombre); });

// A server that quotes the statement in its message: the box shows asterisks
// where the hash stood (with it, a client made for it could log in).
TEST(RootRemoto, ABoxNeverShowsTheHash) {
  fakes::FakePlataforma w;
  const std::wstring hash = HashClaveServidor(L"s\u00e9'cr\\eto");
  const std::string h = Bytes(hash);
  w.baseDatos.otrasSentencias = {Inserta(h), "Flush privileges"};
  w.baseDatos.Falla(Llamada::ExecDirect,
                    {"08S01", 2013, "Lost connection during 'GRANT ... IDENTIFIED BY PASSWORD '" + h + "'' near " + h},
                    "mysql", "GRANT");
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", hash);
  ASSERT_EQ(w.ventana.mensajes.size(), 2u);
  const std::wstring& texto = w.ventana.mensajes[0].texto;
  EXPECT_EQ(texto.find(hash.substr(1, 8)), std::wstring::npos) << Ascii(texto);
  EXPECT_NE(texto.find(L"********"), std::wstring::npos) << Ascii(texto);
}

TEST(RootRemoto, OcultaClaveCoversBothForms) {
  fakes::FakePlataforma w;
  EXPECT_EQ(OcultaClave(L"near 'a\\'b' and a'b", L"a'b"), L"near '********' and ********");
  EXPECT_EQ(OcultaClave(L"nothing here", L"zzz"), L"nothing here");
  EXPECT_EQ(OcultaClave(L"text", L""), L"text");
}

// The literal is escaped on the bytes that are sent: in a double-byte code
// page a character whose second byte is a backslash gets that byte escaped
// (the server reads the bytes one by one), and the statement carries exactly
// those bytes. The hash is made on the same bytes (MariaDB's PASSWORD() of
// them), and the grant carries it. A character the code page cannot carry
// gives neither: it is never sent, nor hashed, as "?".
TEST(RootRemoto, TheLiteralAndTheHashAreMadeOnTheBytesSent) {
  struct Caso {
    const char* nombre;
    int pagina;
    std::wstring clave;
    std::string literal;  // as the server receives it; empty: none
    std::string hash;
  };
  const Caso casos[] = {
      {"932, second byte a backslash", 932, L"a\u8868b", "'a\x95\x5C\x5C" "b'",
       "*40297BEDF9E71F1DA9F92F0A2E1C97EDF4A2526E"},
      {"932, two of them and a quote", 932, L"\u30BD'\u8868", "'\x83\x5C\x5C\\'\x95\x5C\x5C'",
       "*2C70C0065CDB7F0025A497A04865B893A36CD615"},
      {"932, an ordinary pair", 932, L"\u3042", "'\x82\xA0'", "*15EF7526EFC7F96FD23A9227A751AF10BCA7942E"},
      {"1252, outside the code page", 1252, L"clave\u03A9", "", ""},
      {"932, outside the code page", 932, L"\u00e9", "", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma w;
    w.paginaCodigos.pagina = c.pagina;
    EXPECT_EQ(CabeEnAnsi(c.clave), !c.literal.empty());
    if (c.literal.empty()) {
      for (auto* haz : {&LiteralSql, &HashClaveServidor}) {
        try {
          haz(c.clave);
          ADD_FAILURE() << "made from a character turned into another";
        } catch (const ErrorEjecucion& e) {
          EXPECT_EQ(e.Numero(), 5);
        }
      }
      continue;
    }
    EXPECT_EQ(AAnsi(LiteralSql(c.clave)), c.literal);
    const std::wstring hash = HashClaveServidor(c.clave);
    EXPECT_EQ(Bytes(hash), c.hash);
    w.baseDatos.otrasSentencias = {Concede(c.hash), "Flush privileges"};
    HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", hash);
    std::vector<std::string> concesiones;
    for (const auto& e : w.baseDatos.ejecutadas) {
      if (e.sentencia.rfind("GRANT", 0) == 0) concesiones.push_back(e.sentencia);
    }
    EXPECT_EQ(concesiones, std::vector<std::string>{Concede(c.hash)});
    EXPECT_TRUE(w.ventana.mensajes.empty()) << Ascii(w.ventana.mensajes.empty() ? L"" : w.ventana.mensajes[0].texto);
  }
}

}  // namespace
}  // namespace calverin
