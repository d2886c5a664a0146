// Opening root to the other machines: the statements sent, byte for byte,
// for ordinary and hostile passwords; the one error handler; and that the
// password never shows in a box.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakePlataforma.h"
#include "migration/RootRemoto.h"
#include "system/RutinasOdbc.h"

namespace calverin {
namespace {

using fakes::FakeBaseDatos;
using Llamada = FakeBaseDatos::Llamada;

const std::string kIni = "C:\\Calverin\\Calverin.ini";

std::string Inserta(const std::string& literal) {
  return "INSERT INTO user (Host, User, Password, ssl_cipher, x509_issuer, x509_subject) VALUES ('%', 'root', "
         "PASSWORD(" + literal + "), '', '', '')";
}
std::string Concede(const std::string& literal) {
  return "GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' IDENTIFIED BY " + literal + " WITH GRANT OPTION";
}

struct CasoClave {
  const char* nombre;
  std::wstring clave;
  std::string literal;  // as the server receives it, in code page 1252
};

class Sentencias : public ::testing::TestWithParam<CasoClave> {
 protected:
  fakes::FakePlataforma w;
};

TEST_P(Sentencias, AreSentInOrderWithThePasswordEscaped) {
  const CasoClave& c = GetParam();
  w.baseDatos.otrasSentencias = {Inserta(c.literal), Concede(c.literal), "Flush privileges"};
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", c.clave);

  ASSERT_EQ(w.baseDatos.ejecutadas.size(), 4u);
  EXPECT_EQ(w.baseDatos.ejecutadas[0].sentencia, Inserta(c.literal));
  EXPECT_EQ(w.baseDatos.ejecutadas[1].sentencia, Concede(c.literal));
  EXPECT_EQ(w.baseDatos.ejecutadas[2].sentencia, "Flush privileges");
  EXPECT_EQ(w.baseDatos.ejecutadas[3].sentencia, "SHOW GRANTS FOR 'root'@'%'");
  for (const auto& e : w.baseDatos.ejecutadas) EXPECT_EQ(e.base, "mysql");
  EXPECT_TRUE(w.ventana.mensajes.empty());
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);
  EXPECT_EQ(w.baseDatos.ManejadoresVivos(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Claves, Sentencias,
    ::testing::Values(CasoClave{"ordinary", L"Secreto2026", "'Secreto2026'"},
                      CasoClave{"single_quote", L"o'brien", "'o\\'brien'"},
                      CasoClave{"double_quote", L"di\"jo", "'di\\\"jo'"},
                      CasoClave{"backslash_at_end", L"c:\\", "'c:\\\\'"},
                      CasoClave{"injection", L"'; DROP DATABASE x; --", "'\\'; DROP DATABASE x; --'"},
                      CasoClave{"nul", std::wstring(L"a\0b", 3), "'a\\0b'"},
                      CasoClave{"cr_lf", L"uno\r\ndos", "'uno\\r\\ndos'"},
                      CasoClave{"ctrl_z", L"z\x1Az", "'z\\Zz'"},
                      CasoClave{"accented", L"Contraseña€Á", "'Contrase\xF1" "a\x80\xC1'"},
                      CasoClave{"escaped_quote_kept_escaped", L"\\'", "'\\\\\\''"}),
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

TEST_P(Manejador, ReportsEachFailingOperationAndGoesOn) {
  fakes::FakePlataforma w;
  const std::string lit = "'clave'";
  w.baseDatos.otrasSentencias = {Inserta(lit), Concede(lit), "Flush privileges"};
  GetParam().prepara(w);
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", L"clave");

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
// where the password (plain or escaped) stood.
TEST(RootRemoto, ABoxNeverShowsThePassword) {
  fakes::FakePlataforma w;
  const std::wstring clave = L"sé'cr\\eto";
  const std::string lit = "'s\xE9\\'cr\\\\eto'";
  w.baseDatos.otrasSentencias = {Inserta(lit), "Flush privileges"};
  w.baseDatos.Falla(Llamada::ExecDirect,
                    {"08S01", 2013, "Lost connection during 'GRANT ... IDENTIFIED BY 's\xE9\\'cr\\\\eto'' near s\xE9'cr\\eto"},
                    "mysql", "GRANT");
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", clave);
  ASSERT_EQ(w.ventana.mensajes.size(), 2u);
  const std::wstring& texto = w.ventana.mensajes[0].texto;
  EXPECT_EQ(texto.find(L"cr"), std::wstring::npos) << Ascii(texto);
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
// those bytes. A character the code page cannot carry is never sent as "?".
TEST(RootRemoto, TheLiteralIsEscapedOnTheBytesSent) {
  struct Caso {
    const char* nombre;
    int pagina;
    std::wstring clave;
    std::string enviado;  // the grant's literal as the server receives it; empty: nothing sent
  };
  const Caso casos[] = {
      {"932, second byte a backslash", 932, L"a\u8868b", "'a\x95\x5C\x5C" "b'"},
      {"932, two of them and a quote", 932, L"\u30BD'\u8868", "'\x83\x5C\x5C\\'\x95\x5C\x5C'"},
      {"932, an ordinary pair", 932, L"\u3042", "'\x82\xA0'"},
      {"1252, outside the code page", 1252, L"clave\u03A9", ""},
      {"932, outside the code page", 932, L"\u00e9", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    fakes::FakePlataforma w;
    w.paginaCodigos.pagina = c.pagina;
    w.baseDatos.otrasSentencias = {"Flush privileges"};
    if (!c.enviado.empty()) w.baseDatos.otrasSentencias.insert(Concede(c.enviado));
    EXPECT_EQ(CabeEnAnsi(c.clave), !c.enviado.empty());
    HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", c.clave);
    std::vector<std::string> concesiones;
    for (const auto& e : w.baseDatos.ejecutadas) {
      if (e.sentencia.rfind("GRANT", 0) == 0) concesiones.push_back(e.sentencia);
    }
    if (c.enviado.empty()) {
      EXPECT_TRUE(concesiones.empty()) << "nothing sent with a character turned into another";
      ASSERT_FALSE(w.ventana.mensajes.empty());
      EXPECT_EQ(w.ventana.mensajes[0].texto.rfind(L"Error 5, ", 0), 0u);
    } else {
      EXPECT_EQ(concesiones, std::vector<std::string>{Concede(c.enviado)});
      EXPECT_TRUE(w.ventana.mensajes.empty()) << Ascii(w.ventana.mensajes.empty() ? L"" : w.ventana.mensajes[0].texto);
    }
  }
}

}  // namespace
}  // namespace calverin
