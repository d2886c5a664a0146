#include "fakes/FakeProcesos.h"

#include <algorithm>
#include <vector>

#include "fakes/MayusculasAnsi.h"

namespace calverin::fakes {

namespace {

// The programs that a command line may name, in the order Windows tries them
// (CreateProcess with no application name): the text in double quotes when it
// starts with one; otherwise the text up to each blank in turn, then the whole
// line, so that an unquoted path with blanks is found piece by piece.
std::vector<std::string> Candidatos(const std::string& linea) {
  if (!linea.empty() && linea[0] == '"') {
    const auto cierre = linea.find('"', 1);
    return {linea.substr(1, cierre == std::string::npos ? std::string::npos : cierre - 1)};
  }
  std::vector<std::string> r;
  for (auto blanco = linea.find(' '); blanco != std::string::npos; blanco = linea.find(' ', blanco + 1)) {
    r.push_back(linea.substr(0, blanco));
  }
  r.push_back(linea);
  return r;
}

}  // namespace

void FakeProcesos::AgregaPrograma(const std::string& ruta, std::int64_t duracion, std::uint32_t codigoSalida) {
  programas_.push_back({ruta, duracion, codigoSalida});
}

void FakeProcesos::AgregaVentana(const std::string& titulo, std::int64_t desde, std::int64_t hasta) {
  ventanas_.push_back({titulo, desde, hasta});
}

void FakeProcesos::Termina(std::size_t i) {
  if (i < procesos.size() && procesos[i].fin > reloj_.Ahora()) procesos[i].fin = reloj_.Ahora();
}

platform::Manejador FakeProcesos::CreateProcessA(const std::string& lineaComandos, int mostrar) {
  sucesos.push_back("CreateProcessA");
  auto conocido = programas_.end();
  for (const std::string& candidato : Candidatos(lineaComandos)) {
    const std::string programa = MayusculasAnsi(candidato);
    conocido = std::find_if(programas_.begin(), programas_.end(), [&](const ProgramaConocido& p) {
      const std::string ruta = MayusculasAnsi(p.ruta);
      return !programa.empty() && (ruta == programa || ruta == programa + ".EXE");
    });
    if (conocido != programas_.end()) break;
  }
  if (conocido == programas_.end()) {
    fallidos.push_back(lineaComandos);
    return 0;
  }
  Proceso p;
  p.lineaComandos = lineaComandos;
  p.mostrar = mostrar;
  p.inicio = reloj_.Ahora();
  p.fin = conocido->duracion == kNunca ? kNunca : p.inicio + conocido->duracion;
  p.codigoSalida = conocido->codigoSalida;
  p.manejador = 0x100 + 4 * procesos.size();
  procesos.push_back(p);
  return p.manejador;
}

FakeProcesos::Proceso* FakeProcesos::Busca(platform::Manejador objeto) {
  for (auto& p : procesos) {
    if (p.manejador == objeto && !p.cerrado) return &p;
  }
  return nullptr;
}

std::uint32_t FakeProcesos::WaitForSingleObject(platform::Manejador objeto, std::uint32_t milisegundos) {
  return Espera("WaitForSingleObject", objeto, milisegundos, false);
}

std::uint32_t FakeProcesos::MsgWaitForMultipleObjects(platform::Manejador objeto, std::uint32_t milisegundos) {
  return Espera("MsgWaitForMultipleObjects", objeto, milisegundos, true);
}

// Both waits: the thread sleeps until the process ends, the time runs out
// or (conMensajes) a message comes, whichever is first.
std::uint32_t FakeProcesos::Espera(const char* llamada, platform::Manejador objeto, std::uint32_t milisegundos,
                                   bool conMensajes) {
  sucesos.push_back(llamada);
  const std::int64_t desde = reloj_.Ahora();
  auto termina = [&](std::uint32_t resultado) {
    esperas.push_back({objeto, milisegundos, resultado, desde, reloj_.Ahora()});
    return resultado;
  };
  if (fallaProximaEspera) {
    fallaProximaEspera = false;
    return termina(platform::kWAIT_FAILED);
  }
  if (alEsperar) alEsperar(objeto);
  const Proceso* p = Busca(objeto);
  if (!p) return termina(platform::kWAIT_FAILED);
  const std::int64_t ahora = reloj_.Ahora();
  std::int64_t hasta = p->fin;
  if (conMensajes) hasta = std::min(hasta, reloj_.ProximoMensaje());
  if (milisegundos != platform::kINFINITE) hasta = std::min(hasta, ahora + static_cast<std::int64_t>(milisegundos));
  if (hasta == kNunca) throw EsperaInterminable{};
  if (hasta > ahora) reloj_.AvanzaBloqueado(hasta - ahora);
  if (p->fin <= reloj_.Ahora()) return termina(platform::kWAIT_OBJECT_0);
  if (conMensajes && reloj_.ProximoMensaje() <= reloj_.Ahora()) return termina(platform::kWAIT_MENSAJE);
  return termina(platform::kWAIT_TIMEOUT);
}

bool FakeProcesos::CloseHandle(platform::Manejador objeto) {
  sucesos.push_back("CloseHandle");
  Proceso* p = Busca(objeto);
  if (!p) return false;
  p->cerrado = true;
  return true;
}

bool FakeProcesos::GetExitCodeProcess(platform::Manejador proceso, std::uint32_t& codigo) {
  sucesos.push_back("GetExitCodeProcess");
  const Proceso* p = Busca(proceso);
  if (!p) return false;
  codigo = p->fin <= reloj_.Ahora() ? p->codigoSalida : platform::kSTILL_ACTIVE;
  return true;
}

platform::VentanaSO FakeProcesos::FindWindowA(const std::string& titulo) {
  sucesos.push_back("FindWindowA");
  ++busquedas;
  const std::string buscado = MayusculasAnsi(titulo);
  const std::int64_t ahora = reloj_.Ahora();
  for (std::size_t i = 0; i < ventanas_.size(); ++i) {
    const auto& v = ventanas_[i];
    if (v.desde <= ahora && ahora < v.hasta && MayusculasAnsi(v.titulo) == buscado) {
      return 0x20000 + 4 * i;
    }
  }
  return 0;
}

std::intptr_t FakeProcesos::ShellExecuteA(platform::VentanaSO propietaria, const std::string& archivo,
                                          const std::string& carpeta, int mostrar) {
  sucesos.push_back("ShellExecuteA");
  aperturas.push_back({propietaria, archivo, carpeta, mostrar});
  return resultadoShellExecute;
}

platform::Manejador FakeProcesos::ShellExecuteExA(platform::VentanaSO propietaria, const std::string& archivo,
                                                  const std::string& carpeta, int mostrar, std::intptr_t& instancia) {
  instancia = ShellExecuteA(propietaria, archivo, carpeta, mostrar);
  sucesos.back() = "ShellExecuteExA";
  if (instancia <= 32) return 0;
  std::int64_t duracion = 0;
  for (const auto& d : duracionApertura) {
    if (MayusculasAnsi(d.first) == MayusculasAnsi(archivo)) duracion = d.second;
  }
  Proceso p;
  p.lineaComandos = archivo;
  p.mostrar = mostrar;
  p.inicio = reloj_.Ahora();
  p.fin = duracion == kNunca ? kNunca : p.inicio + duracion;
  p.manejador = 0x100 + 4 * procesos.size();
  procesos.push_back(p);
  return p.manejador;
}

int FakeProcesos::ManejadoresAbiertos() const {
  return static_cast<int>(std::count_if(procesos.begin(), procesos.end(),
                                        [](const Proceso& p) { return !p.cerrado; }));
}

}  // namespace calverin::fakes
