// Opening root to the other machines: the statements sent, byte for byte,
// for ordinary and hostile passwords; the one error handler; and that the
// password never shows in a box.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/FakePlataforma.h"
#include "migration/RootRemoto.h"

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

  ASSERT_EQ(w.baseDatos.ejecutadas.size(), 3u);
  EXPECT_EQ(w.baseDatos.ejecutadas[0].sentencia, Inserta(c.literal));
  EXPECT_EQ(w.baseDatos.ejecutadas[1].sentencia, Concede(c.literal));
  EXPECT_EQ(w.baseDatos.ejecutadas[2].sentencia, "Flush privileges");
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

TEST_P(Manejador, ReportsEachFailingOperationAndGoesOn) {
  fakes::FakePlataforma w;
  const std::string lit = "'clave'";
  w.baseDatos.otrasSentencias = {Inserta(lit), Concede(lit), "Flush privileges"};
  GetParam().prepara(w);
  HabilitaRootRemoto(L"C:\\Calverin\\Calverin.ini", L"clave");

  std::vector<std::string> cajas;
  for (const auto& m : w.ventana.mensajes) {
    EXPECT_EQ(m.titulo, L"ERROR");
    EXPECT_EQ(m.estilo, platform::kMB_ICONERROR);
    cajas.push_back(Ascii(m.texto));
  }
  EXPECT_EQ(cajas, GetParam().cajas);
  EXPECT_EQ(w.baseDatos.ejecutadas.size(), GetParam().sentencias);
  EXPECT_EQ(w.baseDatos.ConexionesVivas(), 0);  // CierraBdD ran in every case
}

const std::string kPrefijo = "[MySQL][ODBC 3.51 Driver][mysqld-4.0.16-nt]";

INSTANTIATE_TEST_SUITE_P(
    Casos, Manejador,
    ::testing::Values(
        CasoFallo{"all_well", [](fakes::FakePlataforma&) {}, {}, 3},
        // The row of root at "%" exists already: the server refuses the
        // insertion (errors in the command), silently; grant and reload run.
        CasoFallo{"insertion_refused_silently",
                  [](fakes::FakePlataforma& w) {
                    w.baseDatos.Falla(Llamada::ExecDirect, {"23000", 1062, "Duplicate entry '%-root' for key 1"},
                                      "mysql", "INSERT INTO user");
                  },
                  {},
                  2},
        CasoFallo{"every_statement_refused_silently",
                  [](fakes::FakePlataforma& w) { w.baseDatos.otrasSentencias.clear(); }, {}, 3},
        // A link lost on the grant is not a refusal: it is boxed, and the
        // reload is still tried.
        CasoFallo{"grant_lost_with_the_connection",
                  [](fakes::FakePlataforma& w) {
                    w.baseDatos.Falla(Llamada::ExecDirect, FakeBaseDatos::ConexionPerdida(), "mysql", "GRANT", -1, 1);
                  },
                  {"Error -2147467259, " + kPrefijo + "Lost connection to MySQL server during query"},
                  2},
        // No connection: the three statements fail, each with its box, and
        // the connection variable is still closed.
        CasoFallo{"no_connection",
                  [](fakes::FakePlataforma& w) { w.baseDatos.enMarcha = false; },
                  std::vector<std::string>(3, "Error -2147467259, [MySQL][ODBC 3.51 Driver]Can't connect to MySQL "
                                              "server on '127.0.0.1' (10061)"),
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
                   "Error 91, Variable de tipo Object o la variable de bloque With no est? establecida"},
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
  ASSERT_EQ(w.ventana.mensajes.size(), 1u);
  const std::wstring& texto = w.ventana.mensajes[0].texto;
  EXPECT_EQ(texto.find(L"cr"), std::wstring::npos) << Ascii(texto);
  EXPECT_NE(texto.find(L"********"), std::wstring::npos) << Ascii(texto);
}

TEST(RootRemoto, OcultaClaveCoversBothForms) {
  EXPECT_EQ(OcultaClave(L"near 'a\\'b' and a'b", L"a'b"), L"near '********' and ********");
  EXPECT_EQ(OcultaClave(L"nothing here", L"zzz"), L"nothing here");
  EXPECT_EQ(OcultaClave(L"text", L""), L"text");
}

}  // namespace
}  // namespace calverin
