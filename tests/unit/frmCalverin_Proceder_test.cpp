// The step runners: what one press of "&Iniciar" does, in order, on each kind
// of machine and from each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <functional>

#include "fakes/FakePlataforma.h"
#include "migration/Scripts.h"
#include "migration/ModoManual.h"
#include "migration/Verificacion.h"
#include "system/ArchivosNumerados.h"
#include "system/Bitacora.h"
#include "system/Rutinas.h"
#include "system/VentanaConBitacora.h"
#include "migration/Estimacion.h"
#include "migration/FilasRespaldo.h"
#include "migration/Productos.h"
#include "migration/RootRemoto.h"
#include "wizard/frmCalverin.h"

namespace calverin {
namespace {

using fakes::ProgramaTerminado;
using platform::chkUnistal;
using platform::Control;
using platform::kHKEY_LOCAL_MACHINE;
using Diario = std::vector<std::string>;

std::string Ascii(const std::wstring& t) {
  std::string r;
  for (wchar_t c : t) r += c < 128 ? static_cast<char>(c) : '?';
  return r;
}

// Every platform call that matters to the runner goes into one diary, in
// the order in which it happens.
class PerfilAnotado : public fakes::FakePerfil {
 public:
  explicit PerfilAnotado(Diario& d) : d_(d) {}
  bool WritePrivateProfileStringA(const std::string& s, const std::string& k, const std::string& v,
                                  const std::string& f) override {
    if (k == "Proceso actual") d_.push_back("save " + v);
    if (k.rfind("Proceso autom", 0) == 0) d_.push_back("mode " + v);
    return FakePerfil::WritePrivateProfileStringA(s, k, v, f);
  }

 private:
  Diario& d_;
};

class RegistroAnotado : public fakes::FakeRegistro {
 public:
  explicit RegistroAnotado(Diario& d) : d_(d) {}
  long RegDeleteValueA(platform::ClaveRegistro c, const std::string& n) override {
    if (n == "Calverin") d_.push_back("del autostart");
    return FakeRegistro::RegDeleteValueA(c, n);
  }

 private:
  Diario& d_;
};

// Each opened package shows its installer's windows, one after the other, a
// second after it is opened, for two seconds each; unless the installers are
// mute (they never show a window).
class ProcesosAnotados : public fakes::FakeProcesos {
 public:
  ProcesosAnotados(fakes::FakeReloj& r, Diario& d) : FakeProcesos(r), reloj_(r), d_(d) {}
  bool instaladoresMudos = false;
  std::vector<std::string> paquetesMudos;  // these packages' installers alone are mute
  std::function<void(const std::string&)> alCrear;  // what a started program does to the machine
  platform::Manejador CreateProcessA(const std::string& l, int m) override {
    d_.push_back("run " + l);
    if (alCrear) alCrear(l);
    return FakeProcesos::CreateProcessA(l, m);
  }
  std::intptr_t ShellExecuteA(platform::VentanaSO p, const std::string& a, const std::string& c, int m) override {
    d_.push_back("open " + a);
    if (!instaladoresMudos && std::find(paquetesMudos.begin(), paquetesMudos.end(), a) == paquetesMudos.end()) {
      for (const productos::Paquete& paquete :
           {productos::kServidorNuevo, productos::kAdministrador, productos::kDriverNuevo}) {
        if (Ascii(paquete.archivo) != a) continue;
        const std::int64_t t = reloj_.Ahora();
        AgregaVentana(Ascii(paquete.ventana1), t + 1000, t + 3000);
        if (*paquete.ventana2 != 0) AgregaVentana(Ascii(paquete.ventana2), t + 4000, t + 6000);
      }
    }
    return FakeProcesos::ShellExecuteA(p, a, c, m);
  }

 private:
  fakes::FakeReloj& reloj_;
  Diario& d_;
};

class ReinicioAnotado : public fakes::FakeReinicio {
 public:
  explicit ReinicioAnotado(Diario& d) : d_(d) {}
  std::function<void()> antes;  // what the test looks at when the restart is asked for
  bool ExitWindowsEx(std::uint32_t o, std::uint32_t r) override {
    if (antes) antes();
    d_.push_back("restart " + std::to_string(o));
    return FakeReinicio::ExitWindowsEx(o, r);
  }

 private:
  Diario& d_;
};

class AccionesAnotadas : public AccionesMigracion {
 public:
  explicit AccionesAnotadas(Diario& d) : d_(d) {}
  bool verificacionOk = true;
  bool alertas = false;
  bool respaldaAdmitido = true;  // false: the writer refuses its folder value
  bool restauraAdmitido = true;

  // The scripts are written as the program writes them (the runner runs only
  // what was written); alEscribir then does to them what another program
  // would.
  std::function<void(const std::wstring&)> alEscribir;
  bool CreaRespalda(const std::wstring& rutaBin) override {
    d_.push_back("CreaRespalda " + Ascii(rutaBin));
    if (!respaldaAdmitido) return false;
    EXPECT_TRUE(calverin::CreaRespalda(rutaBin));
    if (alEscribir) alEscribir(L"respalda.bat");
    return true;
  }
  bool CreaRestaura() override {
    d_.push_back("CreaRestaura");
    if (!restauraAdmitido) return false;
    EXPECT_TRUE(calverin::CreaRestaura());
    if (alEscribir) alEscribir(L"restaura.bat");
    return true;
  }
  // What the settings file holds after a failed verification is the
  // verification's own doing (see VerificacionReal below); here only its
  // answer counts.
  bool VerificaRespaldo(std::wstring&, EstadoVerificacion& estado, Progreso&) override {
    d_.push_back("VerificaRespaldo");
    estado.HayAlertas = alertas;
    estado.Hallazgos = hallazgos;
    return verificacionOk;
  }
  std::vector<Hallazgo> hallazgos;
  void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& clave) override {
    d_.push_back("HabilitaRootRemoto " + Ascii(clave) + " " + Ascii(archivoIni));
  }
  bool carpetaVieja = true;  // false: the old data folder is not there
  bool RestauraCarpetas(const std::wstring&, Progreso&) override {
    d_.push_back("RestauraCarpetas");
    return carpetaVieja;
  }
  ResultadoDSN resultadoDSN{true, {}};
  ResultadoDSN ConfiguraDSN() override {
    d_.push_back("ConfiguraDSN");
    return resultadoDSN;
  }
  bool restauracionCompleta = true;
  bool CompruebaRestauracion(std::wstring&, Progreso&) override {
    d_.push_back("CompruebaRestauracion");
    return restauracionCompleta;
  }
  EstadoRestauracion estadoRestauracion = EstadoRestauracion::Ninguna;
  std::wstring motivoEstado = L"no se pudieron contar las filas de la tabla 'datos1.clientes': Table is marked as "
                              L"crashed";
  bool descartable = true;
  Descarte descarte{{L"datos1", L"datos2"}, {}, L""};
  CausaDesconocida causaEstado = CausaDesconocida::Otra;
  ExamenRestauracion ExaminaRestauracion(std::wstring&) override {
    ExamenRestauracion x;
    x.estado = estadoRestauracion;
    if (x.estado == EstadoRestauracion::Desconocido) x.motivo = motivoEstado;
    if (x.estado == EstadoRestauracion::Desconocido) x.causa = causaEstado;
    if (x.estado == EstadoRestauracion::Parcial) x.conFilas = {L"datos1", L"datos2"};
    return x;
  }
  Descarte PruebaDescarte(std::wstring&) override {
    d_.push_back("PruebaDescarte");
    return descarte;
  }
  bool DescartaRestauracion(std::wstring&, const std::vector<std::wstring>& bases) override {
    std::string nombres;
    for (const auto& b : bases) nombres += " " + Ascii(b);
    d_.push_back("DescartaRestauracion" + nombres);
    return descartable;
  }

 private:
  Diario& d_;
};

const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kDesinstalar = L"software\\microsoft\\windows\\currentversion\\uninstall\\";

struct Maquina {
  bool servidor = true;
  std::wstring paso = L"0";
  std::wstring comandos = L"";
  bool conMysqldump = true;
  bool conDesinstaladores = true;
  // The files of the program's folder that the installation steps open.
  std::vector<std::string> paquetes = {"mysql-essential-5.1.48-win32.msi", "mysql-administrator-1.1.9-win.msi",
                                       "mysql-connector-odbc-3.51.27-win32.msi", "Instalacion.htm"};
  bool automatico = true;
  bool scriptsAdmitidos = true;  // false: both script writers refuse their values
  std::int64_t duracionScripts = 2000;     // ms the two scripts run
  std::int64_t duracionDesinstalar = 1000;  // ms the two uninstallers run
  std::uint32_t codigoDesinstalarServidor = 0;  // the old server's uninstaller's exit code
  // An uninstaller removes its product's uninstall entry (whatever its exit
  // code), unless it is cancelled: then the entry stays.
  bool cancelaDesinstalarDriver = false;
  bool cancelaDesinstalarServidor = false;
};
Maquina Servidor(const wchar_t* paso = L"0", const wchar_t* comandos = L"") { return {true, paso, comandos}; }
Maquina Terminal(const wchar_t* paso = L"0") { return {false, paso}; }
// A server at step 8, in automatic mode or in manual mode.
Maquina ServidorEnPaso8(bool automatico) {
  Maquina m = Servidor(L"8");
  m.automatico = automatico;
  return m;
}
Maquina SinMysqldump() {
  Maquina m;
  m.conMysqldump = false;
  return m;
}
Maquina SinDesinstaladores(const wchar_t* paso) {
  Maquina m = Servidor(paso);
  m.conDesinstaladores = false;
  return m;
}
Maquina ScriptsRechazados(const wchar_t* paso, const wchar_t* comandos = L"") {
  Maquina m = Servidor(paso, comandos);
  m.scriptsAdmitidos = false;
  return m;
}

// A machine with its settings file, registry and files, and the window
// started on it.
class Corrida {
 public:
  explicit Corrida(const Maquina& m)
      : perfil(diario), registro(diario), procesos(w.reloj, diario), reinicio(diario), acciones(diario) {
    platform::Plataforma p = platform::Sistema();
    p.perfil = &perfil;
    p.registro = &registro;
    p.procesos = &procesos;
    p.reinicio = &reinicio;
    // The window as the program installs it: its boxes noted in the log.
    p.ventana = &conBitacora;
    platform::InstalaPlataforma(p);
    w.ventana.eventos = &form;
    w.reloj.Conecta(w.ventana, form);
    w.ventana.alMostrarMensaje = [this](const fakes::MensajeMostrado& m) { diario.push_back("box " + Ascii(m.titulo)); };
    w.ventana.alPedirClave = [this] { diario.push_back("ask password"); };
    w.ventana.respuestasClave = {{true, L"s3creta", L"s3creta"}};
    form.acciones = &acciones;
    acciones.respaldaAdmitido = acciones.restauraAdmitido = m.scriptsAdmitidos;
    w.programa.lineaComandos = m.comandos;

    w.archivos.PonCarpeta("C:\\Calverin");
    if (m.conMysqldump) w.archivos.PonArchivo("c:\\mysql\\bin\\mysqldump.exe", "MZ");
    for (const std::string& a : m.paquetes) w.archivos.PonArchivo("C:\\Calverin\\" + a, "paquete");
    procesos.AgregaPrograma("C:\\Calverin\\respalda.bat", m.duracionScripts);
    procesos.AgregaPrograma("C:\\Calverin\\restaura.bat", m.duracionScripts);
    procesos.AgregaPrograma("C:\\WINDOWS\\unins-odbc.exe", m.duracionDesinstalar);
    procesos.AgregaPrograma("C:\\mysql\\unins-mysql.exe", m.duracionDesinstalar, m.codigoDesinstalarServidor);
    // The entry goes as the uninstaller starts; the run looks at it only
    // once the uninstaller has ended.
    cancelaDesinstalarDriver = m.cancelaDesinstalarDriver;
    cancelaDesinstalarServidor = m.cancelaDesinstalarServidor;
    procesos.alCrear = [this](const std::string& l) {
      if (l == "C:\\WINDOWS\\unins-odbc.exe" && !cancelaDesinstalarDriver) {
        registro.BorraClave(kHKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall\\mysql "
                                                 "connector/odbc 3.51");
      }
      if (l == "C:\\mysql\\unins-mysql.exe" && !cancelaDesinstalarServidor) {
        registro.BorraClave(kHKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall\\mysql "
                                                 "servers and clients 4.0.16");
      }
    };
    if (m.conDesinstaladores) {
      GrabaRegistro(kDesinstalar + L"mysql connector/odbc 3.51", L"UninstallString", L"C:\\WINDOWS\\unins-odbc.exe",
                    kHKEY_LOCAL_MACHINE);
      GrabaRegistro(kDesinstalar + L"mysql servers and clients 4.0.16", L"UninstallString",
                    L"C:\\mysql\\unins-mysql.exe", kHKEY_LOCAL_MACHINE);
    }
    std::wstring ini = L"C:\\Calverin\\Calverin.ini";
    GrabaIni(L"Programa", L"Es servidor", m.servidor ? L"S" : L"N", ini);
    GrabaIni(L"Programa", L"Proceso actual", m.paso, ini);
    GrabaIni(L"Programa", L"Proceso automático", m.automatico ? L"S" : L"N", ini);
    form.AlCargar();
    form.AlActivar();
    diario.clear();
  }

  // A press of "&Iniciar"; "end" in the diary when the program ended.
  void Pulsa() {
    try {
      form.AlPulsarIniciar();
    } catch (const ProgramaTerminado&) {
      diario.push_back("end");
    }
  }

  // Only these steps ticked, as a user leaves them for a manual pass.
  void MarcaSolo(const std::vector<int>& pasos) {
    for (int i = 0; i < 10; ++i) {
      w.ventana.PonMarca(chkUnistal(i), std::find(pasos.begin(), pasos.end(), i) != pasos.end() ? 1 : 0);
    }
  }

  std::wstring Ini(const wchar_t* clave) {
    std::wstring ini = L"C:\\Calverin\\Calverin.ini";
    return LeeIni(L"Programa", clave, ini);
  }
  // Step 8's mark of a restore under way, as an earlier run left it ("":
  // none).
  void MarcaRestauracion(const wchar_t* marca) {
    std::wstring ini = L"C:\\Calverin\\Calverin.ini";
    if (*marca) GrabaIni(L"Programa", L"Restauraci\u00f3n en curso", marca, ini);
  }
  bool Arranque() { return !LeeRegistro(kRun, L"Calverin", kHKEY_LOCAL_MACHINE).empty(); }
  std::string Marcas() {
    std::string r;
    for (int i = 0; i < 10; ++i) r += static_cast<char>('0' + w.ventana.Marca(chkUnistal(i)));
    return r;
  }

  bool cancelaDesinstalarDriver = false;  // as the machine's, changed by a test between presses
  bool cancelaDesinstalarServidor = false;
  Diario diario;
  fakes::FakePlataforma w;
  VentanaConBitacora conBitacora{w.ventana};
  PerfilAnotado perfil;
  RegistroAnotado registro;
  ProcesosAnotados procesos;
  ReinicioAnotado reinicio;
  AccionesAnotadas acciones;
  frmCalverin form;
};

const char* const kRespalda = "run \"C:\\Calverin\\respalda.bat\"";
// Root is opened with the server's hash of "s3creta" (MariaDB's PASSWORD()).
const char* const kHabilita = "HabilitaRootRemoto *924CC9481BCFF254E253BB12C426A598C9E53381 C:\\Calverin\\Calverin.ini";
const char* const kRestaura = "run \"C:\\Calverin\\restaura.bat\"";
const char* const kUninsOdbc = "run C:\\WINDOWS\\unins-odbc.exe";
const char* const kUninsMysql = "run C:\\mysql\\unins-mysql.exe";
const char* const kPaqueteServidor = "open mysql-essential-5.1.48-win32.msi";
const char* const kPaqueteAdministrador = "open mysql-administrator-1.1.9-win.msi";
const char* const kPaqueteDriver = "open mysql-connector-odbc-3.51.27-win32.msi";
const char* const kComprueba = "CompruebaRestauracion";

// The diary up to its first entry fin, that one included.
Diario DiarioHasta(const Diario& diario, const std::string& fin) {
  Diario r;
  for (const auto& d : diario) {
    r.push_back(d);
    if (d == fin) break;
  }
  return r;
}

// The run's log, as the tests read it.

const std::string kBitacora = "C:\\Calverin\\Calverin.log";

// The log's lines as text, without their date and time: every line must
// start with them ("AAAA-MM-DD HH:MM:SS" and two blanks) and end in CR LF.
std::vector<std::wstring> LineasBitacora(const fakes::FakeArchivos& fs, std::vector<std::string>* horas = nullptr) {
  const std::string t = fs.Contenido(kBitacora);
  std::vector<std::wstring> r;
  for (std::size_t i = 0; i < t.size();) {
    std::size_t fin = t.find("\r\n", i);
    if (fin == std::string::npos) {
      ADD_FAILURE() << "a last line without CR LF: " << t.substr(i);
      fin = t.size();
    }
    const std::string l = t.substr(i, fin - i);
    EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << "a CR or LF inside a line: " << l;
    bool fecha = l.size() >= 21 && l.compare(19, 2, "  ") == 0;
    for (std::size_t k = 0; fecha && k < 19; ++k) {
      fecha = std::string("0000-00-00 00:00:00")[k] == '0' ? (l[k] >= '0' && l[k] <= '9') : l[k] == "0000-00-00 00:00:00"[k];
    }
    EXPECT_TRUE(fecha) << "no date and time: " << l;
    if (horas) horas->push_back(l.substr(11, 8));
    std::wstring w;
    for (std::size_t k = fecha ? 21 : 0; k < l.size(); ++k) w += static_cast<wchar_t>(static_cast<unsigned char>(l[k]));
    r.push_back(w);
    i = fin + 2;
  }
  return r;
}

// The lines as the table below writes them, for a failure's message.
std::string Lineas(const std::vector<std::wstring>& v) {
  std::string r;
  for (const auto& l : v) {
    r += "      L\"";
    for (wchar_t c : l) {
      if (c == L'"' || c == L'\\') {
        r += '\\';
        r += static_cast<char>(c);
      } else if (c < 128) {
        r += static_cast<char>(c);
      } else {
        char u[16];
        std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(c));
        r += u;
      }
    }
    r += "\",\n";
  }
  return r;
}

TEST(Proceder, CorridasAutomaticas) {
  struct Caso {
    const char* nombre;
    Maquina maquina;
    bool verificacionOk, alertas;
    Diario diario;
    std::wstring pasoGuardado;
    std::string marcas;
    bool arranque;
  };
  const Caso casos[] = {
      {"server from 0 restarts after step 4",
       Servidor(),
       true, false,
       {"CreaRespalda c:\\mysql\\bin\\", kRespalda, "save 1", "VerificaRespaldo", "save 2", kUninsOdbc, "save 3",
        kUninsMysql, "save 4", "save 5", "restart 6"},
       L"5", "1111100000", true},
      {"server from 0 with the token goes through every step",
       Servidor(L"0", L"/x xevo"),
       true, false,
       {"CreaRespalda c:\\mysql\\bin\\", kRespalda, "save 1", "VerificaRespaldo", "save 2", kUninsOdbc, "save 3",
        kUninsMysql, "save 4", "save 5", "open Instalacion.htm", kPaqueteServidor, "del autostart", "save 6", kPaqueteAdministrador, "del autostart",
        "save 7", kPaqueteDriver, "ConfiguraDSN", "del autostart", "save 8", "CreaRestaura", "ask password", "del autostart", kRestaura, kComprueba,
        kHabilita, "save 9", "RestauraCarpetas", "del autostart", "box Fin", "del autostart", "end"},
       L"9", "1111111111", false},
      {"token inside a longer argument", Servidor(L"4", L"-NOXEVOS"), true, false,
       {"save 5", "open Instalacion.htm", kPaqueteServidor, "del autostart", "save 6", kPaqueteAdministrador, "del autostart", "save 7", kPaqueteDriver, "ConfiguraDSN",
        "del autostart", "save 8", "CreaRestaura", "ask password", "del autostart", kRestaura, kComprueba, kHabilita, "save 9",
        "RestauraCarpetas", "del autostart", "box Fin", "del autostart", "end"},
       L"9", "1111111111", false},
      {"three letters of the token are not the token", Servidor(L"4", L"XEV"), true, false,
       {"save 5", "restart 6"}, L"5", "1111100000", true},
      {"terminal from 0 runs steps 2 and 7",
       Terminal(),
       true, false,
       {kUninsOdbc, "save 3", kPaqueteDriver, "ConfiguraDSN", "del autostart", "save 8", "save 10", "del autostart", "box Fin",
        "del autostart", "end"},
       L"10", "0010000100", false},
      {"terminal from 8", Terminal(L"8"), true, false,
       {"save 10", "del autostart", "box Fin", "del autostart", "end"}, L"10", "1111111100", false},
      {"terminal from 10", Terminal(L"10"), true, false, {"del autostart", "box Fin", "del autostart", "end"}, L"10",
       "1111111111", false},
      {"server from 10", Servidor(L"10"), true, false, {"del autostart", "box Fin", "del autostart", "end"}, L"10",
       "1111111111", false},
      {"server from 9 runs step 9 again", Servidor(L"9"), true, false,
       {"RestauraCarpetas", "del autostart", "box Fin", "del autostart", "end"}, L"9", "1111111111", false},
      {"dump program missing stops at once", SinMysqldump(), true, false, {"box Atenci?n"}, L"0",
       "0000000000", true},
      // A refused script: the writer has told the user; nothing runs, the step
      // is neither ticked nor passed, the program starts again at logon.
      {"backup script refused stops at once", ScriptsRechazados(L"0"), true, false,
       {"CreaRespalda c:\\mysql\\bin\\"}, L"0", "0000000000", true},
      {"restore script refused stops at step 8", ScriptsRechazados(L"5", L"XEVO"), true, false,
       {"open Instalacion.htm", kPaqueteServidor, "del autostart", "save 6", kPaqueteAdministrador, "del autostart", "save 7", kPaqueteDriver, "ConfiguraDSN",
        "del autostart", "save 8", "CreaRestaura"},
       L"8", "1111111100", false},
      {"verification errors stop the run", Servidor(L"1"), false, false,
       {"VerificaRespaldo", "box Errores detectados"}, L"1", "1000000000", true},
      {"verification alerts only: the run goes on", Servidor(L"1"), true, true,
       {"VerificaRespaldo", "box Alertas detectadas", "save 2", kUninsOdbc, "save 3", kUninsMysql, "save 4", "save 5",
        "restart 6"},
       L"5", "1111100000", true},
      {"no uninstall entries: nothing runs, the steps are done", SinDesinstaladores(L"2"), true, false,
       {"save 3", "save 4", "save 5", "restart 6"}, L"5", "1111100000", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(c.maquina);
    r.acciones.verificacionOk = c.verificacionOk;
    r.acciones.alertas = c.alertas;
    r.Pulsa();
    EXPECT_EQ(r.diario, c.diario);
    EXPECT_EQ(r.Ini(L"Proceso actual"), c.pasoGuardado);
    EXPECT_EQ(r.Marcas(), c.marcas);
    EXPECT_EQ(r.Arranque(), c.arranque);
    EXPECT_FALSE(r.w.ventana.Visible(Control::Label1));
    EXPECT_EQ(r.procesos.ManejadoresAbiertos(), 0);
  }
}

TEST(Proceder, MensajesDeLosPasosQueDetienenLaCorrida) {
  struct Caso {
    const char* nombre;
    std::wstring paso;
    bool conMysqldump, ok, alertas;
    std::wstring texto;
    int icono;
    std::wstring titulo;
  };
  const Caso casos[] = {
      {"dump program missing", L"0", false, true, false,
       L"El programa 'MySQLDUMP.exe' no se encuentra en la ruta 'c:\\mysql\\bin\\'. Escriba la carpeta donde "
       L"est\u00e1 en el valor 'Ruta BIN' de la secci\u00f3n [MySQL] del archivo C:\\Calverin\\Calverin.ini, "
       L"gu\u00e1rdelo y pulse Iniciar de nuevo.\r\nProceso detenido",
       platform::kMB_ICONERROR, L"Atención"},
      {"errors", L"1", true, false, false,
       L"Hay inconsistencias en el respaldo. Puede revisarlas en el archivo\r\nC:\\Calverin\\Errores del "
       L"respaldo.txt\r\nProceso cancelado",
       platform::kMB_ICONERROR, L"Errores detectados"},
      {"alerts", L"1", true, true, true,
       L"Hay inconsistencias en el respaldo. Puede revisarlas en el archivo\r\nC:\\Calverin\\Errores del "
       L"respaldo.txt\r\nAtención",
       platform::kMB_ICONINFORMATION, L"Alertas detectadas"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m;
    m.paso = c.paso;
    m.conMysqldump = c.conMysqldump;
    Corrida r(m);
    r.acciones.verificacionOk = c.ok;
    r.acciones.alertas = c.alertas;
    r.Pulsa();
    ASSERT_FALSE(r.w.ventana.mensajes.empty());
    EXPECT_EQ(r.w.ventana.mensajes[0].texto, c.texto);
    EXPECT_EQ(r.w.ventana.mensajes[0].estilo, c.icono);
    EXPECT_EQ(r.w.ventana.mensajes[0].titulo, c.titulo);
  }
}

// Values that will not reach the new server as the old server keeps them:
// after a verification that passed, one Yes/No box (No the default) says what
// will change, before anything is uninstalled; No stops there, with the step
// neither ticked nor passed, in either mode; none of them, no box.
TEST(Proceder, LosValoresQueCambiaranSePreguntanAntesDeDesinstalar) {
  const std::vector<Hallazgo> hallazgos = {
      {ClaseHallazgo::DecimalConSigno, L"datos1", L"precios", L"importe", 3, L"id = '7'"},
      {ClaseHallazgo::DecimalConSigno, L"datos1", L"ventas", L"total", 2, L"id = '1'"},
      {ClaseHallazgo::FechaInvalida, L"datos2", L"citas", L"dia", 1, L"id = '4'"},
  };
  const char* const kCaja = "box Valores que cambiar?n";
  struct Caso {
    const char* nombre;
    bool automatico;
    bool alertas;
    bool conHallazgos;
    std::deque<bool> respuestas;
    Diario diario;
    std::wstring pasoGuardado;
    std::string marcas;
  };
  const Caso casos[] = {
      {"Yes: the run goes on", true, false, true, {true},
       {"VerificaRespaldo", kCaja, "save 2", kUninsOdbc, "save 3", kUninsMysql, "save 4", "save 5", "restart 6"}, L"5",
       "1111100000"},
      {"No: the run stops at step 1, nothing uninstalled", true, false, true, {false}, {"VerificaRespaldo", kCaja}, L"1",
       "1000000000"},
      {"no answer is No (the default)", true, false, true, {}, {"VerificaRespaldo", kCaja}, L"1", "1000000000"},
      {"alerts first, then the question", true, true, true, {false},
       {"VerificaRespaldo", "box Alertas detectadas", kCaja}, L"1", "1000000000"},
      {"none: no question", true, false, false, {false},
       {"VerificaRespaldo", "save 2", kUninsOdbc, "save 3", kUninsMysql, "save 4", "save 5", "restart 6"}, L"5",
       "1111100000"},
      {"manual, No: the ticked uninstall does not run", false, false, true, {false}, {"VerificaRespaldo", kCaja}, L"1",
       ""},
      {"manual, Yes: it runs", false, false, true, {true}, {"VerificaRespaldo", kCaja, kUninsMysql, "box Fin"},
       L"1", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(L"1");
    m.automatico = c.automatico;
    Corrida r(m);
    if (!c.automatico) r.MarcaSolo({1, 3});
    r.diario.clear();
    r.acciones.alertas = c.alertas;
    if (c.conHallazgos) r.acciones.hallazgos = hallazgos;
    r.w.ventana.respuestas = c.respuestas;
    r.Pulsa();
    Diario visto;
    for (const auto& d : r.diario) {
      if (d.rfind("del autostart", 0) != 0) visto.push_back(d);
    }
    EXPECT_EQ(visto, c.diario);
    EXPECT_EQ(r.Ini(L"Proceso actual"), c.pasoGuardado);
    if (c.automatico) EXPECT_EQ(r.Marcas(), c.marcas);
    if (!c.conHallazgos) continue;
    const auto caja = std::find_if(r.w.ventana.mensajes.begin(), r.w.ventana.mensajes.end(),
                                   [](const auto& x) { return x.pregunta; });
    ASSERT_NE(caja, r.w.ventana.mensajes.end());
    EXPECT_EQ(caja->estilo, platform::kMB_ICONEXCLAMATION);
    EXPECT_EQ(caja->texto,
              L"El respaldo est\u00e1 completo, pero hay valores que el servidor nuevo no guardar\u00e1 como el actual, o "
              L"que solo admite porque la restauraci\u00f3n lo permite:\r\n"
              L"  - 5 valores DECIMAL con una cifra entera de m\u00e1s (en el lugar del signo), en 2 columnas: el "
              L"servidor nuevo los recortar\u00e1 al mayor valor que admite la columna.\r\n"
              L"  - 1 fecha con un d\u00eda que su mes no tiene, en 1 columna: se restaurar\u00e1n tal cual (la "
              L"restauraci\u00f3n los admite, aunque el servidor nuevo los rechazar\u00eda de la aplicaci\u00f3n en "
              L"modo estricto).\r\n"
              L"El detalle (tabla, columna y una fila de ejemplo) est\u00e1 en el archivo\r\n"
              L"C:\\Calverin\\Errores del respaldo.txt\r\n\r\n"
              L"\u00bfSeguir con la actualizaci\u00f3n? S\u00ed: se sigue con estos valores como se indica. No: el proceso se "
              L"detiene sin desinstalar nada.");
  }
}

// The program's own script writers under the runners: a folder value with a
// control character in it writes no script, runs nothing, and stops the run
// with the step neither ticked nor passed.
TEST(Proceder, UnValorConCaracteresDeControlDetieneElPaso) {
  struct ConScriptsReales : AccionesAnotadas {
    using AccionesAnotadas::AccionesAnotadas;
    bool CreaRespalda(const std::wstring& rutaBin) override { return calverin::CreaRespalda(rutaBin); }
    bool CreaRestaura() override { return calverin::CreaRestaura(); }
  };
  const std::wstring kRutaBinMala = L"El valor 'Ruta BIN' del archivo C:\\Calverin\\Calverin.ini contiene caracteres "
                                    L"de control; corr\u00edjalo antes de continuar.";
  const std::wstring kLocationMala = L"El valor 'Location' de la clave del registro HKEY_LOCAL_MACHINE\\Software\\MySQL "
                                     L"AB\\MySQL Server 5.1 contiene caracteres de control; corr\u00edjalo antes de "
                                     L"continuar.";
  struct Caso {
    const char* nombre;
    bool automatico;
    std::wstring paso;            // automatic: the current step; manual: the one ticked
    std::string location;         // the registry's "Location"
    std::wstring rutaBin;         // empty: the default
    std::wstring texto;           // the one box
    std::string script;           // not written
  };
  const Caso casos[] = {
      {"Location CR LF and a command", true, L"8", "C:\\X\\\r\ncalc.exe\r\nrem ", L"", kLocationMala, "restaura.bat"},
      {"Location CR", true, L"8", "C:\\X\\\rcalc.exe", L"", kLocationMala, "restaura.bat"},
      {"Location LF", true, L"8", "C:\\X\\\ncalc.exe", L"", kLocationMala, "restaura.bat"},
      {"Location TAB", true, L"8", "C:\\Archivos\tde programa\\", L"", kLocationMala, "restaura.bat"},
      {"Location CR LF, manual", false, L"8", "C:\\X\\\r\ncalc.exe\r\nrem ", L"", kLocationMala, "restaura.bat"},
      // A folder with a control character holds no dump program either:
      // the runner stops at its own test, before the writer.
      // (A settings file's value holds no line break: a TAB inside it.)
      {"Ruta BIN TAB", true, L"0", "C:\\Nuevo\\", L"c:\\mysql\\bin\\\tcalc.exe\\",
       L"El programa 'MySQLDUMP.exe' no se encuentra en la ruta 'c:\\mysql\\bin\\\tcalc.exe\\'. Escriba la carpeta "
       L"donde est\u00e1 en el valor 'Ruta BIN' de la secci\u00f3n [MySQL] del archivo C:\\Calverin\\Calverin.ini, "
       L"gu\u00e1rdelo y pulse Iniciar de nuevo.\r\nProceso detenido",
       "respalda.bat"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(c.automatico ? c.paso.c_str() : L"3");
    m.automatico = c.automatico;
    Corrida r(m);
    ConScriptsReales reales(r.diario);
    r.form.acciones = &reales;
    r.registro.PonTexto(kHKEY_LOCAL_MACHINE, "Software\\MySQL AB\\MySQL Server 5.1", "Location", c.location);
    if (!c.rutaBin.empty()) GrabaIni(L"MySQL", L"Ruta BIN", c.rutaBin, r.form.ArchivoIni);
    const int paso = std::stoi(c.paso);
    if (!c.automatico) {
      r.MarcaSolo({paso});
    }
    const auto marcas = r.Marcas();
    const auto pasoAntes = r.form.Paso;
    r.Pulsa();
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(r.w.ventana.mensajes[0].texto, c.texto);
    EXPECT_EQ(r.w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(r.w.ventana.mensajes[0].titulo, L"Atenci\u00f3n");
    EXPECT_FALSE(r.w.archivos.Existe("C:\\Calverin\\" + c.script));
    EXPECT_EQ(r.procesos.ManejadoresAbiertos(), 0);
    for (const auto& d : r.diario) EXPECT_NE(d.rfind("run ", 0), 0u) << d;
    if (c.automatico) {
      EXPECT_EQ(r.form.Paso, paso);
      EXPECT_EQ(r.Ini(L"Proceso actual"), c.paso);
      EXPECT_EQ(r.Marcas()[paso], '0');
    } else {
      EXPECT_EQ(r.form.Paso, pasoAntes);
      EXPECT_EQ(r.Marcas(), marcas);
    }
    EXPECT_EQ(r.w.ventana.descargas, 0);
  }
}

// What runs is what the program wrote: a script changed after its writing,
// gone, or held open for writing by another program does not run; one box
// names it, the step is neither ticked nor passed, and root's password (step
// 8) is forgotten unused.
TEST(Proceder, UnScriptCambiadoNoSeEjecuta) {
  const std::string kAgregado = "del /q C:\\*.*\r\n";
  struct Caso {
    const char* nombre;
    bool automatico;
    int paso;
    std::function<void(fakes::FakeArchivos&, const std::string&)> cambia;  // the script's path
  };
  const Caso casos[] = {
      {"a line added to respalda.bat", true, 0,
       [&](fakes::FakeArchivos& a, const std::string& r) { a.PonArchivo(r, a.Contenido(r) + kAgregado); }},
      {"respalda.bat written anew by another program", true, 0,
       [](fakes::FakeArchivos& a, const std::string& r) {
         a.PonArchivo(r, "@echo off\r\n\"c:\\otra\\mysqldump\" --all-databases --force >RespaldoQMV.sql\r\n");
       }},
      {"respalda.bat shortened by one byte", false, 0,
       [](fakes::FakeArchivos& a, const std::string& r) {
         const std::string c = a.Contenido(r);
         a.PonArchivo(r, c.substr(0, c.size() - 1));
       }},
      {"respalda.bat deleted", true, 0, [](fakes::FakeArchivos& a, const std::string& r) { a.DeleteFileA(r); }},
      {"respalda.bat held open by another program", true, 0,
       [](fakes::FakeArchivos& a, const std::string& r) { a.Bloquea(r); }},
      {"a line added to restaura.bat", true, 8,
       [&](fakes::FakeArchivos& a, const std::string& r) { a.PonArchivo(r, a.Contenido(r) + kAgregado); }},
      {"restaura.bat held open by another program, manual", false, 8,
       [](fakes::FakeArchivos& a, const std::string& r) { a.Bloquea(r); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(c.automatico ? std::to_wstring(c.paso).c_str() : L"3");
    m.automatico = c.automatico;
    Corrida r(m);
    const std::string script = std::string("C:\\Calverin\\") + (c.paso == 0 ? "respalda.bat" : "restaura.bat");
    r.acciones.alEscribir = [&](const std::wstring& nombre) {
      if ("C:\\Calverin\\" + Ascii(nombre) == script) c.cambia(r.w.archivos, script);
    };
    if (!c.automatico) r.MarcaSolo({c.paso});
    const auto marcas = r.Marcas();
    const auto pasoAntes = r.form.Paso;
    r.Pulsa();
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(r.w.ventana.mensajes[0].texto,
              L"El archivo '" + std::wstring(script.begin(), script.end()) +
                  L"' no es el que escribi\u00f3 el programa: se cambi\u00f3 despu\u00e9s de escribirlo, o est\u00e1 "
                  L"abierto en otro programa. No se ejecut\u00f3.\r\nProceso detenido");
    EXPECT_EQ(r.w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(r.w.ventana.mensajes[0].titulo, L"Atenci\u00f3n");
    for (const auto& d : r.diario) {
      EXPECT_NE(d.rfind("run ", 0), 0u) << d;
      EXPECT_NE(d.rfind("HabilitaRootRemoto", 0), 0u) << d;
    }
    EXPECT_EQ(r.procesos.ManejadoresAbiertos(), 0);
    EXPECT_EQ(r.w.archivos.ArchivosAbiertos(), 0) << "the script is let go";
    EXPECT_TRUE(r.form.HashClaveRoot.empty());
    if (c.automatico) {
      EXPECT_EQ(r.form.Paso, c.paso);
      EXPECT_EQ(r.Ini(L"Proceso actual"), std::to_wstring(c.paso));
      EXPECT_EQ(r.Marcas()[c.paso], '0');
    } else {
      EXPECT_EQ(r.form.Paso, pasoAntes);
      EXPECT_EQ(r.Marcas(), marcas);
    }
  }
}

// The files that the run writes are the program's alone (the administrators
// and the system): the scripts as they are written, the dump once its script
// has ended (before that, its program writes it), and what the verification
// leaves (the check after the restore: see Restauracion_test).
TEST(Proceder, LoQueEscribeLaCorridaEsSoloDeLosAdministradores) {
  Maquina m = Servidor(L"0", L"/x xevo");
  Corrida r(m);
  struct Real : AccionesAnotadas {
    using AccionesAnotadas::AccionesAnotadas;
    bool VerificaRespaldo(std::wstring& ini, EstadoVerificacion& estado, Progreso& progreso) override {
      AccionesAnotadas::VerificaRespaldo(ini, estado, progreso);
      calverin::VerificaRespaldo(ini, estado, progreso);  // its files, whatever it finds
      return true;
    }
    bool CompruebaRestauracion(std::wstring& ini, Progreso& progreso) override {
      AccionesAnotadas::CompruebaRestauracion(ini, progreso);
      calverin::CompruebaRestauracion(ini, progreso);
      return true;
    }
  } real(r.diario);
  r.form.acciones = &real;
  r.w.ventana.respuestasClave = {{true, L"s3creta", L"s3creta"}};
  r.w.baseDatos.PonBase("datos1", {"clientes"});  // one table to count, with no rows
  const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
  // The dump program writes the dump while its script runs, and nobody has
  // protected it yet.
  bool vistoSinProteger = false;
  r.procesos.alEsperar = [&](platform::Manejador) {
    // The old server's uninstaller leaves the new server to answer at step 8.
    if (!r.procesos.procesos.empty() && r.procesos.procesos.back().lineaComandos == kUninsMysql + 4) {
      r.w.baseDatos.datadir = "C:\\Program Files\\MySQL\\MySQL Server 5.1\\Data\\";
    }
    if (r.procesos.procesos.empty() || r.procesos.procesos.back().lineaComandos != kRespalda + 4) return;
    if (!r.w.archivos.Existe(kDump)) {
      r.w.archivos.PonArchivo(kDump, "-- MySQL dump 9.10\r\nCREATE DATABASE datos1;\r\nUSE datos1;\r\n"
                                     "CREATE TABLE clientes (\r\n  id int(11)\r\n) TYPE=MyISAM;\r\n");
    }
    vistoSinProteger = vistoSinProteger || !r.w.archivos.SoloAdministradores(kDump);
    // Nobody may write the script while it runs.
    platform::Manejador h = platform::kSinManejador;
    EXPECT_EQ(r.w.archivos.CreateFileA("C:\\Calverin\\respalda.bat", platform::kGENERIC_WRITE,
                                       platform::kFILE_SHARE_READ | platform::kFILE_SHARE_WRITE, platform::kOPEN_EXISTING,
                                       h),
              platform::kERROR_SHARING_VIOLATION);
    if (h != platform::kSinManejador) r.w.archivos.CloseHandle(h);
  };
  r.w.ventana.alMostrarMensaje = [](const fakes::MensajeMostrado&) {};
  r.Pulsa();
  EXPECT_TRUE(vistoSinProteger) << "the dump is its program's while the script runs";
  using Proteccion = fakes::FakeArchivos::Proteccion;
  // The report that the box asks the user to read is readable by the
  // machine's users (from Explorer, not elevated); written by nobody else.
  const std::pair<const char*, Proteccion> archivos[] = {
      {"respalda.bat", Proteccion::SoloAdministradores},
      {"restaura.bat", Proteccion::SoloAdministradores},
      {"RespaldoQMV.sql", Proteccion::SoloAdministradores},
      {"Filas del respaldo.txt", Proteccion::SoloAdministradores},
      {"Errores del respaldo.txt", Proteccion::LecturaUsuarios},
  };
  for (const auto& [f, proteccion] : archivos) {
    const std::string ruta = std::string("C:\\Calverin\\") + f;
    EXPECT_TRUE(r.w.archivos.Existe(ruta)) << f;
    EXPECT_EQ(r.w.archivos.ProteccionDe(ruta), proteccion) << f;
  }
  EXPECT_FALSE(r.w.archivos.SoloAdministradores("C:\\Calverin\\Calverin.ini")) << "the settings file is left as it is";
}

// A dump that cannot be left to the administrators alone stops the run before
// the verification reads it.
TEST(Proceder, UnRespaldoQueNoSePuedeProtegerDetieneLaCorrida) {
  Corrida r(Servidor());
  const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
  r.procesos.alEsperar = [&](platform::Manejador) {
    if (!r.w.archivos.Existe(kDump)) r.w.archivos.PonArchivo(kDump, "-- MySQL dump 9.10\r\n");
  };
  r.w.archivos.Falla(fakes::FakeArchivos::Operacion::Proteger, kDump, platform::kERROR_ACCESS_DENIED);
  r.Pulsa();
  EXPECT_EQ(r.diario, (Diario{"CreaRespalda c:\\mysql\\bin\\", kRespalda, "box Atenci?n"}));
  ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
  EXPECT_EQ(r.w.ventana.mensajes[0].texto.rfind(L"No se pudo dejar el respaldo (C:\\Calverin\\RespaldoQMV.sql) solo al "
                                                L"alcance de los administradores: ",
                                                0),
            0u)
      << Ascii(r.w.ventana.mensajes[0].texto);
  EXPECT_EQ(r.form.Paso, 0);
  EXPECT_EQ(r.Marcas()[0], '0');
}

// The program's own verification under the automatic runner: a dump without
// a database of the server stops the run and leaves the next start by hand at
// the dump; a dump without a table only warns, and the run goes on.
TEST(Proceder, LaVerificacionDelProgramaBajoLaCorrida) {
  struct VerificacionReal : AccionesAnotadas {
    using AccionesAnotadas::AccionesAnotadas;
    bool VerificaRespaldo(std::wstring& ini, EstadoVerificacion& estado, Progreso& progreso) override {
      AccionesAnotadas::VerificaRespaldo(ini, estado, progreso);  // its line in the diary
      return calverin::VerificaRespaldo(ini, estado, progreso);
    }
  };
  const std::string kCabecera = "-- MySQL dump 9.10\r\n";
  const std::string kVentas = "CREATE DATABASE /*!32312 IF NOT EXISTS*/ ventas;\r\n";
  struct Caso {
    const char* nombre;
    std::string dump;
    Diario diario;
    std::wstring pasoGuardado, automatico;
    std::string marcas;
    std::wstring resumen;  // the verification's line in the run's log
    std::int64_t filas = 0;  // of ventas.clientes on the server
  };
  const Caso casos[] = {
      {"a database missing: errors, back to the dump by hand", kCabecera,
       {"VerificaRespaldo", "mode N", "save 0", "box Errores detectados"}, L"0", L"N", "1000000000",
       L"Verificaci\u00f3n del respaldo: 1 base de datos y 0 tablas verificadas; 0 tablas contadas con 0 filas en el "
       L"respaldo; 1 error y 0 alertas (en el archivo Errores del respaldo.txt). El respaldo no es v\u00e1lido."},
      {"a table missing: alerts, the run goes on", kCabecera + kVentas,
       {"VerificaRespaldo", "box Alertas detectadas", "save 2", kUninsOdbc, "save 3", kUninsMysql, "save 4", "save 5",
        "restart 6"},
       L"5", L"S", "1111100000",
       L"Verificaci\u00f3n del respaldo: 1 base de datos y 1 tabla verificada; 1 tabla contada con 0 filas en el "
       L"respaldo; 0 errores y 1 alerta (en el archivo Errores del respaldo.txt). El respaldo es v\u00e1lido."},
      {"every row in the dump", kCabecera + kVentas + "CREATE TABLE clientes (\r\n  id int\r\n);\r\n"
                                "INSERT INTO clientes VALUES (1),(2),(3);\r\n",
       {"VerificaRespaldo", "save 2", kUninsOdbc, "save 3", kUninsMysql, "save 4", "save 5", "restart 6"},
       L"5", L"S", "1111100000",
       L"Verificaci\u00f3n del respaldo: 1 base de datos y 1 tabla verificada; 1 tabla contada con 3 filas en el "
       L"respaldo; 0 errores y 0 alertas. El respaldo es v\u00e1lido.",
       3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(Servidor(L"1"));
    VerificacionReal real(r.diario);
    r.form.acciones = &real;
    r.w.baseDatos.PonBase("ventas", {"clientes"});
    r.w.baseDatos.filas = {{"ventas.clientes", c.filas}};
    r.w.baseDatos.contenidos["ventas.clientes"] = {{{"id", 4}}, {{std::string("1")}, {std::string("2")}, {std::string("3")}}};
    r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", c.dump);
    r.Pulsa();
    EXPECT_EQ(r.diario, c.diario);
    const auto lineas = LineasBitacora(r.w.archivos);
    EXPECT_EQ(std::count(lineas.begin(), lineas.end(), c.resumen), 1) << Lineas(lineas);
    EXPECT_EQ(r.Ini(L"Proceso actual"), c.pasoGuardado);
    EXPECT_EQ(r.Ini(L"Proceso autom\u00e1tico"), c.automatico);
    EXPECT_EQ(r.Marcas(), c.marcas);
    EXPECT_TRUE(r.Arranque());
    EXPECT_FALSE(r.w.ventana.Visible(Control::Label1));
    EXPECT_FALSE(r.w.ventana.cursorEspera);
  }
}

// A verification that failed (the old server stopped while it counted) left
// the next start by hand at the dump; a press in the same window verifies
// again, and when that passes the run goes on automatic, and is saved so: the
// start after the restart goes on by itself too.
TEST(Proceder, UnaVerificacionQuePasaTrasOtraFallidaSigueAutomatica) {
  Corrida r(Servidor(L"1"));
  r.acciones.verificacionOk = false;
  r.Pulsa();
  // (what the verification itself writes on failing)
  GrabaIni(L"Programa", L"Proceso autom\u00e1tico", L"N", r.form.ArchivoIni);
  GrabaIni(L"Programa", L"Proceso actual", L"0", r.form.ArchivoIni);
  EXPECT_EQ(r.diario.back(), "save 0");
  r.diario.clear();
  r.acciones.verificacionOk = true;
  r.Pulsa();
  EXPECT_EQ(r.diario, (Diario{"VerificaRespaldo", "mode S", "save 2", kUninsOdbc, "save 3", kUninsMysql, "save 4",
                              "save 5", "restart 6"}));
  EXPECT_EQ(r.Ini(L"Proceso autom\u00e1tico"), L"S");
  EXPECT_EQ(r.Ini(L"Proceso actual"), L"5");

  frmCalverin despues;
  despues.acciones = &r.acciones;
  despues.AlCargar();
  EXPECT_TRUE(despues.Automatico) << "the start after the restart";
  EXPECT_EQ(despues.Paso, 5);
}

TEST(Proceder, LaLineaDeComandosSeMuestraMientrasCorre) {
  Maquina m;
  m.paso = L"2";
  m.comandos = L"XEVO";
  Corrida r(m);
  std::vector<std::wstring> vistos;
  r.procesos.alEsperar = [&](platform::Manejador) {
    if (r.w.ventana.Visible(Control::Label1)) vistos.push_back(r.w.ventana.Texto(Control::Label1));
  };
  r.Pulsa();
  ASSERT_GE(vistos.size(), 3u);
  EXPECT_EQ(vistos[0], L"C:\\WINDOWS\\unins-odbc.exe");
  EXPECT_EQ(vistos[1], L"C:\\mysql\\unins-mysql.exe");
  EXPECT_EQ(vistos[2], L"\"C:\\Calverin\\restaura.bat\"");
}

// While a script runs the status label keeps the command line as its first
// line, and about once a second a second line tells how it goes: the dump's
// size so far and the time, or the restore's time. The dump grows by 700 MB
// each second here, so every line shows what the file holds at that moment.
TEST(Proceder, ElLabel1DiceComoVaElScriptMientrasCorre) {
  const std::wstring kR = L"\"C:\\Calverin\\respalda.bat\"";
  const std::wstring kT = L"\"C:\\Calverin\\restaura.bat\"";
  const std::wstring kU = L"C:\\WINDOWS\\unins-odbc.exe";
  struct Caso {
    const char* nombre;
    int paso;                          // the one step ticked, in manual mode
    std::int64_t duracion;             // of its command line
    std::vector<std::wstring> textos;  // Label1, each time it changed
  };
  const Caso casos[] = {
      {"the dump", 0, 3500,
       {kR, kR + L"\r\nRespaldo: 700 MB \u00b7 0:01 transcurridos",
        kR + L"\r\nRespaldo: 1.400 MB \u00b7 0:02 transcurridos",
        kR + L"\r\nRespaldo: 2.100 MB \u00b7 0:03 transcurridos"}},
      {"the restore", 8, 2500,
       {kT, kT + L"\r\nRestauraci\u00f3n: 0:01 transcurridos", kT + L"\r\nRestauraci\u00f3n: 0:02 transcurridos"}},
      {"an uninstaller: the command line alone", 2, 2500, {kU}},
  };
  const std::string kRespaldo = "C:\\Calverin\\RespaldoQMV.sql";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(L"3");
    m.automatico = false;
    m.duracionScripts = m.duracionDesinstalar = c.duracion;
    Corrida r(m);
    r.MarcaSolo({c.paso});
    r.w.archivos.PonArchivo(kRespaldo, "");
    std::vector<std::wstring> textos;
    r.w.reloj.alAvanzar = [&](std::int64_t ahora) {
      const auto& corridos = r.procesos.procesos;
      if (c.paso == 0 && !corridos.empty() && ahora <= corridos.back().fin) {
        r.w.archivos.PonTamano(kRespaldo, (ahora - corridos.back().inicio) / 1000 * 700 * 1024 * 1024);
      }
      const std::wstring texto = r.w.ventana.Texto(Control::Label1);
      if (r.w.ventana.Visible(Control::Label1) && (textos.empty() || textos.back() != texto)) textos.push_back(texto);
    };
    r.Pulsa();
    EXPECT_EQ(textos, c.textos);
    ASSERT_EQ(r.procesos.procesos.size(), 1u);
    EXPECT_EQ(r.w.reloj.Ahora(), r.procesos.procesos[0].fin) << "the run went on when the script ended";
    EXPECT_FALSE(r.w.ventana.Visible(Control::Label1));
    EXPECT_EQ(r.procesos.ManejadoresAbiertos(), 0);
  }
}

// Beside the time, the share done and the time left, and the bar under the
// label at the share. The dump: its bytes against the old server's data
// (7,000 MB here, the dump growing 700 MB a second), approximate. The
// restore: the counted tables' rows on the new server (1,000 more a second,
// of 10,000), asked at the script's start and every 3 s on a thread of its
// own; a question that fails, or that never comes back, leaves the share
// where it was and the step goes on.
TEST(Proceder, ElLabel1YLaBarraDicenCuantoFaltaMientrasCorre) {
  const std::wstring kR = L"\"C:\\Calverin\\respalda.bat\"\r\nRespaldo: ";
  const std::wstring kT = L"\"C:\\Calverin\\restaura.bat\"\r\nRestauraci\u00f3n: 0:0";
  const std::wstring kC = L" \u00b7 calculando\u2026";
  const std::string kSentencia = [] {
    std::string r;
    for (const wchar_t* t = kSentenciaFilasNuevo; *t; ++t) r += static_cast<char>(*t);
    return r;
  }();
  enum class Sondeos { Responden, FallanDesde2500, NoVuelven };
  struct Caso {
    const char* nombre;
    int paso;
    Sondeos sondeos;
    std::vector<std::wstring> textos;  // Label1 after the command line alone, each time it changed
    std::vector<int> barra;            // the bar's position each time it changed while in view
    std::size_t preguntas;             // questions started on threads
  };
  const Caso casos[] = {
      {"the dump",
       0,
       Sondeos::Responden,
       {kR + L"700 MB \u00b7 0:01 transcurridos \u00b7 aprox. 10 %" + kC,
        kR + L"1.400 MB \u00b7 0:02 transcurridos \u00b7 aprox. 20 %" + kC,
        kR + L"2.100 MB \u00b7 0:03 transcurridos \u00b7 aprox. 30 %" + kC,
        kR + L"2.800 MB \u00b7 0:04 transcurridos \u00b7 aprox. 40 % \u00b7 quedan unos 1 min"},
       {10, 20, 30, 40},
       1},
      {"the restore",
       8,
       Sondeos::Responden,
       {kT + L"1 transcurridos \u00b7 0 %" + kC, kT + L"2 transcurridos \u00b7 0 %" + kC,
        kT + L"3 transcurridos \u00b7 0 %" + kC, kT + L"4 transcurridos \u00b7 30 % \u00b7 quedan unos 1 min"},
       {0, 30},
       2},
      {"the restore, the server gone after the first question",
       8,
       Sondeos::FallanDesde2500,
       {kT + L"1 transcurridos \u00b7 0 %" + kC, kT + L"2 transcurridos \u00b7 0 %" + kC,
        kT + L"3 transcurridos \u00b7 0 %" + kC, kT + L"4 transcurridos \u00b7 0 %" + kC},
       {0},
       2},
      {"the restore, the first question never back",
       8,
       Sondeos::NoVuelven,
       {kT + L"1 transcurridos", kT + L"2 transcurridos", kT + L"3 transcurridos", kT + L"4 transcurridos"},
       {},
       1},
  };
  const std::string kRespaldo = "C:\\Calverin\\RespaldoQMV.sql";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(L"3");
    m.automatico = false;
    m.duracionScripts = 4500;
    Corrida r(m);
    r.MarcaSolo({c.paso});
    r.w.archivos.PonArchivo(kRespaldo, "");
    r.w.baseDatos.PonBase("datos1", {"t"});
    r.w.baseDatos.PonBase("information_schema");
    r.w.baseDatos.respuestas["SHOW TABLE STATUS FROM `datos1`"] = {
        "t\tMyISAM\tDynamic\t10\t40\t7340032000\t4294967295\t1024\t0\t11\t\t\t\t\t"};
    EscribeFilas(EnCarpetaPrograma(kArchivoFilas), {{L"datos1", L"t", 10000, 10000}});
    r.w.baseDatos.respuestas[kSentencia] = {"datos1\x01t\x01" "0\x01MyISAM"};
    r.w.tareas.inmediatas = c.sondeos != Sondeos::NoVuelven;
    std::vector<std::wstring> textos;
    std::vector<int> barra;
    r.w.reloj.alAvanzar = [&](std::int64_t ahora) {
      const auto& corridos = r.procesos.procesos;
      if (!corridos.empty() && ahora <= corridos.back().fin) {
        const std::int64_t segundos = (ahora - corridos.back().inicio) / 1000;
        r.w.archivos.PonTamano(kRespaldo, segundos * 700 * 1024 * 1024);
        r.w.baseDatos.respuestas[kSentencia] = {"datos1\x01t\x01" + std::to_string(segundos * 1000) + "\x01MyISAM"};
        if (c.sondeos == Sondeos::FallanDesde2500 && ahora - corridos.back().inicio >= 2500) {
          r.w.baseDatos.enMarcha = false;
        }
      }
      const std::wstring texto = r.w.ventana.Texto(Control::Label1);
      if (r.w.ventana.Visible(Control::Label1) && texto.find(L"transcurridos") != std::wstring::npos &&
          (textos.empty() || textos.back() != texto)) {
        textos.push_back(texto);
      }
      const int posicion = r.w.ventana.Posicion(Control::barProgreso);
      if (r.w.ventana.Visible(Control::barProgreso) && (barra.empty() || barra.back() != posicion)) {
        barra.push_back(posicion);
      }
    };
    r.Pulsa();
    EXPECT_EQ(textos, c.textos);
    EXPECT_EQ(barra, c.barra);
    EXPECT_EQ(r.w.tareas.iniciadas, c.preguntas);
    ASSERT_EQ(r.procesos.procesos.size(), 1u);
    EXPECT_EQ(r.w.reloj.Ahora(), r.procesos.procesos[0].fin) << "the run went on when the script ended";
    EXPECT_FALSE(r.w.ventana.Visible(Control::Label1));
    EXPECT_FALSE(r.w.ventana.Visible(Control::barProgreso)) << "the bar goes with the step";
  }
}

// Past the hour the time shows the hours too.
TEST(Proceder, UnaRestauracionDeMasDeUnaHora) {
  Maquina m = Servidor(L"3");
  m.automatico = false;
  m.duracionScripts = 3725 * 1000;
  Corrida r(m);
  r.MarcaSolo({8});
  std::vector<std::wstring> textos;
  r.w.reloj.alAvanzar = [&](std::int64_t) {
    const std::wstring texto = r.w.ventana.Texto(Control::Label1);
    if (r.w.ventana.Visible(Control::Label1) && (textos.empty() || textos.back() != texto)) textos.push_back(texto);
  };
  r.Pulsa();
  // The command line alone, then one line a second from 0:01 to 1:02:04.
  ASSERT_EQ(textos.size(), 1u + 3724u);
  const std::wstring kT = L"\"C:\\Calverin\\restaura.bat\"\r\nRestauraci\u00f3n: ";
  EXPECT_EQ(textos[59], kT + L"0:59 transcurridos");
  EXPECT_EQ(textos[60], kT + L"1:00 transcurridos");
  EXPECT_EQ(textos[3600], kT + L"1:00:00 transcurridos");
  EXPECT_EQ(textos.back(), kT + L"1:02:04 transcurridos");
}

// The window answers while the dump runs, and a press of "&Iniciar" then
// starts nothing: the run goes on as if there had been none.
TEST(Proceder, UnaPulsacionMientrasCorreElRespaldoSeIgnora) {
  for (const bool automatico : {true, false}) {
    SCOPED_TRACE(automatico ? "automatic" : "manual");
    Maquina m = Servidor(automatico ? L"0" : L"3");
    m.automatico = automatico;
    Corrida r(m);
    if (!automatico) {
      r.MarcaSolo({0});
    }
    bool duranteElRespaldo = false;
    r.w.reloj.LlegaMensaje(r.w.reloj.Ahora() + 700, [&] {
      const auto& corridos = r.procesos.procesos;
      duranteElRespaldo = corridos.size() == 1 && corridos[0].fin > r.w.reloj.Ahora();
      r.diario.push_back("press");
      r.form.AlPulsarIniciar();
    });
    r.Pulsa();
    EXPECT_TRUE(duranteElRespaldo);
    EXPECT_EQ(r.w.reloj.mensajesAtendidos, 1);
    const Diario esperado =
        automatico ? Diario{"CreaRespalda c:\\mysql\\bin\\", kRespalda, "press", "save 1", "VerificaRespaldo", "save 2",
                            kUninsOdbc, "save 3", kUninsMysql, "save 4", "save 5", "restart 6"}
                   : Diario{"CreaRespalda c:\\mysql\\bin\\", kRespalda, "press", "del autostart", "del autostart",
                            "del autostart", "del autostart", "del autostart", "box Fin"};
    EXPECT_EQ(r.diario, esperado);
  }
}

TEST(Proceder, AlPedirElReinicioTodoQuedaListoParaVolver) {
  Corrida r(Servidor(L"4"));
  std::wstring guardado;
  std::string marcas;
  bool arranque = false;
  r.reinicio.antes = [&] {
    guardado = r.Ini(L"Proceso actual");
    marcas = r.Marcas();
    arranque = r.Arranque();
  };
  r.Pulsa();
  EXPECT_EQ(guardado, L"5");
  EXPECT_EQ(marcas, "1111100000");
  EXPECT_TRUE(arranque);
  EXPECT_EQ(r.reinicio.reinicios, 1);
  EXPECT_EQ(r.form.Paso, 5);
  EXPECT_TRUE(r.w.ventana.mensajes.empty());
  EXPECT_EQ(r.w.ventana.descargas, 0) << "the forced restart does not unload the window";
}

TEST(Proceder, UnaPulsacionDuranteUnaCorridaSeIgnora) {
  Maquina m;
  m.paso = L"1";
  Corrida r(m);
  int verificaciones = 0;
  // The verification yields to the window; the user presses the button again.
  struct Reentrante : AccionesAnotadas {
    using AccionesAnotadas::AccionesAnotadas;
    int* cuenta = nullptr;
    frmCalverin* form = nullptr;
    bool VerificaRespaldo(std::wstring&, EstadoVerificacion&, Progreso&) override {
      ++*cuenta;
      form->AlPulsarIniciar();
      return false;
    }
  } reentrante(r.diario);
  reentrante.cuenta = &verificaciones;
  reentrante.form = &r.form;
  r.form.acciones = &reentrante;
  r.Pulsa();
  EXPECT_EQ(verificaciones, 1);
  r.Pulsa();  // after the run, a press works again
  EXPECT_EQ(verificaciones, 2);
}

TEST(EjecutaManual, PasosMarcados) {
  struct Caso {
    const char* nombre;
    std::vector<int> marcados;
    bool ok, alertas;
    Diario diario;
    bool scriptsAdmitidos = true;
  };
  const Caso casos[] = {
      {"nothing ticked", {}, true, false,
       {"del autostart", "del autostart", "del autostart", "del autostart", "del autostart", "box Fin"}},
      {"only step 9", {9}, true, false,
       {"del autostart", "del autostart", "del autostart", "del autostart", "RestauraCarpetas", "del autostart",
        "box Fin"}},
      {"alerts stop the manual pass", {0, 1, 2, 9}, true, true,
       {"CreaRespalda c:\\mysql\\bin\\", kRespalda, "VerificaRespaldo", "box Errores detectados"}},
      {"restart requested, the pass goes on", {4}, true, false,
       {"restart 6", "del autostart", "del autostart", "del autostart", "del autostart", "del autostart", "box Fin"}},
      {"step 8: script, then root access, and the autostart after the script", {8}, true, false,
       {"del autostart", "del autostart", "del autostart", "CreaRestaura", "ask password", kRestaura, kComprueba, kHabilita,
        "del autostart", "del autostart", "box Fin"}},
      {"a refused backup script stops the manual pass", {0, 2}, true, false,
       {"CreaRespalda c:\\mysql\\bin\\"}, false},
      {"a refused restore script stops the manual pass", {8, 9}, true, false,
       {"del autostart", "del autostart", "del autostart", "CreaRestaura"}, false},
      {"a terminal runs what is ticked", {3, 7}, true, false,
       {kUninsMysql, "del autostart", "del autostart", kPaqueteDriver, "ConfiguraDSN", "del autostart", "del autostart",
        "del autostart", "box Fin"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m;
    m.automatico = false;
    m.paso = L"3";
    m.servidor = std::string(c.nombre).find("terminal") == std::string::npos;
    Corrida r(m);
    r.MarcaSolo(c.marcados);
    r.acciones.verificacionOk = c.ok;
    r.acciones.alertas = c.alertas;
    r.acciones.respaldaAdmitido = r.acciones.restauraAdmitido = c.scriptsAdmitidos;
    const auto marcas = r.Marcas();
    r.Pulsa();
    EXPECT_EQ(r.diario, c.diario);
    EXPECT_EQ(r.form.Paso, 3) << "the manual pass moves nothing on";
    EXPECT_EQ(r.Ini(L"Proceso actual"), L"3");
    EXPECT_EQ(r.Marcas(), marcas);
  }
}

// Before a run, the files its steps will open must all be in the program's
// folder: one box names those missing, and nothing runs, nothing is saved.
TEST(Proceder, SinLosArchivosDeLaCorridaNadaCorre) {
  const std::string servidor = "mysql-essential-5.1.48-win32.msi", administrador = "mysql-administrator-1.1.9-win.msi",
                    driver = "mysql-connector-odbc-3.51.27-win32.msi", guia = "Instalacion.htm";
  struct Caso {
    const char* nombre;
    Maquina maquina;
    std::vector<std::string> presentes;
    std::vector<int> marcados;  // manual mode when not empty
    std::wstring faltan;        // empty: the run goes ahead
  };
  Maquina manual = Servidor(L"3");
  manual.automatico = false;
  const Caso casos[] = {
      {"server from 0, nothing there", Servidor(), {}, {},
       L"\r\n    mysql-essential-5.1.48-win32.msi\r\n    Instalacion.htm\r\n    mysql-administrator-1.1.9-win.msi"
       L"\r\n    mysql-connector-odbc-3.51.27-win32.msi"},
      {"server from 3, only the guide missing", Servidor(L"3"), {servidor, administrador, driver}, {},
       L"\r\n    Instalacion.htm"},
      {"server from 7 after the restart, the driver missing", Servidor(L"7"), {servidor, administrador, guia}, {},
       L"\r\n    mysql-connector-odbc-3.51.27-win32.msi"},
      {"server from 8 needs none", Servidor(L"8"), {}, {}, L""},
      {"terminal from 0, only the driver's package counts", Terminal(), {servidor}, {},
       L"\r\n    mysql-connector-odbc-3.51.27-win32.msi"},
      {"terminal from 0 with it", Terminal(), {driver}, {}, L""},
      {"manual, steps that open no file", manual, {}, {0, 1, 9}, L""},
      {"manual, step 6 ticked", manual, {servidor, driver, guia}, {0, 6}, L"\r\n    mysql-administrator-1.1.9-win.msi"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = c.maquina;
    m.paquetes = c.presentes;
    Corrida r(m);
    if (!c.marcados.empty()) r.MarcaSolo(c.marcados);
    const std::wstring paso = r.Ini(L"Proceso actual");
    const auto marcas = r.Marcas();
    r.Pulsa();
    if (c.faltan.empty()) {
      EXPECT_NE(r.diario, Diario{"box Atenci?n"});
      EXPECT_NE(r.diario.size(), 0u);
      continue;
    }
    EXPECT_EQ(r.diario, Diario{"box Atenci?n"});
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(r.w.ventana.mensajes[0].texto,
              L"Faltan en la carpeta del programa (C:\\Calverin\\) estos archivos, que la actualizaci\u00f3n necesita:" +
                  c.faltan + L"\r\n\r\nC\u00f3pielos en esa carpeta y pulse Iniciar de nuevo. No se hizo ning\u00fan cambio.");
    EXPECT_EQ(r.w.ventana.mensajes[0].estilo, platform::kMB_ICONERROR);
    EXPECT_EQ(r.Ini(L"Proceso actual"), paso);
    EXPECT_EQ(r.Marcas(), marcas);
  }
}

// An installer that never shows its window did not install: the run stops at
// its step, which is neither ticked nor passed, and a press repeats it.
TEST(Proceder, UnInstaladorQueNoSeMuestraDetieneLaCorrida) {
  Corrida r(Servidor(L"5", L"XEVO"));
  r.procesos.instaladoresMudos = true;
  r.Pulsa();
  EXPECT_EQ(r.diario, (Diario{"open Instalacion.htm", kPaqueteServidor, "box Atenci?n"}));
  EXPECT_EQ(r.w.ventana.mensajes.back().texto,
            L"El instalador 'mysql-essential-5.1.48-win32.msi' no mostr\u00f3 su ventana \"MySQL Server 5.1 - Setup "
            L"Wizard\" en 45 segundos. Compruebe que se puede instalar en este equipo y pulse Iniciar para repetir "
            L"este paso.\r\nProceso detenido");
  EXPECT_EQ(r.Ini(L"Proceso actual"), L"5");
  EXPECT_EQ(r.Marcas(), "1111100000");
  r.diario.clear();
  r.procesos.instaladoresMudos = false;
  r.Pulsa();
  EXPECT_EQ(std::vector<std::string>(r.diario.begin(), r.diario.begin() + 3),
            (std::vector<std::string>{"open Instalacion.htm", kPaqueteServidor, "del autostart"}));
  EXPECT_EQ(r.Ini(L"Proceso actual"), L"9");
}

// Step 8 as the new server stands: the restore runs into a server without the
// dump's databases; not again into one that has every row (root only); after
// a restore of ours that was broken off, from the start once its databases
// are dropped; never into other data.
TEST(Proceder, ElPaso8SegunLoQueYaTieneElServidorNuevo) {
  using E = EstadoRestauracion;
  struct Caso {
    const char* nombre;
    E estado;
    const wchar_t* marca;  // "Restauración en curso" before the press
    bool automatico;
    bool descartable;
    Diario diario;
    const wchar_t* marcaDespues;
    std::deque<bool> respuestas = {true};  // to the Yes/No boxes
    Descarte descarte = {{L"datos1", L"datos2"}, {}, L""};
  };
  const Caso casos[] = {
      {"nothing there: the restore runs", E::Ninguna, L"", true, true,
       {"CreaRestaura", "ask password", "del autostart", kRestaura, kComprueba, kHabilita, "save 9"}, L"N"},
      {"every row there, never checked: the check without the restore", E::Completa, L"", true, true,
       {"CreaRestaura", "ask password", "del autostart", kComprueba, kHabilita, "save 9"}, L"N"},
      {"a broken-off restore of ours: proven, asked, dropped, run again", E::Parcial, L"S", true, true,
       {"CreaRestaura", "PruebaDescarte", "box Atenci?n", "DescartaRestauracion datos1 datos2", "ask password",
        "del autostart", kRestaura, kComprueba, kHabilita, "save 9"},
       L"N"},
      {"the user says No: nothing dropped, stop", E::Parcial, L"S", true, true,
       {"CreaRestaura", "PruebaDescarte", "box Atenci?n"}, L"S", {false}},
      {"a table that is not the dump's: nothing dropped, stop", E::Parcial, L"S", true, true,
       {"CreaRestaura", "PruebaDescarte", "box Atenci?n"}, L"S", {true},
       {{L"datos2"}, {L"La tabla 'datos1.nueva' no est\u00e1 en el respaldo."}, L""}},
      {"cannot tell what may be dropped: stop", E::Parcial, L"S", true, true,
       {"CreaRestaura", "PruebaDescarte", "box Atenci?n"}, L"S", {true}, {{}, {}, L"no se pudo revisar"}},
      {"the new server cannot be told: stop, nothing restored", E::Desconocido, L"S", true, true,
       {"CreaRestaura", "box Atenci?n"}, L"S"},
      {"the new server cannot be told, manual: stop too", E::Desconocido, L"", false, true,
       {"del autostart", "del autostart", "del autostart", "CreaRestaura", "box Atenci?n"}, L""},
      {"its databases cannot be dropped: stop", E::Parcial, L"S", true, false,
       {"CreaRestaura", "PruebaDescarte", "box Atenci?n", "DescartaRestauracion datos1 datos2", "box Atenci?n"},
       L"S"},
      {"other data there, automatic, No: stop", E::Parcial, L"", true, true, {"CreaRestaura", "box Atenci?n"}, L"",
       {false}},
      {"other data there, manual: no restore, root", E::Parcial, L"N", false, true,
       {"del autostart", "del autostart", "del autostart", "CreaRestaura", "box Atenci?n", "ask password", kHabilita,
        "del autostart", "del autostart", "box Fin"},
       L"N"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(L"8");
    m.automatico = c.automatico;
    Corrida r(m);
    if (!c.automatico) r.MarcaSolo({8});
    r.MarcaRestauracion(c.marca);
    r.diario.clear();
    r.acciones.estadoRestauracion = c.estado;
    r.acciones.descartable = c.descartable;
    r.acciones.descarte = c.descarte;
    r.w.ventana.respuestas = c.respuestas;
    r.Pulsa();
    EXPECT_EQ(DiarioHasta(r.diario, "save 9"), c.diario);
    EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), c.marcaDespues);
    EXPECT_TRUE(r.form.HashClaveRoot.empty());
  }
}

// The boxes of step 8 before a restore say what they stand on: the
// databases to drop, each table that keeps its database, what could not be
// told.
TEST(Proceder, LasCajasDelPaso8NombranLoQueVen) {
  using E = EstadoRestauracion;
  struct Caso {
    const char* nombre;
    E estado;
    Descarte descarte;
    bool pregunta;
    std::wstring texto;
  };
  const Caso casos[] = {
      {"consent", E::Parcial, {{L"datos1", L"datos2"}, {}, L""}, true,
       L"Una restauraci\u00f3n anterior del respaldo qued\u00f3 interrumpida. Para empezarla de nuevo se borrar\u00e1n "
       L"del servidor nuevo estas bases de datos, que solo tienen tablas del respaldo y no m\u00e1s filas que "
       L"\u00e9l:\r\n    datos1\r\n    datos2\r\n\r\n\u00bfBorrarlas y restaurar de nuevo el respaldo?"},
      {"refused", E::Parcial,
       {{L"datos2"},
        {L"La tabla 'datos1.nueva' no est\u00e1 en el respaldo.",
         L"La tabla 'datos1.clientes' tiene m\u00e1s filas en el servidor nuevo que en el respaldo: 12 en el servidor "
         L"nuevo, 10 en el respaldo."},
        L""},
       false,
       L"Una restauraci\u00f3n anterior del respaldo qued\u00f3 interrumpida, pero el servidor nuevo tiene en esas bases "
       L"de datos datos que no vienen del respaldo, y no se borran:\r\n    La tabla 'datos1.nueva' no est\u00e1 en el "
       L"respaldo.\r\n    La tabla 'datos1.clientes' tiene m\u00e1s filas en el servidor nuevo que en el respaldo: 12 "
       L"en el servidor nuevo, 10 en el respaldo.\r\nNo se restaur\u00f3 nada. Revise esas bases de datos (guarde "
       L"aparte o quite lo que no venga del respaldo) y pulse Iniciar de nuevo.\r\nProceso detenido"},
      {"cannot tell", E::Desconocido, {}, false,
       L"No se pudo saber qu\u00e9 tiene el servidor nuevo de las bases de datos del respaldo: no se pudieron contar "
       L"las filas de la tabla 'datos1.clientes': Table is marked as crashed\r\nNo se restaur\u00f3 nada. Corrija en "
       L"el servidor nuevo lo que dice el mensaje (por ejemplo, repare la tabla que nombra) y pulse Iniciar de "
       L"nuevo.\r\nProceso detenido"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(Servidor(L"8"));
    std::wstring ini = L"C:\\Calverin\\Calverin.ini";
    GrabaIni(L"Programa", L"Restauraci\u00f3n en curso", L"S", ini);
    r.acciones.estadoRestauracion = c.estado;
    r.acciones.descarte = c.descarte;
    r.Pulsa();
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(r.w.ventana.mensajes[0].texto, c.texto);
    EXPECT_EQ(r.w.ventana.mensajes[0].pregunta, c.pregunta);
    EXPECT_EQ(r.w.ventana.mensajes[0].titulo, L"Atenci\u00f3n");
    EXPECT_EQ(r.w.ventana.mensajes[0].estilo, c.pregunta ? platform::kMB_ICONEXCLAMATION : platform::kMB_ICONERROR);
  }
}

// A dump or restore of an earlier run still going on holds the dump: neither
// a new dump nor a new restore starts on top of it.
TEST(Proceder, UnRespaldoEnUsoDetieneLosPasos0y8) {
  for (const wchar_t* paso : {L"0", L"8"}) {
    SCOPED_TRACE(std::string(paso, paso + 1));
    Corrida r(Servidor(paso));
    r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\n");
    r.w.archivos.Bloquea("C:\\Calverin\\RespaldoQMV.sql");
    r.Pulsa();
    EXPECT_EQ(r.diario, Diario{"box Atenci?n"});
    EXPECT_EQ(r.w.ventana.mensajes.back().texto,
              L"El archivo 'C:\\Calverin\\RespaldoQMV.sql' est\u00e1 en uso: un respaldo o una restauraci\u00f3n "
              L"anterior todav\u00eda sigue en curso. Espere a que termine y pulse Iniciar de nuevo.\r\nProceso detenido");
    EXPECT_EQ(r.Ini(L"Proceso actual"), paso);
    r.w.archivos.Bloquea("C:\\Calverin\\RespaldoQMV.sql", false);
    r.diario.clear();
    r.Pulsa();
    EXPECT_NE(r.diario, Diario{"box Atenci?n"}) << "free again: the step runs";
  }
}

// A new dump never writes over the one before it, nor over its counts: both
// take dated names (a second one in the same second another), and the status
// label says so while the new dump is made. The counts must not vouch for
// the new dump.
TEST(Proceder, UnRespaldoNuevoGuardaApartElAnterior) {
  struct Caso {
    const char* nombre;
    bool respaldo;  // a dump with bytes
    bool filas;
    std::vector<std::string> ocupados;  // dated names already taken
    std::string sufijo;                 // of the names kept aside
  };
  const Caso casos[] = {
      {"dump and counts", true, true, {}, " 20261216-090507"},
      {"the name taken", true, true, {"C:\\Calverin\\Filas del respaldo 20261216-090507.txt"}, " 20261216-090507 (2)"},
      {"counts alone", false, true, {}, " 20261216-090507"},
      {"nothing before", false, false, {}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(Servidor());
    if (c.respaldo) r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\nviejo\r\n");
    if (c.filas) r.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", "datos1\tclientes\t1\t1\r\n");
    for (const auto& o : c.ocupados) r.w.archivos.PonArchivo(o, "otro");
    std::wstring etiqueta;
    r.procesos.AgregaPrograma("C:\\Calverin\\respalda.bat", 2000);
    auto cede = r.w.ventana.alCeder;
    r.w.ventana.alCeder = [&] {
      if (r.w.ventana.Visible(Control::Label1) && etiqueta.empty()) etiqueta = r.w.ventana.Texto(Control::Label1);
      if (cede) cede();
    };
    r.Pulsa();
    EXPECT_EQ(r.diario.at(1), kRespalda);
    EXPECT_FALSE(r.w.archivos.Existe("C:\\Calverin\\Filas del respaldo.txt")) << "not beside the new dump";
    const std::string respaldo = "C:\\Calverin\\RespaldoQMV" + c.sufijo + ".sql";
    const std::string filas = "C:\\Calverin\\Filas del respaldo" + c.sufijo + ".txt";
    if (c.respaldo) {
      EXPECT_EQ(r.w.archivos.Contenido(respaldo), "-- MySQL dump 9.10\r\nviejo\r\n");
      EXPECT_NE(etiqueta.find(L"El respaldo anterior se guard\u00f3 aparte como 'RespaldoQMV" +
                              std::wstring(c.sufijo.begin(), c.sufijo.end()) + L".sql'."),
                std::wstring::npos)
          << Ascii(etiqueta);
    } else {
      EXPECT_EQ(etiqueta.find(L"guard"), std::wstring::npos) << Ascii(etiqueta);
    }
    if (c.filas) EXPECT_EQ(r.w.archivos.Contenido(filas), "datos1\tclientes\t1\t1\r\n");
  }
}

// A dump before this one that cannot be kept aside is not written over: the
// new dump is not made.
TEST(Proceder, SiNoSePuedeGuardarElAnteriorNoSeRespalda) {
  Corrida r(Servidor());
  r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\n");
  r.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", "datos1\tclientes\t1\t1\r\n");
  r.w.archivos.Bloquea("C:\\Calverin\\Filas del respaldo.txt");
  r.Pulsa();
  EXPECT_EQ(r.diario, (Diario{"CreaRespalda c:\\mysql\\bin\\", "box Atenci?n"}));
  EXPECT_EQ(r.w.ventana.mensajes.back().texto.rfind(L"No se pudo guardar aparte el respaldo anterior "
                                                    L"(C:\\Calverin\\RespaldoQMV.sql): ",
                                                    0),
            0u);
  EXPECT_EQ(r.Ini(L"Proceso actual"), L"0");
}

// Once the old server is gone, its verified dump is the data: step 0 asks
// before dumping again. No (the default) goes on with that dump, without
// verifying it again; Yes keeps it aside and dumps.
TEST(Proceder, SinElServidorViejoElPaso0Pregunta) {
  struct Caso {
    const char* nombre;
    bool automatico;
    std::deque<bool> respuestas;
    Diario diario;
  };
  const Caso casos[] = {
      {"automatic, No: on with the verified dump", true, {false},
       {"box Atenci?n", "save 1", "save 2", "save 3", "save 4"}},
      {"automatic, Yes: a new dump", true, {true},
       {"box Atenci?n", "CreaRespalda c:\\mysql\\bin\\", kRespalda, "save 1", "VerificaRespaldo", "save 2"}},
      {"manual, No", false, {false}, {"box Atenci?n", "del autostart", "del autostart", "del autostart",
                                      "del autostart", "del autostart", "box Fin"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = SinDesinstaladores(L"0");
    m.automatico = c.automatico;
    Corrida r(m);
    if (!c.automatico) r.MarcaSolo({0, 1});
    r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\nverificado\r\n");
    r.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", "datos1\tclientes\t1\t1\r\n");
    r.w.ventana.respuestas = c.respuestas;
    r.Pulsa();
    Diario principio(r.diario.begin(), r.diario.begin() + std::min(r.diario.size(), c.diario.size()));
    EXPECT_EQ(principio, c.diario);
    const auto& caja = r.w.ventana.mensajes.at(0);
    EXPECT_TRUE(caja.pregunta);
    EXPECT_NE(caja.texto.find(L"\u00bfHacer un respaldo nuevo?"), std::wstring::npos);
    EXPECT_NE(caja.texto.find(L"C:\\Calverin\\RespaldoQMV.sql"), std::wstring::npos);
    if (c.respuestas.front()) {
      EXPECT_EQ(r.w.archivos.Contenido("C:\\Calverin\\RespaldoQMV 20261216-090507.sql"),
                "-- MySQL dump 9.10\r\nverificado\r\n");
    } else {
      EXPECT_EQ(r.w.archivos.Contenido("C:\\Calverin\\RespaldoQMV.sql"), "-- MySQL dump 9.10\r\nverificado\r\n");
      EXPECT_TRUE(r.w.archivos.Existe("C:\\Calverin\\Filas del respaldo.txt"));
    }
  }
  // With the old server still installed nothing is asked.
  Corrida r(Servidor());
  r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\n");
  r.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", "datos1\tclientes\t1\t1\r\n");
  r.Pulsa();
  EXPECT_EQ(r.diario.at(0), "CreaRespalda c:\\mysql\\bin\\");
}

// A restore that did not bring every row back stops the run at step 8: not
// ticked, not passed, root not opened, the password forgotten all the same;
// unless the user, told, chooses to go on with the known differences: then
// the step is passed (the flag cleared, the report kept) and root opened.
TEST(Proceder, UnaRestauracionIncompletaDetieneLaCorrida) {
  for (bool automatico : {true, false}) {
    for (bool sigue : {false, true}) {
      SCOPED_TRACE(std::string(automatico ? "automatic" : "manual") + (sigue ? ", Yes" : ", No"));
      Maquina m = Servidor(L"8");
      m.automatico = automatico;
      Corrida r(m);
      if (!automatico) r.MarcaSolo({8, 9});
      r.acciones.restauracionCompleta = false;
      r.w.ventana.respuestas = {sigue};
      r.Pulsa();
      Diario esperado = {"CreaRestaura", "ask password", "del autostart", kRestaura, kComprueba,
                         "box Errores detectados"};
      if (!automatico) {
        esperado = {"del autostart", "del autostart", "del autostart", "CreaRestaura", "ask password",
                    kRestaura, kComprueba, "box Errores detectados"};
      }
      if (sigue) esperado.push_back(kHabilita);
      Diario visto(r.diario.begin(), r.diario.begin() + std::min(r.diario.size(), esperado.size()));
      EXPECT_EQ(visto, esperado);
      ASSERT_FALSE(r.w.ventana.mensajes.empty());
      const auto& caja = r.w.ventana.mensajes.at(0);
      EXPECT_EQ(caja.texto,
                L"La restauraci\u00f3n no trajo al servidor nuevo todas las filas del respaldo con sus valores. Puede revisar las "
                L"diferencias en el archivo\r\nC:\\Calverin\\Errores de la restauraci\u00f3n.txt\r\nEl respaldo y la "
                L"carpeta de datos del servidor anterior siguen intactos.\r\n\r\n\u00bfSeguir de todos modos con "
                L"estas diferencias? S\u00ed: el paso se da por hecho, se abre root y se sigue. No: el proceso se "
                L"detiene.");
      EXPECT_TRUE(caja.pregunta);
      EXPECT_EQ(caja.estilo, platform::kMB_ICONERROR);
      EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), sigue ? L"N" : L"S");
      if (automatico) EXPECT_EQ(r.Ini(L"Proceso actual"), sigue ? L"9" : L"8");
      if (automatico) EXPECT_EQ(r.w.ventana.Marca(chkUnistal(8)), sigue ? 1 : 0);
      EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), "RestauraCarpetas"), sigue ? 1 : 0);
      EXPECT_TRUE(r.form.HashClaveRoot.empty());
      EXPECT_FALSE(r.form.HayClaveRoot);
    }
  }
}

// Root's password, asked for as step 8 starts: the dialog again on an empty
// or mismatched answer; a refusal lets the restore run and leaves root
// closed; the form keeps only the server's hash of it, which alone reaches
// the root access (it is passed the form's member).
TEST(Proceder, LaClaveDeRootSePideAlEmpezarElPaso8) {
  using R = fakes::FakeVentana::RespuestaClave;
  struct Caso {
    const char* nombre;
    bool automatico;
    std::vector<R> respuestas;
    Diario diario;  // the dialog, boxes, restore and root access, in order
  };
  // The server's hash of Zq'9\x"" (MariaDB's PASSWORD()).
  const std::string kH = "HabilitaRootRemoto *DEEAE640DE00B08CEB055398CBFA0137E896C81E C:\\Calverin\\Calverin.ini";
  const Caso casos[] = {
      {"accepted at once", true, {{true, L"Zq'9\\x\"\"", L"Zq'9\\x\"\""}},
       {"ask password", kRestaura, kH, "box Fin"}},
      {"empty, then mismatched, then accepted", true,
       {{true, L"", L""}, {true, L"Zq'9", L"Zq'8"}, {true, L"Zq'9\\x\"\"", L"Zq'9\\x\"\""}},
       {"ask password", "box Atenci?n", "ask password", "box Atenci?n", "ask password", kRestaura, kH, "box Fin"}},
      {"a confirmation alone is empty too", true, {{true, L"", L"Zq"}, {false, L"", L""}},
       {"ask password", "box Atenci?n", "ask password", "box Atenci?n", kRestaura, "box Fin"}},
      {"cancelled: the restore runs, root stays closed", true, {{false, L"", L""}},
       {"ask password", "box Atenci?n", kRestaura, "box Fin"}},
      {"manual pass of step 8", false, {{true, L"Zq'9\\x\"\"", L"Zq'9\\x\"\""}},
       {"ask password", kRestaura, kH, "box Fin"}},
      // The code page cannot carry it: it would reach the server as "?".
      {"a character outside the code page, then accepted", true,
       {{true, L"Zq\u03A9", L"Zq\u03A9"}, {true, L"Zq'9\\x\"\"", L"Zq'9\\x\"\""}},
       {"ask password", "box Atenci?n", "ask password", kRestaura, kH, "box Fin"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = Servidor(L"8");
    m.automatico = c.automatico;
    Corrida r(m);
    if (!c.automatico) r.MarcaSolo({8});
    r.w.ventana.respuestasClave.assign(c.respuestas.begin(), c.respuestas.end());
    r.Pulsa();
    Diario visto;
    for (const auto& d : r.diario) {
      if (d == "ask password" || d.rfind("box", 0) == 0 || d == kRestaura || d.rfind("Habilita", 0) == 0) {
        visto.push_back(d);
      }
    }
    EXPECT_EQ(visto, c.diario);
    EXPECT_TRUE(r.w.ventana.respuestasClave.empty()) << "every answer was asked for";
    // Never kept: not in the settings, the registry, a file or a box.
    for (const std::string secreto : {"Zq'9\\x", "Zq'8"}) {
      EXPECT_FALSE(r.perfil.Guarda(secreto));
      EXPECT_FALSE(r.registro.Guarda(secreto));
      EXPECT_FALSE(r.w.archivos.Guarda(secreto));
      for (const auto& b : r.w.ventana.mensajes) EXPECT_EQ(Ascii(b.texto).find("Zq"), std::string::npos);
    }
    EXPECT_TRUE(r.form.HashClaveRoot.empty()) << "wiped once used";
    EXPECT_FALSE(r.form.HayClaveRoot);
    for (const auto& b : r.w.ventana.mensajes) {
      if (b.texto.find(L"p\u00e1gina de c\u00f3digos") != std::wstring::npos) {
        EXPECT_EQ(b.texto, L"La contrase\u00f1a tiene caracteres que este equipo no puede enviar al servidor tal "
                           L"como se escriben (fuera de su p\u00e1gina de c\u00f3digos). Escriba otra contrase\u00f1a.");
      }
    }
  }
}

TEST(Proceder, ElAvisoDeClaveCanceladaDiceComoHacerloDespues) {
  Corrida r(Servidor(L"8"));
  r.w.ventana.respuestasClave.clear();
  r.Pulsa();
  ASSERT_GE(r.w.ventana.mensajes.size(), 1u);
  const auto& aviso = r.w.ventana.mensajes[0];
  EXPECT_EQ(aviso.titulo, L"Atención");
  EXPECT_EQ(aviso.estilo, platform::kMB_ICONEXCLAMATION);
  EXPECT_NE(aviso.texto.find(L"root no podrá conectarse"), std::wstring::npos);
  EXPECT_NE(aviso.texto.find(L"repita el paso \"Restaurar bases de datos\" (el respaldo no se restaura de nuevo). " +
                            ExplicaPasoManual(8, true, r.form.ArchivoIni)),
            std::wstring::npos);
}

TEST(Proceder, SinPaso8NoSePideLaClave) {
  Maquina m = Servidor(L"8");
  m.automatico = false;
  Corrida r(m);
  r.MarcaSolo({9});
  r.Pulsa();
  EXPECT_EQ(r.w.ventana.dialogosClave, 0);
}

TEST(BitacoraDeLaCorrida, LasLineasDeUnaCorrida) {
  struct Caso {
    const char* nombre;
    Maquina maquina;
    std::function<void(Corrida&)> prepara;
    std::vector<std::wstring> lineas;
  };
  Maquina manual = Servidor(L"3");
  manual.automatico = false;
  Maquina fallaDesinstalar = Servidor(L"3");
  fallaDesinstalar.codigoDesinstalarServidor = 1603;
  const Caso casos[] = {
      {"server, the whole run with the token", Servidor(L"0", L"XEVO"), [](Corrida&) {}, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 0. Argumentos: XEVO",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 0",
           L"Paso 0 (Respaldar base de datos): inicio",
           L"Se ejecuta: \"C:\\Calverin\\respalda.bat\"",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: \"C:\\Calverin\\respalda.bat\"",
           L"Paso 0 (Respaldar base de datos): fin",
           L"Paso 1 (Verificar respaldo): inicio",
           L"Paso 1 (Verificar respaldo): fin",
           L"Paso 2 (Desinstalar MyODBC 3.51.06): inicio",
           L"Se ejecuta: C:\\WINDOWS\\unins-odbc.exe",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: C:\\WINDOWS\\unins-odbc.exe",
           L"Paso 2 (Desinstalar MyODBC 3.51.06): fin",
           L"Paso 3 (Desinstalar MySQL 4.0.16): inicio",
           L"Se ejecuta: C:\\mysql\\unins-mysql.exe",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: C:\\mysql\\unins-mysql.exe",
           L"Paso 3 (Desinstalar MySQL 4.0.16): fin",
           L"Paso 4 (Reiniciar Windows): inicio",
           L"Paso 4 (Reiniciar Windows): fin",
           L"Paso 5 (Instalar MySQL 5.1): inicio",
           L"Se abre: Instalacion.htm",
           L"Se abre: mysql-essential-5.1.48-win32.msi",
           L"Ventana del instalador vista: \"MySQL Server 5.1 - Setup Wizard\"",
           L"Ventana del instalador cerrada: \"MySQL Server 5.1 - Setup Wizard\"",
           L"Ventana del instalador vista: \"MySQL Server Instance Configuration Wizard\"",
           L"Ventana del instalador cerrada: \"MySQL Server Instance Configuration Wizard\"",
           L"Paso 5 (Instalar MySQL 5.1): fin",
           L"Paso 6 (MySQL Administrator): inicio",
           L"Se abre: mysql-administrator-1.1.9-win.msi",
           L"Ventana del instalador vista: \"MySQL Administrator 1.1 - Setup Wizard\"",
           L"Ventana del instalador cerrada: \"MySQL Administrator 1.1 - Setup Wizard\"",
           L"Paso 6 (MySQL Administrator): fin",
           L"Paso 7 (Instalar MyODBC 3.51.27): inicio",
           L"Se abre: mysql-connector-odbc-3.51.27-win32.msi",
           L"Ventana del instalador vista: \"MySQL Connector/ODBC 3.51 - Setup Wizard\"",
           L"Ventana del instalador cerrada: \"MySQL Connector/ODBC 3.51 - Setup Wizard\"",
           L"Paso 7 (Instalar MyODBC 3.51.27): fin",
           L"Paso 8 (Restaurar bases de datos): inicio",
           L"El servidor nuevo antes de restaurar: no tiene filas de las tablas del respaldo",
           L"Di\u00e1logo \"Contrase\u00f1a de root\": se pide la contrase\u00f1a de root para los otros equipos",
           L"Respuesta a \"Contrase\u00f1a de root\": Aceptar (la contrase\u00f1a no se anota)",
           L"Se ejecuta: \"C:\\Calverin\\restaura.bat\"",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: \"C:\\Calverin\\restaura.bat\"",
           L"Paso 8 (Restaurar bases de datos): fin",
           L"Paso 9 (Restaurar carpetas de reportes/im\u00e1genes): inicio",
           L"Paso 9 (Restaurar carpetas de reportes/im\u00e1genes): fin",
           L"Mensaje \"Fin\" (advertencia): Proceso terminado",
           L"Respuesta a \"Fin\": Aceptar",
           L"Fin del programa",
       }},
      {"verification errors stop the run", Servidor(L"1"), [](Corrida& r) { r.acciones.verificacionOk = false; }, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 1.",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 1",
           L"Paso 1 (Verificar respaldo): inicio",
           L"Mensaje \"Errores detectados\" (error): Hay inconsistencias en el respaldo. Puede revisarlas en el archivo",
           L"Respuesta a \"Errores detectados\": Aceptar",
           L"Paso 1 (Verificar respaldo): detenido",
       }},
      {"an uninstaller's exit code, then the restart", fallaDesinstalar, [](Corrida&) {}, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 3.",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 3",
           L"Paso 3 (Desinstalar MySQL 4.0.16): inicio",
           L"Se ejecuta: C:\\mysql\\unins-mysql.exe",
           L"Termin\u00f3 con el c\u00f3digo de salida 1603: C:\\mysql\\unins-mysql.exe",
           L"Paso 3 (Desinstalar MySQL 4.0.16): fin",
           L"Paso 4 (Reiniciar Windows): inicio",
           L"Paso 4 (Reiniciar Windows): fin; el programa sigue en el paso 5 cuando Windows vuelva a iniciarse",
           L"Se pide a Windows que se reinicie (sin esperar a los otros programas)",
       }},
      {"a restore with differences, passed", Servidor(L"8"),
       [](Corrida& r) {
         r.acciones.restauracionCompleta = false;
         r.w.ventana.respuestas = {true};
       },
       {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 8.",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 8",
           L"Paso 8 (Restaurar bases de datos): inicio",
           L"El servidor nuevo antes de restaurar: no tiene filas de las tablas del respaldo",
           L"Di\u00e1logo \"Contrase\u00f1a de root\": se pide la contrase\u00f1a de root para los otros equipos",
           L"Respuesta a \"Contrase\u00f1a de root\": Aceptar (la contrase\u00f1a no se anota)",
           L"Se ejecuta: \"C:\\Calverin\\restaura.bat\"",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: \"C:\\Calverin\\restaura.bat\"",
           L"Pregunta \"Errores detectados\" (error): La restauraci\u00f3n no trajo al servidor nuevo todas las filas del respaldo con sus valores. Puede revisar las diferencias en el archivo",
           L"Respuesta a \"Errores detectados\": S\u00ed",
           L"Paso 8 (Restaurar bases de datos): fin",
           L"Paso 9 (Restaurar carpetas de reportes/im\u00e1genes): inicio",
           L"Paso 9 (Restaurar carpetas de reportes/im\u00e1genes): fin",
           L"Mensaje \"Fin\" (advertencia): Proceso terminado",
           L"Respuesta a \"Fin\": Aceptar",
           L"Fin del programa",
       }},
      {"installers that never show their window: the tool's goes on, the driver's stops", Servidor(L"6", L"XEVO"),
       [](Corrida& r) { r.procesos.instaladoresMudos = true; }, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 6. Argumentos: XEVO",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 6",
           L"Paso 6 (MySQL Administrator): inicio",
           L"Se abre: mysql-administrator-1.1.9-win.msi",
           L"La ventana del instalador \"MySQL Administrator 1.1 - Setup Wizard\" no apareci\u00f3 en 45 segundos",
           L"Mensaje \"Atenci\u00f3n\" (advertencia): La herramienta de administraci\u00f3n (MySQL Administrator) no se instal\u00f3: su instalador no mostr\u00f3 su ventana \"MySQL Administrator 1.1 - Setup Wizard\" en 45 segundos.",
           L"Respuesta a \"Atenci\u00f3n\": Aceptar",
           L"Paso 6 (MySQL Administrator): fin",
           L"Paso 7 (Instalar MyODBC 3.51.27): inicio",
           L"Se abre: mysql-connector-odbc-3.51.27-win32.msi",
           L"La ventana del instalador \"MySQL Connector/ODBC 3.51 - Setup Wizard\" no apareci\u00f3 en 45 segundos",
           L"Mensaje \"Atenci\u00f3n\" (error): El instalador 'mysql-connector-odbc-3.51.27-win32.msi' no mostr\u00f3 su ventana \"MySQL Connector/ODBC 3.51 - Setup Wizard\" en 45 segundos. Compruebe que se puede instalar en este equipo y pulse Iniciar para repetir este paso.",
           L"Respuesta a \"Atenci\u00f3n\": Aceptar",
           L"Paso 7 (Instalar MyODBC 3.51.27): detenido",
       }},
      {"a manual pass", manual, [](Corrida& r) { r.MarcaSolo({2, 9}); }, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: MANUAL. Paso actual: 3.",
           L"Se puls\u00f3 Iniciar: pasada manual de los pasos marcados: 2, 9",
           L"Paso 2 (Desinstalar MyODBC 3.51.06): inicio (pasada manual)",
           L"Se ejecuta: C:\\WINDOWS\\unins-odbc.exe",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: C:\\WINDOWS\\unins-odbc.exe",
           L"Paso 2 (Desinstalar MyODBC 3.51.06): fin",
           L"Paso 9 (Restaurar carpetas de reportes/im\u00e1genes): inicio (pasada manual)",
           L"Paso 9 (Restaurar carpetas de reportes/im\u00e1genes): fin",
           L"Mensaje \"Fin\" (advertencia): Proceso terminado",
           L"Respuesta a \"Fin\": Aceptar",
       }},
      {"a terminal", Terminal(), [](Corrida&) {}, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: TERMINAL. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 0.",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 0",
           L"Paso 2 (Desinstalar MyODBC 3.51.06): inicio",
           L"Se ejecuta: C:\\WINDOWS\\unins-odbc.exe",
           L"Termin\u00f3 con el c\u00f3digo de salida 0: C:\\WINDOWS\\unins-odbc.exe",
           L"Paso 2 (Desinstalar MyODBC 3.51.06): fin",
           L"Paso 7 (Instalar MyODBC 3.51.27): inicio",
           L"Se abre: mysql-connector-odbc-3.51.27-win32.msi",
           L"Ventana del instalador vista: \"MySQL Connector/ODBC 3.51 - Setup Wizard\"",
           L"Ventana del instalador cerrada: \"MySQL Connector/ODBC 3.51 - Setup Wizard\"",
           L"Paso 7 (Instalar MyODBC 3.51.27): fin",
           L"Mensaje \"Fin\" (advertencia): Proceso terminado",
           L"Respuesta a \"Fin\": Aceptar",
           L"Fin del programa",
       }},
      {"files missing: nothing runs", Servidor(L"7"),
       [](Corrida& r) { r.w.archivos.DeleteFileA("C:\\Calverin\\mysql-connector-odbc-3.51.27-win32.msi"); }, {
           L"=== Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci\u00f3n: AUTOM\u00c1TICA. Paso actual: 7.",
           L"Se puls\u00f3 Iniciar: corrida autom\u00e1tica desde el paso 7",
           L"Mensaje \"Atenci\u00f3n\" (error): Faltan en la carpeta del programa (C:\\Calverin\\) estos archivos, que la actualizaci\u00f3n necesita:",
           L"Respuesta a \"Atenci\u00f3n\": Aceptar",
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(c.maquina);
    c.prepara(r);
    r.Pulsa();
    const auto lineas = LineasBitacora(r.w.archivos);
    EXPECT_EQ(lineas, c.lineas) << Lineas(lineas);
  }
}

// Two runs of the program on one machine, before and after the restart: the
// second's lines follow the first's in the same file, and each step's start
// and end carry the local time they happened at (the dump and the restore
// take five minutes, each uninstaller two, Windows three to restart).
TEST(BitacoraDeLaCorrida, DosCorridasAntesYDespuesDelReinicio) {
  Maquina m = Servidor();
  m.duracionScripts = 5 * 60000;
  m.duracionDesinstalar = 2 * 60000;
  Corrida r(m);
  r.Pulsa();
  ASSERT_EQ(r.reinicio.reinicios, 1);
  const std::string primera = r.w.archivos.Contenido(kBitacora);

  r.w.reloj.Avanza(3 * 60000);
  frmCalverin despues;
  despues.acciones = &r.acciones;
  r.w.ventana.eventos = &despues;
  r.w.reloj.Conecta(r.w.ventana, despues);
  despues.AlCargar();
  despues.AlActivar();
  try {
    despues.AlPulsarIniciar();
  } catch (const ProgramaTerminado&) {
  }
  const std::string todo = r.w.archivos.Contenido(kBitacora);
  EXPECT_EQ(todo.rfind(primera, 0), 0u) << "the first run's lines stay as they were";

  std::vector<std::string> horas;
  const auto lineas = LineasBitacora(r.w.archivos, &horas);
  std::vector<std::string> pasos;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    if (lineas[i].rfind(L"Paso ", 0) == 0 || lineas[i].rfind(L"===", 0) == 0) {
      pasos.push_back(horas[i] + " " + Ascii(lineas[i]));
    }
  }
  // (the installers' windows come a second after the package opens, and stay
  // two seconds; the new server's second window three seconds later)
  EXPECT_EQ(pasos, (std::vector<std::string>{
                       "09:05:07 === Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci?n: AUTOM?TICA. "
                       "Paso actual: 0.",
                       "09:05:07 Paso 0 (Respaldar base de datos): inicio",
                       "09:10:07 Paso 0 (Respaldar base de datos): fin",
                       "09:10:07 Paso 1 (Verificar respaldo): inicio",
                       "09:10:07 Paso 1 (Verificar respaldo): fin",
                       "09:10:07 Paso 2 (Desinstalar MyODBC 3.51.06): inicio",
                       "09:12:07 Paso 2 (Desinstalar MyODBC 3.51.06): fin",
                       "09:12:07 Paso 3 (Desinstalar MySQL 4.0.16): inicio",
                       "09:14:07 Paso 3 (Desinstalar MySQL 4.0.16): fin",
                       "09:14:07 Paso 4 (Reiniciar Windows): inicio",
                       "09:14:07 Paso 4 (Reiniciar Windows): fin; el programa sigue en el paso 5 cuando Windows vuelva "
                       "a iniciarse",
                       "09:17:07 === Calverin 1.0.0: inicio en C:\\Calverin. Equipo: SERVIDOR. Ejecuci?n: AUTOM?TICA. "
                       "Paso actual: 5.",
                       "09:17:07 Paso 5 (Instalar MySQL 5.1): inicio",
                       "09:17:13 Paso 5 (Instalar MySQL 5.1): fin",
                       "09:17:13 Paso 6 (MySQL Administrator): inicio",
                       "09:17:16 Paso 6 (MySQL Administrator): fin",
                       "09:17:16 Paso 7 (Instalar MyODBC 3.51.27): inicio",
                       "09:17:19 Paso 7 (Instalar MyODBC 3.51.27): fin",
                       "09:17:19 Paso 8 (Restaurar bases de datos): inicio",
                       "09:22:19 Paso 8 (Restaurar bases de datos): fin",
                       "09:22:19 Paso 9 (Restaurar carpetas de reportes/im?genes): inicio",
                       "09:22:19 Paso 9 (Restaurar carpetas de reportes/im?genes): fin",
                   }));
  int inicios = 0, fines = 0;
  for (int paso = 0; paso <= 9; ++paso) {
    const std::wstring p = L"Paso " + std::to_wstring(paso) + L" (";
    for (const auto& l : lineas) {
      if (l.rfind(p, 0) != 0) continue;
      inicios += l.find(L"): inicio") != std::wstring::npos;
      fines += l.find(L"): fin") != std::wstring::npos;
    }
  }
  EXPECT_EQ(inicios, 10);
  EXPECT_EQ(fines, 10);
}

// Root's password, typed at step 8, never reaches the log, nor the server's
// hash of it that the program keeps: not when the server quotes the hash in
// an error (the program's own root access over the server), not even when a
// box shows it as it is; and it is no longer looked for once forgotten.
TEST(BitacoraDeLaCorrida, LaClaveDeRootNuncaLlegaALaBitacora) {
  struct RootReal : AccionesAnotadas {
    using AccionesAnotadas::AccionesAnotadas;
    bool descuidado = false;  // a box that shows the hash as it is
    void HabilitaRootRemoto(const std::wstring& archivoIni, const std::wstring& hashClave) override {
      AccionesAnotadas::HabilitaRootRemoto(archivoIni, hashClave);
      if (descuidado) {
        platform::Sistema().ventana->MuestraMensaje(L"La clave es " + hashClave + L" y nada m\u00e1s",
                                                    platform::kMB_ICONERROR, L"ERROR");
      }
      calverin::HabilitaRootRemoto(archivoIni, hashClave);
    }
  };
  const std::wstring clave = L"Zq'9\\x\u00e9";
  // What the statements carry: the server's hash of it (MariaDB's PASSWORD()).
  const std::string hash = "*4E87A09D1B1A0805AAB6D5665329D0BF54997F24";
  for (bool descuidado : {false, true}) {
    SCOPED_TRACE(descuidado ? "a box that shows it" : "a server error that quotes it");
    Corrida r(Servidor(L"8"));
    RootReal acciones(r.diario);
    acciones.descuidado = descuidado;
    r.form.acciones = &acciones;
    r.w.ventana.respuestasClave = {{true, clave, clave}};
    r.w.baseDatos.otrasSentencias = {"Flush privileges"};
    r.w.baseDatos.Falla(fakes::FakeBaseDatos::Llamada::ExecDirect,
                        {"08S01", 2013, "Lost connection during 'GRANT ... IDENTIFIED BY PASSWORD '" + hash + "'' near " + hash},
                        "mysql", "GRANT");
    r.Pulsa();
    const auto lineas = LineasBitacora(r.w.archivos);
    EXPECT_FALSE(r.w.archivos.Guarda("Zq'9")) << Lineas(lineas);
    EXPECT_FALSE(r.w.archivos.Guarda("Zq\\'9")) << Lineas(lineas);
    EXPECT_FALSE(r.w.archivos.Guarda(hash.substr(1))) << Lineas(lineas);
    const auto error = std::find_if(lineas.begin(), lineas.end(), [](const std::wstring& l) {
      return l.rfind(L"Mensaje \"ERROR\" (error): Error ", 0) == 0 && l.find(L"Lost connection") != std::wstring::npos;
    });
    ASSERT_NE(error, lineas.end()) << Lineas(lineas);
    EXPECT_NE(error->find(L"IDENTIFIED BY PASSWORD '********'' near ********"), std::wstring::npos) << Ascii(*error);
    if (descuidado) {
      EXPECT_NE(std::find(lineas.begin(), lineas.end(), L"Mensaje \"ERROR\" (error): La clave es ******** y nada m\u00e1s"),
                lineas.end())
          << Lineas(lineas);
    }
    EXPECT_EQ(lineas.back(), L"Fin del programa");
  }
  // Once the run has forgotten the hash, the log no longer hides it.
  fakes::FakePlataforma w;
  w.archivos.PonCarpeta("C:\\Calverin");
  AnotaBitacora(std::wstring(hash.begin(), hash.end()));
  EXPECT_TRUE(w.archivos.Guarda(hash));
}

// A log that cannot be written changes nothing of the run: the same steps,
// commands, boxes, settings and files as a run whose log is written, only
// without the log.
TEST(BitacoraDeLaCorrida, UnaBitacoraQueNoSePuedeEscribirNoCambiaNada) {
  using Op = fakes::FakeArchivos::Operacion;
  struct Caso {
    const char* nombre;
    std::function<void(Corrida&)> estropea;
  };
  const Caso casos[] = {
      {"no rights", [](Corrida& r) { r.w.archivos.Falla(Op::Abrir, kBitacora, platform::kERROR_ACCESS_DENIED); }},
      {"held by another program", [](Corrida& r) { r.w.archivos.PonArchivo(kBitacora, ""); r.w.archivos.Bloquea(kBitacora); }},
      {"read-only", [](Corrida& r) {
         r.w.archivos.PonArchivo(kBitacora, "");
         r.w.archivos.PonAtributos(kBitacora, fakes::FakeArchivos::kSoloLectura);
       }},
      {"every write fails", [](Corrida& r) { r.w.archivos.Falla(Op::Escribir, kBitacora, platform::kERROR_CRC); }},
  };
  struct Vista {
    Diario diario;
    std::vector<std::wstring> cajas;
    std::wstring paso;
    std::string marcas;
    bool arranque;
    std::vector<std::string> nombres;
    std::int64_t reloj;
  };
  auto corre = [](const std::function<void(Corrida&)>& estropea) {
    Corrida r(Servidor(L"0", L"XEVO"));
    r.w.archivos.PonArchivo("C:\\Calverin\\Calverin.log", "");
    if (estropea) estropea(r);
    r.acciones.restauracionCompleta = false;
    r.w.ventana.respuestas = {true};
    r.Pulsa();
    Vista v{r.diario, {}, r.Ini(L"Proceso actual"), r.Marcas(), r.Arranque(), r.w.archivos.Nombres("C:\\Calverin"),
            r.w.reloj.Ahora()};
    for (const auto& b : r.w.ventana.mensajes) v.cajas.push_back(b.titulo + L": " + b.texto);
    EXPECT_EQ(r.w.archivos.ArchivosAbiertos(), 0);
    EXPECT_EQ(Numerados().Abiertos(), 0);
    return std::make_pair(v, r.w.archivos.Contenido(kBitacora));
  };
  const auto [normal, escrita] = corre({});
  ASSERT_NE(escrita, "") << "the run's log is written when it can be";
  ASSERT_EQ(normal.diario.back(), "end");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto [vista, bitacora] = corre(c.estropea);
    EXPECT_EQ(bitacora, "");
    EXPECT_EQ(vista.diario, normal.diario);
    EXPECT_EQ(vista.cajas, normal.cajas);
    EXPECT_EQ(vista.paso, normal.paso);
    EXPECT_EQ(vista.marcas, normal.marcas);
    EXPECT_EQ(vista.arranque, normal.arranque);
    EXPECT_EQ(vista.nombres, normal.nombres);
    EXPECT_EQ(vista.reloj, normal.reloj);
  }
}

// Step 8 never reaches "Fin" past a restore nobody checked: with every row
// there, the check runs unless a check of ours passed ("N"); rows from
// elsewhere (no mark S) are left alone only when the user says so, and the
// "Fin" box then says the dump was neither restored nor checked.
TEST(Proceder, ElPaso8NoLlegaAlFinSinComprobar) {
  using E = EstadoRestauracion;
  const std::wstring kSinRestaurar =
      L"El respaldo no se restaur\u00f3 en el servidor nuevo (las bases de datos datos1, datos2 ya ten\u00edan filas y "
      L"se dejaron como estaban), y sus datos no se comprobaron.";
  struct Caso {
    const char* nombre;
    E estado;
    const wchar_t* marca;  // before the press
    bool automatico;
    bool completa;               // the check's answer
    std::deque<bool> respuestas;  // to the Yes/No boxes
    Diario diario;               // up to the box "Fin" or the stop
    const wchar_t* marcaDespues;
    std::wstring pendiente;  // the Fin box's line; none: no Fin box
  };
  const Caso casos[] = {
      {"every row there, ended during the check: checked now", E::Completa, L"S", true, true, {},
       {"CreaRestaura", "ask password", "del autostart", kComprueba, kHabilita, "save 9", "RestauraCarpetas", "del autostart",
        "box Fin"},
       L"N", L""},
      {"every row there, differences answered No before: checked again, No again", E::Completa, L"S", true, false,
       {false}, {"CreaRestaura", "ask password", "del autostart", kComprueba, "box Errores detectados"}, L"S",
       L"-"},
      {"every row there, never checked, manual: differences passed with Yes", E::Completa, L"", false, false, {true},
       {"del autostart", "del autostart", "del autostart", "CreaRestaura", "ask password", kComprueba,
        "box Errores detectados", kHabilita, "del autostart", "RestauraCarpetas", "del autostart", "box Fin"},
       L"N", L""},
      {"rows from elsewhere, automatic, Yes: on without the restore", E::Parcial, L"", true, true, {true},
       {"CreaRestaura", "box Atenci?n", "ask password", "del autostart", kHabilita, "save 9", "RestauraCarpetas",
        "del autostart", "box Fin"},
       L"", kSinRestaurar},
      {"rows from elsewhere, manual, Yes: on without the restore", E::Parcial, L"N", false, true, {true},
       {"del autostart", "del autostart", "del autostart", "CreaRestaura", "box Atenci?n", "ask password", kHabilita,
        "del autostart", "RestauraCarpetas", "del autostart", "box Fin"},
       L"N", kSinRestaurar},
      {"rows from elsewhere, manual, No: stop, nothing done", E::Parcial, L"N", false, true, {false},
       {"del autostart", "del autostart", "del autostart", "CreaRestaura", "box Atenci?n"}, L"N", L"-"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(ServidorEnPaso8(c.automatico));
    if (!c.automatico) r.MarcaSolo({8, 9});
    r.MarcaRestauracion(c.marca);
    r.diario.clear();
    r.acciones.estadoRestauracion = c.estado;
    r.acciones.restauracionCompleta = c.completa;
    r.w.ventana.respuestas = c.respuestas;
    r.Pulsa();
    EXPECT_EQ(DiarioHasta(r.diario, "box Fin"), c.diario);
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kRestaura), 0) << "every row there, or rows of others";
    EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), c.marcaDespues);
    if (c.pendiente == L"-") {
      EXPECT_EQ(r.w.ventana.mensajes.back().titulo == L"Fin", false);
      if (c.automatico) EXPECT_EQ(r.Ini(L"Proceso actual"), L"8");
    } else {
      ASSERT_FALSE(r.w.ventana.mensajes.empty());
      EXPECT_EQ(r.w.ventana.mensajes.back().texto,
                c.pendiente.empty() ? std::wstring(L"Proceso terminado")
                                    : L"Proceso terminado, con lo que sigue sin hacer o sin comprobar:\r\n  - " + c.pendiente);
    }
    EXPECT_TRUE(r.form.HashClaveRoot.empty());
  }
}

// "No" to the differences leaves the restore unchecked: the next press checks
// again (without restoring), and a pass clears the mark.
TEST(Proceder, TrasUnNoALasDiferenciasLaPulsacionSiguienteCompruebaOtraVez) {
  Corrida r(Servidor(L"8"));
  r.acciones.restauracionCompleta = false;
  r.w.ventana.respuestas = {false};
  r.Pulsa();
  EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), L"S");
  EXPECT_EQ(r.Ini(L"Proceso actual"), L"8");
  // The restore left every row: only the values differed.
  r.acciones.estadoRestauracion = EstadoRestauracion::Completa;
  r.acciones.restauracionCompleta = true;
  r.diario.clear();
  r.Pulsa();
  EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kComprueba), 1);
  EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kRestaura), 0);
  EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), L"N");
  EXPECT_EQ(r.Ini(L"Proceso actual"), L"9");
  EXPECT_EQ(r.w.ventana.mensajes.back().titulo, L"Fin");
}

// The question for rows that no restore of ours left: the databases named,
// left as they are, and No (the default) changes nothing.
TEST(Proceder, LaPreguntaPorFilasAjenasNombraLasBases) {
  for (bool automatico : {true, false}) {
    SCOPED_TRACE(automatico ? "automatic" : "manual");
    Corrida r(ServidorEnPaso8(automatico));
    if (!automatico) r.MarcaSolo({8});
    r.acciones.estadoRestauracion = EstadoRestauracion::Parcial;
    r.w.ventana.respuestas = {false};
    r.Pulsa();
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    const auto& caja = r.w.ventana.mensajes[0];
    EXPECT_EQ(caja.texto,
              L"Estas bases de datos del respaldo ya tienen filas en el servidor nuevo, que no dej\u00f3 una "
              L"restauraci\u00f3n de este programa:\r\n    datos1\r\n    datos2\r\nSe dejan como est\u00e1n: para no "
              L"mezclar sus datos con los del respaldo, no se borran ni se restaura nada sobre ellas.\r\n\r\n\u00bfSeguir "
              L"SIN restaurar el respaldo? S\u00ed: el respaldo no se restaura y sus datos no se comprueban; se abre "
              L"root y se sigue. No: el proceso se detiene sin cambiar nada.");
    EXPECT_TRUE(caja.pregunta);
    EXPECT_EQ(caja.estilo, platform::kMB_ICONEXCLAMATION);
    EXPECT_EQ(r.w.ventana.dialogosClave, 0);
    EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), L"");
    EXPECT_EQ(r.Ini(L"Proceso actual"), L"8");
    for (const auto& d : r.diario) EXPECT_NE(d.rfind("Descarta", 0), 0u) << d;
  }
}

// The mark of a restore under way is written once the checked script runs:
// a script refused (changed after it was written) leaves the mark as it was,
// so that no later press takes the databases for a restore broken off.
TEST(Proceder, UnScriptRechazadoNoMarcaLaRestauracion) {
  for (const wchar_t* marca : {L"", L"N"}) {
    SCOPED_TRACE(marca);
    Corrida r(Servidor(L"8"));
    r.MarcaRestauracion(marca);
    r.acciones.alEscribir = [&](const std::wstring& nombre) {
      if (nombre == L"restaura.bat") {
        r.w.archivos.PonArchivo("C:\\Calverin\\restaura.bat", r.w.archivos.Contenido("C:\\Calverin\\restaura.bat") + "rem\r\n");
      }
    };
    r.Pulsa();
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    EXPECT_NE(r.w.ventana.mensajes[0].texto.find(L"no es el que escribi\u00f3 el programa"), std::wstring::npos);
    EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), marca);
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kComprueba), 0);
  }
}

// A state that cannot be told stops with its cause and the one thing to do:
// the counts, the driver (step 7), the new server not installed (step 5,
// whatever else failed), a server that does not answer (its service), or
// what the server refused; a manual step is named with how manual mode is
// reached. Done, the next press goes on.
TEST(Proceder, LoQueNoDejaSaberElEstadoDiceQueHacer) {
  using C = CausaDesconocida;
  const std::wstring ini = L"C:\\Calverin\\Calverin.ini";
  // (ExplicaPasoManual's sentence, whose words its own test follows)
  const auto enManual = [&](const wchar_t* paso) {
    return L"Para hacerlo en modo manual: cierre el programa; en el archivo " + ini +
           L", secci\u00f3n [Programa], escriba N en el valor 'Proceso autom\u00e1tico'; vuelva a iniciar el programa, "
           L"deje marcado solo el paso \"" + std::wstring(paso) +
           L"\" (quite la marca de los dem\u00e1s) y pulse Iniciar. Despu\u00e9s, para seguir en modo autom\u00e1tico, "
           L"escriba S en ese mismo valor y vuelva a iniciar el programa: sigue en el paso en que qued\u00f3.";
  };
  const std::wstring sinServidor = L"El servidor nuevo no est\u00e1 instalado en este equipo (no tiene la clave del "
                                   L"registro HKEY_LOCAL_MACHINE\\Software\\MySQL AB\\MySQL Server 5.1). ";
  struct Caso {
    const char* nombre;
    C causa;
    bool automatico;
    bool instalado;  // the new server's key in the registry
    std::wstring hacer;
  };
  const Caso casos[] = {
      {"no counts", C::Filas, true, true,
       L"Copie de nuevo en la carpeta del programa el archivo 'C:\\Calverin\\Filas del respaldo.txt' que dej\u00f3 la "
       L"verificaci\u00f3n, junto al respaldo, y pulse Iniciar de nuevo; o, si el servidor anterior sigue instalado: " +
       enManual(L"Verificar respaldo")},
      {"no driver", C::Controlador, true, true,
       L"No est\u00e1 instalado el controlador ODBC 'MySQL ODBC 3.51 Driver' del servidor nuevo. " +
           enManual(L"Instalar MyODBC 3.51.27")},
      {"no driver, manual", C::Controlador, false, true,
       L"No est\u00e1 instalado el controlador ODBC 'MySQL ODBC 3.51 Driver' del servidor nuevo. Deje marcado solo el "
       L"paso \"Instalar MyODBC 3.51.27\" (quite la marca de los dem\u00e1s) y pulse Iniciar. Luego deje marcado solo "
       L"el paso \"Restaurar bases de datos\" y pulse Iniciar de nuevo."},
      {"no driver and no server", C::Controlador, true, false,
       sinServidor + enManual(L"Instalar MySQL 5.1")},
      {"no answer and no server", C::SinRespuesta, true, false,
       sinServidor + enManual(L"Instalar MySQL 5.1")},
      {"no answer", C::SinRespuesta, true, true,
       L"El servidor nuevo no responde: inicie su servicio (Panel de control, Herramientas administrativas, "
       L"Servicios) y pulse Iniciar de nuevo."},
      {"refused: the server answers, installed or not", C::Otra, true, false,
       L"Corrija en el servidor nuevo lo que dice el mensaje (por ejemplo, repare la tabla que nombra) y pulse "
       L"Iniciar de nuevo."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(ServidorEnPaso8(c.automatico));
    if (!c.automatico) r.MarcaSolo({8});
    if (c.instalado) {
      GrabaRegistro(L"Software\\MySQL AB\\MySQL Server 5.1", L"Location", L"C:\\mysql51\\", kHKEY_LOCAL_MACHINE);
    }
    r.acciones.estadoRestauracion = EstadoRestauracion::Desconocido;
    r.acciones.motivoEstado = L"el motivo";
    r.acciones.causaEstado = c.causa;
    r.Pulsa();
    ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
    EXPECT_EQ(r.w.ventana.mensajes[0].texto,
              L"No se pudo saber qu\u00e9 tiene el servidor nuevo de las bases de datos del respaldo: el motivo\r\nNo se "
              L"restaur\u00f3 nada. " + c.hacer + L"\r\nProceso detenido");
    EXPECT_EQ(r.Ini(L"Proceso actual"), L"8");
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kRestaura), 0);
    // The thing done: the state is known, and the next press restores.
    r.acciones.estadoRestauracion = EstadoRestauracion::Ninguna;
    r.diario.clear();
    r.Pulsa();
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kRestaura), 1);
  }
}

// The drop's proof that cannot be told stops with the same advice.
TEST(Proceder, UnaPruebaDeDescarteSinRespuestaDiceQueHacer) {
  Corrida r(Servidor(L"8"));
  GrabaRegistro(L"Software\\MySQL AB\\MySQL Server 5.1", L"Location", L"C:\\mysql51\\", kHKEY_LOCAL_MACHINE);
  r.MarcaRestauracion(L"S");
  r.acciones.estadoRestauracion = EstadoRestauracion::Parcial;
  r.acciones.descarte = {{}, {}, L"no responde", CausaDesconocida::SinRespuesta};
  r.Pulsa();
  ASSERT_EQ(r.w.ventana.mensajes.size(), 1u);
  EXPECT_NE(r.w.ventana.mensajes[0].texto.find(L"no responde\r\nNo se restaur\u00f3 nada. El servidor nuevo no responde: "
                                                L"inicie su servicio"),
            std::wstring::npos)
      << Ascii(r.w.ventana.mensajes[0].texto);
  EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), L"S");
}

// A check that passed stands for the counts it was made against: pressed
// again with every row there, only root opens; once a new verification has
// written other counts (or they are gone), the check runs again.
TEST(Proceder, UnaComprobacionQuePasoValeSoloParaSusFilas) {
  Corrida r(ServidorEnPaso8(false));
  r.MarcaSolo({8});
  const std::string filas = "C:\\Calverin\\Filas del respaldo.txt";
  const std::string titulos = "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\n";
  r.w.archivos.PonArchivo(filas, titulos + "datos1\tclientes\t1500\t1500\r\n");
  r.acciones.estadoRestauracion = EstadoRestauracion::Completa;
  struct Paso {
    const char* que;
    std::function<void()> antes;
    int comprobaciones;
  };
  const Paso pasos[] = {
      {"never checked", [] {}, 1},
      {"checked, the same counts", [] {}, 0},
      {"a new verification's counts",
       [&] { r.w.archivos.PonArchivo(filas, titulos + "datos1\tclientes\t1500\t1501\r\n"); }, 1},
      {"checked, those counts", [] {}, 0},
      {"no counts", [&] { r.w.archivos.DeleteFileA(filas); }, 1},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.que);
    p.antes();
    r.diario.clear();
    r.w.ventana.respuestasClave = {{true, L"s3creta", L"s3creta"}};
    r.Pulsa();
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kComprueba), p.comprobaciones);
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kRestaura), 0);
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), kHabilita), 1);
    EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), L"N");
  }
}

}  // namespace
}  // namespace calverin

namespace calverin {
namespace {

// --- The server the dump was verified on -----------------------------------------------------------

// Counts as a verification that passed on the old server leaves them (the
// fake's server by default), and the new server that answers later.
const std::string kFilasServidorViejo =
    "Servidor verificado\t4.0.16-nt\tc:\\mysql\\data\\\r\n"
    "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\ndatos1\tclientes\t1\t1\r\n";
void ServidorNuevo(fakes::FakeBaseDatos& bd) {
  bd.version = "5.1.48-community";
  bd.datadir = "C:\\Program Files\\MySQL\\MySQL Server 5.1\\Data\\";
}

// A verification run again on another server (the old one gone, the new one
// empty) stops step 1 with one box that names both servers: the counts, the
// dump and the settings file stay as they were, in both runners.
TEST(Proceder, VerificarConOtroServidorNoCambiaNada) {
  for (const bool automatico : {true, false}) {
    SCOPED_TRACE(automatico ? "automatic" : "manual");
    Maquina m = SinDesinstaladores(L"1");
    m.automatico = automatico;
    Corrida r(m);
    if (!automatico) r.MarcaSolo({1, 3});
    struct Real : AccionesAnotadas {
      using AccionesAnotadas::AccionesAnotadas;
      bool VerificaRespaldo(std::wstring& ini, EstadoVerificacion& estado, Progreso& progreso) override {
        AccionesAnotadas::VerificaRespaldo(ini, estado, progreso);
        return calverin::VerificaRespaldo(ini, estado, progreso);
      }
    } real(r.diario);
    r.form.acciones = &real;
    const std::string kDump = "C:\\Calverin\\RespaldoQMV.sql";
    const std::string kFilas = "C:\\Calverin\\Filas del respaldo.txt";
    r.w.archivos.PonArchivo(kDump, "-- MySQL dump 9.10\r\nverificado\r\n");
    r.w.archivos.PonArchivo(kFilas, kFilasServidorViejo);
    ServidorNuevo(r.w.baseDatos);
    const auto ini = r.w.perfil.Contenido("C:\\Calverin\\Calverin.ini");
    r.Pulsa();
    EXPECT_EQ(r.diario, (Diario{"VerificaRespaldo", "box Atenci?n"}));
    EXPECT_EQ(r.w.archivos.Contenido(kFilas), kFilasServidorViejo);
    EXPECT_EQ(r.w.archivos.Contenido(kDump), "-- MySQL dump 9.10\r\nverificado\r\n");
    EXPECT_EQ(r.w.perfil.Contenido("C:\\Calverin\\Calverin.ini"), ini);
    const std::wstring& texto = r.w.ventana.mensajes.at(0).texto;
    EXPECT_NE(texto.find(L"versi\u00f3n 4.0.16-nt, carpeta de datos c:\\mysql\\data\\"), std::wstring::npos) << Ascii(texto);
    EXPECT_NE(texto.find(L"versi\u00f3n 5.1.48-community, carpeta de datos C:\\Program Files\\MySQL\\MySQL Server "
                         L"5.1\\Data\\"),
              std::wstring::npos)
        << Ascii(texto);
    EXPECT_NE(texto.find(L"No se cambi\u00f3 nada"), std::wstring::npos);
    EXPECT_EQ(texto.find(L"inconsistencias"), std::wstring::npos);
    // The one way on, the old server being gone.
    EXPECT_NE(texto.find(automatico ? L"Ponga el programa en modo manual y siga sin marcar el paso \"Verificar "
                                      L"respaldo\""
                                    : L"Desmarque el paso \"Verificar respaldo\" y pulse Iniciar"),
              std::wstring::npos)
        << Ascii(texto);
    EXPECT_EQ(r.form.Paso, 1);
  }
}

// Counts that vouch for nothing (a verification that counted no table, or a
// file that does not read) make no verified dump: step 0 dumps again without
// asking.
TEST(Proceder, SinFilasVerificadasElPaso0NoPregunta) {
  for (const char* filas :
       {"Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\n", "", "datos1\tclientes\r\n"}) {
    SCOPED_TRACE(filas);
    Corrida r(SinDesinstaladores(L"0"));
    r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\n");
    r.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", filas);
    r.w.ventana.respuestas = {false};
    r.Pulsa();
    ASSERT_FALSE(r.diario.empty());
    EXPECT_EQ(r.diario.at(0), "CreaRespalda c:\\mysql\\bin\\");
    for (const auto& caja : r.w.ventana.mensajes) EXPECT_FALSE(caja.pregunta) << Ascii(caja.texto);
  }
}

// Step 8 restores into the new server only. When the server the dump was
// verified on still answers (its uninstall did not finish), or no server
// can be told, one box says so and nothing is examined, dropped or
// restored; another server, or counts that do not name theirs, go on.
TEST(Proceder, ElPaso8NoRestauraEnElServidorViejo) {
  struct Caso {
    const char* nombre;
    bool automatico;
    std::string filas;
    std::function<void(fakes::FakeBaseDatos&)> servidor;
    const wchar_t* enCaja;  // nullptr: the step goes on
    bool sinEntradas = false;  // the old products' uninstall entries gone
  };
  const std::string sinServidor =
      "Base de datos\tTabla\tFilas en el respaldo\tFilas en el servidor\r\ndatos1\tclientes\t1\t1\r\n";
  const Caso casos[] = {
      {"the old server answers", true, kFilasServidorViejo, [](fakes::FakeBaseDatos&) {},
       L"\"Desinstalar MySQL 4.0.16\""},
      {"the old server answers, manual", false, kFilasServidorViejo, [](fakes::FakeBaseDatos&) {},
       L"\"Desinstalar MySQL 4.0.16\""},
      // Uninstalled, and still running: its service is what is left.
      {"the old server answers, its uninstall entry gone", true, kFilasServidorViejo, [](fakes::FakeBaseDatos&) {},
       L"detenga su servicio", true},
      {"no server answers", true, kFilasServidorViejo, [](fakes::FakeBaseDatos& bd) { bd.enMarcha = false; },
       L"Can't connect"},
      {"the new server", true, kFilasServidorViejo, ServidorNuevo, nullptr},
      {"counts that do not name their server", true, sinServidor, [](fakes::FakeBaseDatos&) {}, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Maquina m = c.sinEntradas ? SinDesinstaladores(L"8") : Servidor(L"8");
    m.automatico = c.automatico;
    Corrida r(m);
    if (!c.automatico) r.MarcaSolo({8});
    r.w.archivos.PonArchivo("C:\\Calverin\\RespaldoQMV.sql", "-- MySQL dump 9.10\r\n");
    r.w.archivos.PonArchivo("C:\\Calverin\\Filas del respaldo.txt", c.filas);
    c.servidor(r.w.baseDatos);
    r.diario.clear();
    r.Pulsa();
    const bool sigue = std::find(r.diario.begin(), r.diario.end(), "CreaRestaura") != r.diario.end();
    if (c.enCaja == nullptr) {
      EXPECT_TRUE(sigue);
      continue;
    }
    EXPECT_FALSE(sigue);
    EXPECT_EQ(r.diario.back(), "box Atenci?n");
    EXPECT_EQ(std::count(r.diario.begin(), r.diario.end(), std::string("box Atenci?n")), 1);
    EXPECT_EQ(std::find(r.diario.begin(), r.diario.end(), kRestaura), r.diario.end());
    EXPECT_NE(r.w.ventana.mensajes.back().texto.find(c.enCaja), std::wstring::npos)
        << Ascii(r.w.ventana.mensajes.back().texto);
    EXPECT_EQ(r.Ini(L"Restauraci\u00f3n en curso"), L"");
    EXPECT_EQ(r.Ini(L"Proceso actual"), L"8");
  }
}

}  // namespace
}  // namespace calverin

namespace calverin {
namespace {

// A step whose work was not done, as the program finds it afterwards: an
// uninstall entry still there, the tool's installer that never showed, the
// driver missing or a data source not made, a restart that Windows refused,
// no old data folder. Each says so in one box; the steps that carry data
// stop the run at the step (not ticked, "Proceso actual" kept, no restart,
// no "Fin"); the tool and the folders go on, and the "Fin" box names them.
TEST(Proceder, UnPasoQueNoHizoSuTrabajoLoDice) {
  const auto sigueInstalado = [](const std::wstring& producto) {
    return producto +
           L" sigue instalado en este equipo: su desinstalador no termin\u00f3 o se cancel\u00f3. No se sigue con los "
           L"pasos siguientes ni se reinicia Windows.\r\n\r\nPulse Iniciar para ejecutar su desinstalador de nuevo (o "
           L"desinst\u00e1lelo desde el Panel de control y pulse Iniciar).\r\nProceso detenido";
  };
  const std::wstring kCajaServidor = sigueInstalado(L"El servidor anterior (MySQL Servers and Clients 4.0.16)");
  const std::wstring kCajaDriverViejo = sigueInstalado(L"El controlador ODBC anterior (MySQL Connector/ODBC 3.51)");
  const std::wstring kRechazo =
      L"Windows no se reinici\u00f3: no acept\u00f3 el reinicio que pidi\u00f3 el programa (falta el permiso para "
      L"apagar el equipo, o un programa lo impidi\u00f3).\r\n\r\n";
  const std::wstring kCajaAdministrador =
      L"La herramienta de administraci\u00f3n (MySQL Administrator) no se instal\u00f3: su instalador no mostr\u00f3 "
      L"su ventana \"MySQL Administrator 1.1 - Setup Wizard\" en 45 segundos.\r\nNo guarda datos: puede instalarse "
      L"m\u00e1s tarde desde el paquete 'C:\\Calverin\\mysql-administrator-1.1.9-win.msi'. El proceso sigue.";
  const std::wstring kFinAdministrador =
      L"Proceso terminado, con lo que sigue sin hacer o sin comprobar:\r\n  - La herramienta de administraci\u00f3n "
      L"(MySQL Administrator) no se instal\u00f3: puede instalarse desde "
      L"'C:\\Calverin\\mysql-administrator-1.1.9-win.msi'.";
  const std::wstring kRepiteSiete =
      L"\r\n\r\nPulse Iniciar para repetir este paso: se abre de nuevo el instalador del controlador y se crean otra "
      L"vez los or\u00edgenes de datos.\r\nProceso detenido";
  const std::wstring kSinControlador =
      L"El controlador ODBC \"MySQL ODBC 3.51 Driver\" no est\u00e1 instalado: su instalador "
      L"('mysql-connector-odbc-3.51.27-win32.msi') no termin\u00f3 o se cancel\u00f3.\r\nNo se crearon estos "
      L"or\u00edgenes de datos ODBC:\r\n    myodbc3-test: Component not found in the registry (6)\r\n    Zorbeta "
      L"Reportes: Component not found in the registry (6)" + kRepiteSiete;
  const std::wstring kCarpetas = L"las carpetas 'reportes' e 'imagenes' de cada base de datos 'datos?', y los archivos "
                                 L".mdb y .rpt de 'zorbetareportes'";
  const std::wstring kCajaCarpeta =
      L"No se encontr\u00f3 la carpeta de datos del servidor anterior ('c:\\mysql\\data\\', hallada a partir de su "
      L"carpeta de programas 'c:\\mysql\\bin\\'): no se copi\u00f3 ning\u00fan reporte ni imagen.\r\nSi esos "
      L"archivos est\u00e1n en otra carpeta, c\u00f3pielos a mano a la carpeta de datos del servidor nuevo: " +
      kCarpetas + L". El proceso sigue.";
  const std::wstring kFinCarpeta =
      L"Proceso terminado, con lo que sigue sin hacer o sin comprobar:\r\n  - No se copiaron los reportes e "
      L"im\u00e1genes (no se encontr\u00f3 'c:\\mysql\\data\\'): pueden copiarse a mano a la carpeta de datos del "
      L"servidor nuevo: " + kCarpetas + L".";
  const ResultadoDSN kSinDriver{false,
                                {L"myodbc3-test: Component not found in the registry (6)",
                                 L"Zorbeta Reportes: Component not found in the registry (6)"}};

  Maquina servidorCancela = Servidor(L"2");
  servidorCancela.cancelaDesinstalarServidor = true;
  Maquina driverCancela = Servidor(L"2");
  driverCancela.cancelaDesinstalarDriver = true;
  Maquina terminalCancela = Terminal(L"0");
  terminalCancela.cancelaDesinstalarDriver = true;
  Maquina manualServidorCancela = servidorCancela;
  manualServidorCancela.automatico = false;
  Maquina manual = Servidor(L"3");
  manual.automatico = false;

  struct Caso {
    const char* nombre;
    Maquina maquina;
    std::vector<int> marcados;  // a manual pass of these; none: the automatic run
    std::function<void(Corrida&)> prepara;
    std::wstring caja;  // the box that says what was not done
    int icono;
    std::wstring fin;   // the "Fin" box's text; empty: no "Fin"
    std::wstring paso;  // "Proceso actual" after
    std::string marcas;
    int reinicios;
  };
  const auto nada = [](Corrida&) {};
  const Caso casos[] = {
      {"the old server's uninstaller cancelled: stop at 3, before the restart", servidorCancela, {}, nada,
       kCajaServidor, platform::kMB_ICONERROR, L"", L"3", "1110000000", 0},
      {"the old driver's uninstaller cancelled: stop at 2", driverCancela, {}, nada, kCajaDriverViejo,
       platform::kMB_ICONERROR, L"", L"2", "1100000000", 0},
      {"a terminal's old driver's uninstaller cancelled: stop at 2, no Fin", terminalCancela, {}, nada,
       kCajaDriverViejo, platform::kMB_ICONERROR, L"", L"0", "0000000000", 0},
      {"manual pass: the old server's uninstaller cancelled stops the pass", manualServidorCancela, {3, 9}, nada,
       kCajaServidor, platform::kMB_ICONERROR, L"", L"2", "0001000001", 0},
      {"the restart refused: ticked, step 5 saved, the auto-start value kept", Servidor(L"4"), {},
       [](Corrida& r) { r.reinicio.fallaSalida = true; },
       kRechazo + L"Reinicie Windows a mano. Al volver a iniciar sesi\u00f3n, el programa se abre solo y sigue en el "
                  L"paso 5.",
       platform::kMB_ICONEXCLAMATION, L"", L"5", "1111100000", 0},
      {"manual pass: the restart refused stops the pass", manual, {4, 9},
       [](Corrida& r) { r.reinicio.fallaSalida = true; },
       kRechazo + L"Reinicie Windows a mano; despu\u00e9s marque los pasos que faltan y pulse Iniciar.",
       platform::kMB_ICONEXCLAMATION, L"", L"3", "0000100001", 0},
      {"the tool's installer never shows: warned, the run goes on to Fin", Servidor(L"6"), {},
       [](Corrida& r) { r.procesos.paquetesMudos = {"mysql-administrator-1.1.9-win.msi"}; }, kCajaAdministrador,
       platform::kMB_ICONEXCLAMATION, kFinAdministrador, L"9", "1111111111", 0},
      {"manual pass: the tool's installer never shows", manual, {6},
       [](Corrida& r) { r.procesos.paquetesMudos = {"mysql-administrator-1.1.9-win.msi"}; }, kCajaAdministrador,
       platform::kMB_ICONEXCLAMATION, kFinAdministrador, L"3", "0000001000", 0},
      {"a terminal whose driver is not installed: stop at 7, no Fin", Terminal(L"7"), {},
       [&](Corrida& r) { r.acciones.resultadoDSN = kSinDriver; }, kSinControlador, platform::kMB_ICONERROR, L"",
       L"7", "1111111000", 0},
      {"the driver's list unreadable: no guess", Servidor(L"7"), {},
       [](Corrida& r) { r.acciones.resultadoDSN = {std::nullopt, {}}; },
       L"No se pudo saber si el controlador ODBC \"MySQL ODBC 3.51 Driver\" qued\u00f3 instalado: el instalador de "
       L"ODBC de Windows no dio la lista de controladores." + kRepiteSiete,
       platform::kMB_ICONERROR, L"", L"7", "1111111000", 0},
      {"a data source not made: stop at 7", Servidor(L"7"), {},
       [](Corrida& r) {
         r.acciones.resultadoDSN = {true, {L"Zorbeta Reportes: ConfigDSN failed (11)"}};
       },
       L"No se crearon estos or\u00edgenes de datos ODBC:\r\n    Zorbeta Reportes: ConfigDSN failed (11)" +
           kRepiteSiete,
       platform::kMB_ICONERROR, L"", L"7", "1111111000", 0},
      {"manual pass: the driver not installed stops the pass", manual, {7, 9},
       [&](Corrida& r) { r.acciones.resultadoDSN = kSinDriver; }, kSinControlador, platform::kMB_ICONERROR, L"",
       L"3", "0000000101", 0},
      {"no old data folder: told, the run goes on to Fin", Servidor(L"9"), {},
       [](Corrida& r) { r.acciones.carpetaVieja = false; }, kCajaCarpeta, platform::kMB_ICONEXCLAMATION,
       kFinCarpeta, L"9", "1111111111", 0},
      {"manual pass: no old data folder", manual, {9}, [](Corrida& r) { r.acciones.carpetaVieja = false; },
       kCajaCarpeta, platform::kMB_ICONEXCLAMATION, kFinCarpeta, L"3", "0000000001", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Corrida r(c.maquina);
    if (!c.marcados.empty()) r.MarcaSolo(c.marcados);
    c.prepara(r);
    r.Pulsa();
    const auto& cajas = r.w.ventana.mensajes;
    ASSERT_EQ(cajas.size(), c.fin.empty() ? 1u : 2u);
    EXPECT_EQ(cajas[0].titulo, L"Atenci\u00f3n");
    EXPECT_EQ(cajas[0].texto, c.caja);
    EXPECT_EQ(cajas[0].estilo, c.icono);
    if (!c.fin.empty()) {
      EXPECT_EQ(cajas[1].titulo, L"Fin");
      EXPECT_EQ(cajas[1].texto, c.fin);
    }
    EXPECT_EQ(r.Ini(L"Proceso actual"), c.paso);
    EXPECT_EQ(r.Marcas(), c.marcas);
    EXPECT_EQ(r.reinicio.reinicios, c.reinicios);
    // A run stopped before the restart keeps the value that brings it back.
    if (c.fin.empty() && c.maquina.automatico) EXPECT_TRUE(r.Arranque());
  }
}

// What the box says to do works: the uninstaller done this time, a press goes
// on from step 3 to the restart; the driver installed this time, from step 7
// to the end.
TEST(Proceder, TrasLaCajaUnaPulsacionSigueDondeSeDetuvo) {
  {
    Maquina m = Servidor(L"3");
    m.cancelaDesinstalarServidor = true;
    Corrida r(m);
    r.Pulsa();
    ASSERT_EQ(r.diario, (Diario{kUninsMysql, "box Atenci?n"}));
    r.diario.clear();
    r.cancelaDesinstalarServidor = false;
    r.Pulsa();
    EXPECT_EQ(r.diario, (Diario{kUninsMysql, "save 4", "save 5", "restart 6"}));
    EXPECT_EQ(r.Marcas(), "1111100000");
    EXPECT_EQ(r.reinicio.reinicios, 1);
  }
  {
    Corrida r(Terminal(L"7"));
    r.acciones.resultadoDSN = {false, {}};
    r.Pulsa();
    ASSERT_EQ(r.diario, (Diario{kPaqueteDriver, "ConfiguraDSN", "box Atenci?n"}));
    r.diario.clear();
    r.acciones.resultadoDSN = {true, {}};
    r.Pulsa();
    EXPECT_EQ(r.diario, (Diario{kPaqueteDriver, "ConfiguraDSN", "del autostart", "save 8", "save 10",
                                "del autostart", "box Fin", "del autostart", "end"}));
  }
}

}  // namespace
}  // namespace calverin
